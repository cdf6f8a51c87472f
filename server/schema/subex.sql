-- Tables of the "subex" server (see main.sql for the conventions).

-- Rewards other players' battles leave for the player `id`.
CREATE TABLE IF NOT EXISTS `alerts` (
  `id` BIGINT NOT NULL PRIMARY KEY,
  `helppoint` BIGINT NOT NULL DEFAULT 0,
  `battle` BIGINT NOT NULL DEFAULT 0,
  `battleid` BIGINT NOT NULL DEFAULT 0
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_nopad_bin;

-- Named by the routing map only; no screen reads or writes them yet.
CREATE TABLE IF NOT EXISTS `announces` (
  `id` BIGINT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  `data` MEDIUMTEXT NOT NULL DEFAULT ''
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_nopad_bin;

CREATE TABLE IF NOT EXISTS `banners` (
  `id` BIGINT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  `data` MEDIUMTEXT NOT NULL DEFAULT ''
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_nopad_bin;

-- The player's suspended battle.
CREATE TABLE IF NOT EXISTS `breaks` (
  `id` BIGINT NOT NULL PRIMARY KEY,
  `data` MEDIUMTEXT NOT NULL DEFAULT '',
  `battleenemy` MEDIUMTEXT NOT NULL DEFAULT '',
  `map` MEDIUMTEXT NOT NULL DEFAULT ''
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_nopad_bin;

CREATE TABLE IF NOT EXISTS `codes` (
  `id` BIGINT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  `code` VARCHAR(255) NOT NULL DEFAULT '',
  `starttime` BIGINT NOT NULL DEFAULT 0,
  `endtime` BIGINT NOT NULL DEFAULT 0,
  `user` BIGINT NOT NULL DEFAULT 0,
  `type` BIGINT NOT NULL DEFAULT 0,
  `gift` MEDIUMTEXT NOT NULL DEFAULT '',
  `modified` BIGINT NOT NULL DEFAULT 0,
  KEY `code` (`code`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_nopad_bin;

CREATE TABLE IF NOT EXISTS `codeUses` (
  `id` BIGINT NOT NULL PRIMARY KEY,
  `data` TEXT NOT NULL DEFAULT ''
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_nopad_bin;

-- Downloadable files: (directory, name) is unique, so the export's upsert
-- moves `modified` of a file already listed.
CREATE TABLE IF NOT EXISTS `loadfiles` (
  `id` BIGINT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  `directory` VARCHAR(255) NOT NULL DEFAULT '',
  `name` VARCHAR(255) NOT NULL DEFAULT '',
  `tag` BIGINT NOT NULL DEFAULT 0,
  `flag` BIGINT NOT NULL DEFAULT 0,
  `modified` BIGINT NOT NULL DEFAULT 0,
  UNIQUE KEY `directory_name` (`directory`, `name`),
  KEY `tag_modified` (`tag`, `modified`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_nopad_bin;

-- Diamond movements: the same row sent again is the same movement.
CREATE TABLE IF NOT EXISTS `logs` (
  `id` BIGINT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  `mid` BIGINT NOT NULL DEFAULT 0,
  `qty` BIGINT NOT NULL DEFAULT 0,
  `after` BIGINT NOT NULL DEFAULT 0,
  `case` BIGINT NOT NULL DEFAULT 0,
  `created` BIGINT NOT NULL DEFAULT 0,
  UNIQUE KEY `repeat` (`mid`, `case`, `created`, `qty`, `after`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_nopad_bin;

-- Mails; `mid` -1 is a mail to every player. `title` and `gift` default to
-- the empty text: a player's mail never sets them. The same mail sent again
-- in the same second is the same mail.
CREATE TABLE IF NOT EXISTS `mails` (
  `id` BIGINT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  `mid` BIGINT NOT NULL DEFAULT 0,
  `writer` BIGINT NOT NULL DEFAULT 0,
  `title` VARCHAR(255) NOT NULL DEFAULT '',
  `data` MEDIUMTEXT NOT NULL DEFAULT '',
  `gift` MEDIUMTEXT NOT NULL DEFAULT '',
  `open` BIGINT NOT NULL DEFAULT 0,
  `created` BIGINT NOT NULL DEFAULT 0,
  KEY `mid` (`mid`),
  UNIQUE KEY `repeat` (`mid`, `writer`, `created`, `data`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_nopad_bin;

CREATE TABLE IF NOT EXISTS `newsOpen` (
  `id` BIGINT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  `mid` BIGINT NOT NULL DEFAULT 0,
  `mailsid` BIGINT NOT NULL DEFAULT 0,
  `flag` BIGINT NOT NULL DEFAULT 0,
  UNIQUE KEY `mid_mailsid_unique` (`mid`, `mailsid`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_nopad_bin;

-- One read mark per player and mail, also for saves at the same time; an
-- older instance keeps the first row of each pair.
DELETE a FROM `newsOpen` a JOIN `newsOpen` b
  ON a.`mid` = b.`mid` AND a.`mailsid` = b.`mailsid` AND a.`id` > b.`id`;
ALTER TABLE `newsOpen` ADD UNIQUE KEY IF NOT EXISTS `mid_mailsid_unique` (`mid`, `mailsid`);
ALTER TABLE `newsOpen` DROP KEY IF EXISTS `mid_mailsid`;
ALTER TABLE `alerts` MODIFY `id` BIGINT NOT NULL;
ALTER TABLE `breaks` MODIFY `id` BIGINT NOT NULL;
-- A row sent again after a lost reply finds the first; an older instance
-- keeps the first of each.
DELETE a FROM `logs` a JOIN `logs` b ON a.`mid` = b.`mid` AND a.`case` = b.`case`
  AND a.`created` = b.`created` AND a.`qty` = b.`qty` AND a.`after` = b.`after` AND a.`id` > b.`id`;
ALTER TABLE `logs` ADD UNIQUE KEY IF NOT EXISTS `repeat` (`mid`, `case`, `created`, `qty`, `after`);
DELETE a FROM `mails` a JOIN `mails` b ON a.`mid` = b.`mid` AND a.`writer` = b.`writer`
  AND a.`created` = b.`created` AND a.`data` = b.`data` AND a.`id` > b.`id`;
ALTER TABLE `mails` ADD UNIQUE KEY IF NOT EXISTS `repeat` (`mid`, `writer`, `created`, `data`);
