-- Tables of the "main" server. Every value reaches the game as text: numbers
-- are BIGINT, texts utf8mb4 compared byte for byte (a name matches only
-- itself). Columns the game does not write take these defaults.

CREATE TABLE IF NOT EXISTS `appMasters` (
  `id` BIGINT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  `server` TEXT NULL DEFAULT NULL,
  `veriOS` VARCHAR(32) NOT NULL DEFAULT '',
  `verGoogle` VARCHAR(32) NOT NULL DEFAULT '',
  `urliOS` VARCHAR(512) NOT NULL DEFAULT '',
  `urlGoogle` VARCHAR(512) NOT NULL DEFAULT '',
  `openiOS` BIGINT NOT NULL DEFAULT 1,
  `openGoogle` BIGINT NOT NULL DEFAULT 1,
  `infourl` VARCHAR(512) NOT NULL DEFAULT '',
  `fileDLurl` VARCHAR(512) NOT NULL DEFAULT '',
  `tokenurl` VARCHAR(512) NOT NULL DEFAULT '',
  `raidId` BIGINT NOT NULL DEFAULT 0
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_nopad_bin;

CREATE TABLE IF NOT EXISTS `iap` (
  `id` BIGINT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  `pid` VARCHAR(255) NOT NULL DEFAULT '',
  `event` DOUBLE NOT NULL DEFAULT 1,
  `addQty` BIGINT NOT NULL DEFAULT 0
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_nopad_bin;

-- Accounts: `pass` is "" while no transfer is open. One account per device:
-- an account made again after a lost reply finds the first.
CREATE TABLE IF NOT EXISTS `ids` (
  `id` BIGINT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  `oudid` VARCHAR(64) NOT NULL DEFAULT '',
  `pass` VARCHAR(32) NOT NULL DEFAULT '',
  UNIQUE KEY `oudid_unique` (`oudid`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_nopad_bin;

-- Public profiles. Names are unique (a profile not yet named holds NULL);
-- the server stamps `created` and `modified` when it makes the row.
CREATE TABLE IF NOT EXISTS `masters` (
  `id` BIGINT NOT NULL PRIMARY KEY,
  `name` VARCHAR(64) NULL DEFAULT NULL,
  `lv` BIGINT NOT NULL DEFAULT 1,
  `partyno` BIGINT NOT NULL DEFAULT 1,
  `leaderno` BIGINT NOT NULL DEFAULT 0,
  `leaderlv` BIGINT NOT NULL DEFAULT 0,
  `class` BIGINT NOT NULL DEFAULT 1,
  `modified` BIGINT NOT NULL DEFAULT (UNIX_TIMESTAMP()),
  `created` BIGINT NOT NULL DEFAULT (UNIX_TIMESTAMP()),
  UNIQUE KEY `name` (`name`),
  KEY `modified` (`modified`),
  KEY `class` (`class`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_nopad_bin;

-- Parties: `id` is the player number and unique (the default party is an
-- insert with ON DUPLICATE KEY UPDATE).
CREATE TABLE IF NOT EXISTS `parties` (
  `id` BIGINT NOT NULL PRIMARY KEY,
  `data1` VARCHAR(255) NOT NULL DEFAULT '',
  `data2` VARCHAR(255) NOT NULL DEFAULT '',
  `data3` VARCHAR(255) NOT NULL DEFAULT ''
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_nopad_bin;

CREATE TABLE IF NOT EXISTS `players` (
  `id` BIGINT NOT NULL PRIMARY KEY,
  `power` BIGINT NOT NULL DEFAULT 0,
  `timebase` BIGINT NOT NULL DEFAULT 0,
  `exp` BIGINT NOT NULL DEFAULT 0,
  `gold` BIGINT NOT NULL DEFAULT 0,
  `diamond` BIGINT NOT NULL DEFAULT 0,
  `unit` BIGINT NOT NULL DEFAULT 0,
  `unitindex` BIGINT NOT NULL DEFAULT 0,
  `pt` BIGINT NOT NULL DEFAULT 0,
  `login` BIGINT NOT NULL DEFAULT 0,
  `logincount` BIGINT NOT NULL DEFAULT 0,
  `piece` BIGINT NOT NULL DEFAULT 0,
  `piecetotal` BIGINT NOT NULL DEFAULT 0,
  `device` BIGINT NOT NULL DEFAULT 0,
  `review` BIGINT NOT NULL DEFAULT 0,
  `ui` VARCHAR(32) NOT NULL DEFAULT '',
  `country` VARCHAR(32) NOT NULL DEFAULT '',
  `ver` VARCHAR(32) NOT NULL DEFAULT ''
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_nopad_bin;

CREATE TABLE IF NOT EXISTS `products` (
  `id` BIGINT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  `mid` BIGINT NOT NULL DEFAULT 0,
  `pid` VARCHAR(255) NOT NULL DEFAULT '',
  `inappid` BIGINT NOT NULL DEFAULT 0,
  `case` BIGINT NOT NULL DEFAULT 0,
  `data` MEDIUMTEXT NOT NULL DEFAULT '',
  `sig` MEDIUMTEXT NOT NULL DEFAULT '',
  `created` BIGINT NOT NULL DEFAULT 0,
  KEY `mid` (`mid`),
  UNIQUE KEY `pid` (`pid`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_nopad_bin;

-- A player's units by their serial `index`: an insert sent again after a
-- lost reply cannot give a unit twice.
CREATE TABLE IF NOT EXISTS `units` (
  `id` BIGINT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  `mid` BIGINT NOT NULL DEFAULT 0,
  `index` BIGINT NOT NULL DEFAULT 0,
  `no` BIGINT NOT NULL DEFAULT 0,
  `lv` BIGINT NOT NULL DEFAULT 1,
  `exp` BIGINT NOT NULL DEFAULT 0,
  `limit` BIGINT NOT NULL DEFAULT 0,
  UNIQUE KEY `mid_index_unique` (`mid`, `index`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_nopad_bin;

-- Wrong transfer passwords in a row per account and trying device (or, for
-- a request naming none, its address), and until when (Unix seconds) a
-- further try waits: a stranger's tries never make the owner wait. Server
-- side only.
CREATE TABLE IF NOT EXISTS `transferTries` (
  `id` BIGINT NOT NULL,
  `device` VARCHAR(80) NOT NULL DEFAULT '',
  `failures` BIGINT NOT NULL DEFAULT 0,
  `until` BIGINT NOT NULL DEFAULT 0,
  PRIMARY KEY (`id`, `device`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_nopad_bin;
-- The counts per account alone, of older instances.
DROP TABLE IF EXISTS `transferLocks`;

-- Rows numbered by the account take its number from the client (checked
-- against `ids`), never from a counter a client could run to its end.
ALTER TABLE `masters` MODIFY `id` BIGINT NOT NULL;
ALTER TABLE `players` MODIFY `id` BIGINT NOT NULL;
-- A store transaction is recorded once (older copies of one removed first).
DELETE a FROM `products` a JOIN `products` b ON a.`pid` = b.`pid` AND a.`id` > b.`id`;
ALTER TABLE `products` ADD UNIQUE KEY IF NOT EXISTS `pid` (`pid`);
-- One account per device and one unit per serial; an older instance keeps
-- the first row of each (the title finds an account by its lowest id).
DELETE a FROM `ids` a JOIN `ids` b ON a.`oudid` = b.`oudid` AND a.`id` > b.`id`;
ALTER TABLE `ids` ADD UNIQUE KEY IF NOT EXISTS `oudid_unique` (`oudid`);
ALTER TABLE `ids` DROP KEY IF EXISTS `oudid`;
DELETE a FROM `units` a JOIN `units` b
  ON a.`mid` = b.`mid` AND a.`index` = b.`index` AND a.`id` > b.`id`;
ALTER TABLE `units` ADD UNIQUE KEY IF NOT EXISTS `mid_index_unique` (`mid`, `index`);
ALTER TABLE `units` DROP KEY IF EXISTS `mid_index`;
