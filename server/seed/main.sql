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
