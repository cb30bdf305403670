-- Production database (SQLite): one row per CLSID in each table, every value text.
-- "Posta_BACKUP" holds the documents taken over by the intake, "Posta" the documents shipped
-- by the job builder; the outcome columns data_tracking and stato_tracking are written in
-- "Posta" only. The server never creates this file: an installation makes an empty one with
--     sqlite3 VornSERVER_ZIRA.mdb < production_db.sql
-- Texts are stored as UTF-8.

CREATE TABLE IF NOT EXISTS "Posta_BACKUP" (
    data            TEXT,
    clsid           TEXT,
    cliente_sigla   TEXT,
    cliente         TEXT,
    tariffa_sigla   TEXT,
    tariffa         TEXT,
    trackcode       TEXT,
    pagine          TEXT,
    frontespizio    TEXT,
    fronteretro     TEXT,
    colore          TEXT,
    mit_nome        TEXT,
    mit_co          TEXT,
    mit_indirizzo   TEXT,
    mit_indirizzo2  TEXT,
    mit_citta       TEXT,
    des_titolo      TEXT,
    des_nome        TEXT,
    des_co          TEXT,
    des_indirizzo   TEXT,
    des_indirizzo2  TEXT,
    des_citta       TEXT,
    des_stato       TEXT,
    data_invio      TEXT,
    dummy01         TEXT,
    dummy02         TEXT,
    dummy03         TEXT,
    data_tracking   TEXT,
    stato_tracking  TEXT
);
CREATE INDEX IF NOT EXISTS "Posta_BACKUP_clsid" ON "Posta_BACKUP" (clsid);

CREATE TABLE IF NOT EXISTS "Posta" (
    data            TEXT,
    clsid           TEXT,
    cliente_sigla   TEXT,
    cliente         TEXT,
    tariffa_sigla   TEXT,
    tariffa         TEXT,
    trackcode       TEXT,
    pagine          TEXT,
    frontespizio    TEXT,
    fronteretro     TEXT,
    colore          TEXT,
    mit_nome        TEXT,
    mit_co          TEXT,
    mit_indirizzo   TEXT,
    mit_indirizzo2  TEXT,
    mit_citta       TEXT,
    des_titolo      TEXT,
    des_nome        TEXT,
    des_co          TEXT,
    des_indirizzo   TEXT,
    des_indirizzo2  TEXT,
    des_citta       TEXT,
    des_stato       TEXT,
    data_invio      TEXT,
    dummy01         TEXT,
    dummy02         TEXT,
    dummy03         TEXT,
    data_tracking   TEXT,
    stato_tracking  TEXT
);
CREATE INDEX IF NOT EXISTS "Posta_clsid" ON "Posta" (clsid);
