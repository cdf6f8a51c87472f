-- The score table of one score battle event, made by `scripts/db.sh
-- raid-tables` for every `tablename` of `raidMasters` (@TABLE@ is replaced
-- by that checked name). `id` is the player number and unique.
CREATE TABLE IF NOT EXISTS `@TABLE@` (
  `id` BIGINT NOT NULL PRIMARY KEY,
  `win` BIGINT NOT NULL DEFAULT 0,
  `score` BIGINT NOT NULL DEFAULT 0,
  `gift` BIGINT NOT NULL DEFAULT 0,
  `next` BIGINT NOT NULL DEFAULT 0,
  `nextLv` BIGINT NOT NULL DEFAULT 0,
  KEY `score` (`score`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_nopad_bin;
