-- Seed rows of the "sub" server: the arena and shard shop switches (restored
-- on every init), and the first quest area so that the title's login chain
-- finds an area. The developer export replaces the areas and stages, so the
-- area is only made when missing.
INSERT INTO `battleMasters` (`id`, `battleopen`, `tradeopen`, `trade`)
VALUES (1, 1, 1, '')
ON DUPLICATE KEY UPDATE `battleopen` = VALUES(`battleopen`),
  `tradeopen` = VALUES(`tradeopen`), `trade` = VALUES(`trade`);

INSERT INTO `pieceMasters` (`id`, `open`, `data`) VALUES (1, 1, '')
ON DUPLICATE KEY UPDATE `open` = VALUES(`open`), `data` = VALUES(`data`);

INSERT IGNORE INTO `stageMasters` (`id`, `type`, `data`, `condition`, `adv`, `advflag`)
VALUES (1, 1, '{"view":"はじまりの草原","img":"1","block":1,"stage":[]}', '', '', 0);

-- The three sample summons: friend points (1), diamonds (2) and the event (3);
-- each `data` is the sample lineup the developer export writes.
INSERT INTO `gachaMasters` (`id`, `flag`, `name`, `data`, `open`, `ver`)
VALUES
  (1, 1, '友情ガチャ', '[{"ev":0,"i":1,"no":13,"par":50},{"ev":0,"i":2,"no":15,"par":50},{"ev":0,"i":3,"no":17,"par":50},{"ev":0,"i":4,"no":19,"par":50},{"ev":0,"i":5,"no":21,"par":30},{"ev":0,"i":6,"no":23,"par":30},{"ev":0,"i":7,"no":33,"par":30},{"ev":0,"i":8,"no":35,"par":30},{"ev":0,"i":9,"no":37,"par":30},{"ev":0,"i":10,"no":39,"par":30},{"ev":0,"i":11,"no":74,"par":50},{"ev":0,"i":12,"no":75,"par":50},{"ev":0,"i":13,"no":76,"par":50},{"ev":0,"i":14,"no":77,"par":50},{"ev":0,"i":15,"no":78,"par":50},{"ev":0,"i":16,"no":79,"par":50},{"ev":0,"i":17,"no":80,"par":50},{"ev":0,"i":18,"no":81,"par":50},{"ev":0,"i":19,"no":82,"par":50},{"ev":0,"i":20,"no":83,"par":50},{"ev":0,"i":21,"no":86,"par":50},{"ev":0,"i":22,"no":98,"par":50},{"ev":0,"i":23,"no":101,"par":50},{"ev":0,"i":24,"no":116,"par":30},{"ev":0,"i":25,"no":122,"par":50},{"ev":0,"i":26,"no":125,"par":50},{"ev":0,"i":27,"no":128,"par":30},{"ev":0,"i":28,"no":140,"par":30},{"ev":0,"i":29,"no":146,"par":50},{"ev":0,"i":30,"no":149,"par":50},{"ev":0,"i":31,"no":152,"par":30},{"ev":0,"i":32,"no":161,"par":50},{"ev":0,"i":33,"no":171,"par":30},{"ev":0,"i":34,"no":178,"par":50},{"ev":0,"i":35,"no":184,"par":50},{"ev":0,"i":36,"no":190,"par":50},{"ev":0,"i":37,"no":191,"par":50},{"ev":0,"i":38,"no":192,"par":50},{"ev":0,"i":39,"no":193,"par":50},{"ev":0,"i":40,"no":194,"par":50},{"ev":0,"i":41,"no":212,"par":100},{"ev":0,"i":42,"no":215,"par":100},{"ev":0,"i":43,"no":218,"par":100},{"ev":0,"i":44,"no":221,"par":100},{"ev":0,"i":45,"no":224,"par":100},{"ev":0,"i":46,"no":227,"par":100},{"ev":0,"i":47,"no":213,"par":1},{"ev":0,"i":48,"no":216,"par":1},{"ev":0,"i":49,"no":219,"par":1},{"ev":0,"i":50,"no":222,"par":1},{"ev":0,"i":51,"no":225,"par":1},{"ev":0,"i":52,"no":228,"par":1}]', 1, '1.04'),
  (2, 1, 'ダイヤガチャ', '[{"ev":0,"i":1,"no":47,"par":50},{"ev":0,"i":2,"no":53,"par":50},{"ev":0,"i":3,"no":60,"par":30},{"ev":0,"i":4,"no":66,"par":5},{"ev":0,"i":5,"no":67,"par":5},{"ev":0,"i":6,"no":70,"par":5},{"ev":0,"i":7,"no":71,"par":5},{"ev":0,"i":8,"no":94,"par":50},{"ev":0,"i":9,"no":106,"par":50},{"ev":0,"i":10,"no":109,"par":5},{"ev":0,"i":11,"no":118,"par":50},{"ev":0,"i":12,"no":120,"par":30},{"ev":0,"i":13,"no":130,"par":50},{"ev":0,"i":14,"no":142,"par":50},{"ev":0,"i":15,"no":145,"par":10},{"ev":0,"i":16,"no":169,"par":30},{"ev":0,"i":17,"no":195,"par":50},{"ev":0,"i":18,"no":196,"par":50},{"ev":0,"i":19,"no":197,"par":50},{"ev":0,"i":20,"no":198,"par":50},{"ev":0,"i":21,"no":199,"par":50},{"ev":0,"i":22,"no":208,"par":10},{"ev":0,"i":23,"no":211,"par":10}]', 1, '1.04'),
  (3, 1, 'イベントガチャ', '[{"ev":0,"i":1,"no":213,"par":50},{"ev":0,"i":2,"no":214,"par":50},{"ev":0,"i":3,"no":216,"par":50},{"ev":0,"i":4,"no":217,"par":50},{"ev":0,"i":5,"no":219,"par":50},{"ev":0,"i":6,"no":220,"par":50},{"ev":0,"i":7,"no":222,"par":50},{"ev":0,"i":8,"no":223,"par":50},{"ev":0,"i":9,"no":225,"par":50},{"ev":0,"i":10,"no":226,"par":50},{"ev":0,"i":11,"no":228,"par":50},{"ev":0,"i":12,"no":229,"par":50},{"ev":0,"i":13,"no":231,"par":50},{"ev":0,"i":14,"no":232,"par":50},{"ev":0,"i":15,"no":234,"par":50},{"ev":0,"i":16,"no":235,"par":50},{"ev":0,"i":17,"no":237,"par":50},{"ev":0,"i":18,"no":238,"par":50},{"ev":0,"i":19,"no":240,"par":50},{"ev":0,"i":20,"no":241,"par":50},{"ev":0,"i":21,"no":243,"par":50},{"ev":0,"i":22,"no":244,"par":50}]', 1, '1.04')
ON DUPLICATE KEY UPDATE
  `flag` = VALUES(`flag`),
  `name` = VALUES(`name`),
  `data` = VALUES(`data`),
  `open` = VALUES(`open`),
  `ver` = VALUES(`ver`);
