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
