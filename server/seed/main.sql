-- Seed rows of the "main" server. scripts/db.sh replaces @PUBLIC_URL@ with
-- the address of the main server (scheme, host and port) and loads this on
-- every init, so the addresses follow the configured port and every column
-- of the row is restored.
INSERT INTO `appMasters`
  (`id`, `server`, `veriOS`, `verGoogle`, `urliOS`, `urlGoogle`, `openiOS`, `openGoogle`,
   `infourl`, `fileDLurl`, `tokenurl`, `raidId`)
VALUES
  (1,
   '{"appMasters":"main","iap":"main","ids":"main","masters":"main","parties":"main","players":"main","products":"main","units":"main","battleBulletin":"sub","battleMasters":"sub","battles":"sub","books":"sub","friends":"sub","gachaLogs":"sub","gachaMasters":"sub","pieceMasters":"sub","quests":"sub","raidMasters":"sub","raids":"sub","stageDatas":"sub","stageMasters":"sub","stageDatasTest":"sub","stageMastersTest":"sub","alerts":"subex","announces":"subex","banners":"subex","breaks":"subex","codes":"subex","codeUses":"subex","loadfiles":"subex","logs":"subex","mails":"subex","newsOpen":"subex"}',
   '1.04', '1.04', '', '', 1, 1,
   '@PUBLIC_URL@/news/',
   '@PUBLIC_URL@/gameapi/file.php?path=',
   '@PUBLIC_URL@/gameapi/token.php',
   1)
ON DUPLICATE KEY UPDATE
  `server` = VALUES(`server`),
  `veriOS` = VALUES(`veriOS`),
  `verGoogle` = VALUES(`verGoogle`),
  `urliOS` = VALUES(`urliOS`),
  `urlGoogle` = VALUES(`urlGoogle`),
  `openiOS` = VALUES(`openiOS`),
  `openGoogle` = VALUES(`openGoogle`),
  `raidId` = VALUES(`raidId`),
  `infourl` = VALUES(`infourl`),
  `fileDLurl` = VALUES(`fileDLurl`),
  `tokenurl` = VALUES(`tokenurl`);

-- The seven diamond offers, in shop order; offer 2 is on a double event.
INSERT INTO `iap` (`id`, `pid`, `event`, `addQty`)
VALUES
  (1, 'com.example.tactics.diamond01', 1, 60),
  (2, 'com.example.tactics.diamond02', 2, 60),
  (3, 'com.example.tactics.diamond03', 1, 330),
  (4, 'com.example.tactics.diamond04', 1, 700),
  (5, 'com.example.tactics.diamond05', 1, 1500),
  (6, 'com.example.tactics.diamond06', 1, 3300),
  (7, 'com.example.tactics.diamond07', 1, 7000)
ON DUPLICATE KEY UPDATE
  `pid` = VALUES(`pid`),
  `event` = VALUES(`event`),
  `addQty` = VALUES(`addQty`);
