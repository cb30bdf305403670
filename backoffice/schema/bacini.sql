-- Destination-basin table (SQLite), read by the server at start-up and never written.
-- An installation makes the file from its supplied table, for example
--     sqlite3 OXEL_PT_BaciniDestinazione.mdb < bacini.sql
-- and then fills it (mdb-export of the supplied Access table, then sqlite3 ".import").
-- The ranges are numbers, so rows of one basin sort by the number of their first CAP; a
-- range end that is 0 or empty is open (see baciniORDINA). Texts are stored as UTF-8.

CREATE TABLE IF NOT EXISTS "bacini" (
    bacino              TEXT,
    centro_riferimento  TEXT,
    provincia           TEXT,
    sigla               TEXT,
    tariffa             TEXT,
    da_CAP              INTEGER,
    a_CAP               INTEGER,
    tariffa_EU          TEXT,
    da_PROV             INTEGER,
    a_PROV              INTEGER
);
