-- Seed rows of the "subex" server: none are needed to start. The asset
-- list (`loadfiles`) is filled by the developer export or by an operator.
SELECT 1;
