-- Tables of the "sub" server (see main.sql for the conventions).

CREATE TABLE IF NOT EXISTS `battleBulletin` (
  `id` BIGINT NOT NULL PRIMARY KEY,
  `data` TEXT NOT NULL DEFAULT '',
  `modified` BIGINT NOT NULL DEFAULT 0
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_nopad_bin;

CREATE TABLE IF NOT EXISTS `battleMasters` (
  `id` BIGINT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  `battleopen` BIGINT NOT NULL DEFAULT 0,
  `tradeopen` BIGINT NOT NULL DEFAULT 0,
  `trade` MEDIUMTEXT NOT NULL DEFAULT ''
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_nopad_bin;

-- Arena records, one per player.
CREATE TABLE IF NOT EXISTS `battles` (
  `id` BIGINT NOT NULL PRIMARY KEY,
  `class` BIGINT NOT NULL DEFAULT 0,
  `win` BIGINT NOT NULL DEFAULT 0,
  `winpt` BIGINT NOT NULL DEFAULT 0,
  `total` BIGINT NOT NULL DEFAULT 0,
  `battleid` TEXT NOT NULL DEFAULT '',
  `affirmation` BIGINT NOT NULL DEFAULT 0,
  `interval` BIGINT NOT NULL DEFAULT 0
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_nopad_bin;

-- The characters a player has met, one row each.
CREATE TABLE IF NOT EXISTS `books` (
  `id` BIGINT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  `mid` BIGINT NOT NULL DEFAULT 0,
  `no` BIGINT NOT NULL DEFAULT 0,
  UNIQUE KEY `mid_no` (`mid`, `no`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_nopad_bin;

-- One row per pair of players, the smaller number in `ida`.
CREATE TABLE IF NOT EXISTS `friends` (
  `id` BIGINT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  `ida` BIGINT NOT NULL DEFAULT 0,
  `idb` BIGINT NOT NULL DEFAULT 0,
  `case` BIGINT NOT NULL DEFAULT 0,
  `send` BIGINT NOT NULL DEFAULT 0,
  UNIQUE KEY `ida_idb` (`ida`, `idb`),
  KEY `idb` (`idb`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_nopad_bin;

-- One row per summon: the same row sent again is the same summon.
CREATE TABLE IF NOT EXISTS `gachaLogs` (
  `id` BIGINT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  `mid` BIGINT NOT NULL DEFAULT 0,
  `case` BIGINT NOT NULL DEFAULT 0,
  `data` TEXT NOT NULL DEFAULT '',
  `created` BIGINT NOT NULL DEFAULT 0,
  UNIQUE KEY `repeat` (`mid`, `case`, `created`, `data`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_nopad_bin;

CREATE TABLE IF NOT EXISTS `gachaMasters` (
  `id` BIGINT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  `flag` BIGINT NOT NULL DEFAULT 0,
  `name` VARCHAR(255) NOT NULL DEFAULT '',
  `data` MEDIUMTEXT NOT NULL DEFAULT '',
  `open` BIGINT NOT NULL DEFAULT 0,
  `ver` VARCHAR(32) NOT NULL DEFAULT ''
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_nopad_bin;

CREATE TABLE IF NOT EXISTS `pieceMasters` (
  `id` BIGINT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  `open` BIGINT NOT NULL DEFAULT 0,
  `data` MEDIUMTEXT NOT NULL DEFAULT ''
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_nopad_bin;

-- Quest progress, one row per player and area: (mid, area) is unique, so
-- the battle's star upsert replaces `data` of an existing row.
CREATE TABLE IF NOT EXISTS `quests` (
  `id` BIGINT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  `mid` BIGINT NOT NULL DEFAULT 0,
  `area` BIGINT NOT NULL DEFAULT 0,
  `data` TEXT NOT NULL DEFAULT '',
  UNIQUE KEY `mid_area` (`mid`, `area`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_nopad_bin;

-- Score battle events; each names its own score table in `tablename`
-- (made by `scripts/db.sh raid-tables`).
CREATE TABLE IF NOT EXISTS `raidMasters` (
  `id` BIGINT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  `name` VARCHAR(255) NOT NULL DEFAULT '',
  `open` BIGINT NOT NULL DEFAULT 0,
  `tablename` VARCHAR(64) NOT NULL DEFAULT '',
  `starttime` BIGINT NOT NULL DEFAULT 0,
  `endtime` BIGINT NOT NULL DEFAULT 0,
  `power` BIGINT NOT NULL DEFAULT 0,
  `turn` BIGINT NOT NULL DEFAULT 0,
  `boss` MEDIUMTEXT NOT NULL DEFAULT '',
  `scoregift` MEDIUMTEXT NOT NULL DEFAULT '',
  `rankgift` MEDIUMTEXT NOT NULL DEFAULT '',
  `adv` MEDIUMTEXT NOT NULL DEFAULT '',
  `map` MEDIUMTEXT NOT NULL DEFAULT '',
  `img` VARCHAR(255) NOT NULL DEFAULT '',
  `block` BIGINT NOT NULL DEFAULT 0
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_nopad_bin;

-- Named by the routing map only; no screen reads or writes it yet.
CREATE TABLE IF NOT EXISTS `raids` (
  `id` BIGINT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  `data` MEDIUMTEXT NOT NULL DEFAULT ''
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_nopad_bin;

-- Stages: (area, stage) is unique, so the export's upsert (which sends an
-- empty id) replaces a stage in place.
CREATE TABLE IF NOT EXISTS `stageDatas` (
  `id` BIGINT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  `area` BIGINT NOT NULL DEFAULT 0,
  `stage` BIGINT NOT NULL DEFAULT 0,
  `map` MEDIUMTEXT NOT NULL DEFAULT '',
  `enemy` MEDIUMTEXT NOT NULL DEFAULT '',
  `boss` MEDIUMTEXT NOT NULL DEFAULT '',
  `adv` MEDIUMTEXT NOT NULL DEFAULT '',
  `advend` MEDIUMTEXT NOT NULL DEFAULT '',
  UNIQUE KEY `area_stage` (`area`, `stage`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_nopad_bin;

CREATE TABLE IF NOT EXISTS `stageDatasTest` LIKE `stageDatas`;

-- Quest areas; `id` is the area id.
CREATE TABLE IF NOT EXISTS `stageMasters` (
  `id` BIGINT NOT NULL PRIMARY KEY,
  `type` BIGINT NOT NULL DEFAULT 0,
  `data` MEDIUMTEXT NOT NULL DEFAULT '',
  `condition` MEDIUMTEXT NULL DEFAULT NULL,
  `adv` MEDIUMTEXT NOT NULL DEFAULT '',
  `advflag` BIGINT NOT NULL DEFAULT 0
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_nopad_bin;

CREATE TABLE IF NOT EXISTS `stageMastersTest` LIKE `stageMasters`;

-- One friend row per pair, also when two requests cross; an older instance
-- keeps the first row of each pair.
DELETE a FROM `friends` a JOIN `friends` b ON a.`ida` = b.`ida` AND a.`idb` = b.`idb` AND a.`id` > b.`id`;
ALTER TABLE `friends` ADD UNIQUE KEY IF NOT EXISTS `ida_idb` (`ida`, `idb`);
ALTER TABLE `battles` MODIFY `id` BIGINT NOT NULL;
-- A row sent again after a lost reply finds the first; an older instance
-- keeps the first of each.
DELETE a FROM `books` a JOIN `books` b ON a.`mid` = b.`mid` AND a.`no` = b.`no` AND a.`id` > b.`id`;
ALTER TABLE `books` ADD UNIQUE KEY IF NOT EXISTS `mid_no` (`mid`, `no`);
ALTER TABLE `books` DROP KEY IF EXISTS `mid`;
DELETE a FROM `gachaLogs` a JOIN `gachaLogs` b ON a.`mid` = b.`mid` AND a.`case` = b.`case`
  AND a.`created` = b.`created` AND a.`data` = b.`data` AND a.`id` > b.`id`;
ALTER TABLE `gachaLogs` ADD UNIQUE KEY IF NOT EXISTS `repeat` (`mid`, `case`, `created`, `data`);
