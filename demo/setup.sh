#!/usr/bin/env bash
# Makes a demo program folder for vornserver: the shares as local folders under the program
# folder, a share table that maps them and an INI that names them (demo/*.ini), an empty
# production database made from the shipped schema, and a small MARKET code pool. Usage: setup.sh PROGRAM_FOLDER
# (the folder that holds, or will hold, the vornserver executable). Existing data is kept.
set -euo pipefail
SRC_DIR=$(cd "$(dirname "$0")/.." && pwd)
RUN=${1:?usage: setup.sh PROGRAM_FOLDER}
mkdir -p "$RUN"
RUN=$(cd "$RUN" && pwd)

# The shares the server maps at start-up, each a folder of its own.
for d in intake/qmz_ftp intake/qmz_ftp/tracking vorn/qmz_ftp job/Produzione_DaStampare bak prod i40; do
  mkdir -p "$RUN/shares/$d"
done
mkdir -p "$RUN/temp" "$RUN/____db" "$RUN/____trk_MARKET_JO"

# The share table (UNC share = local folder, relative to the program folder) and the INI that
# names the shares: the demo's own files, CRLF as the server writes them; a site's are kept.
for f in VornSERVER_ZIRA_shares.ini VornSERVER_ZIRA.ini; do
  [ -f "$RUN/$f" ] || cp "$SRC_DIR/demo/$f" "$RUN/$f"
done

# An empty production database from the shipped schema.
if [ ! -f "$RUN/VornSERVER_ZIRA.mdb" ]; then
  sqlite3 "$RUN/VornSERVER_ZIRA.mdb" < "$SRC_DIR/backoffice/schema/production_db.sql"
fi

# The destination-basin table, with a few basins of the north-west.
BACINI="$RUN/____db/OXEL_PT_BaciniDestinazione.mdb"
if [ ! -f "$BACINI" ]; then
  mkdir -p "$RUN/____db"
  sqlite3 "$BACINI" < "$SRC_DIR/backoffice/schema/bacini.sql"
  sqlite3 "$BACINI" "INSERT INTO bacini VALUES
    ('0101','CMP Milano Roserio','MI','MI','AM',20100,20199,'EU',0,0),
    ('0102','CMP Torino','TO','TO','AM',10100,10199,'EU',0,0),
    ('0103','CMP Genova','GE','GE','AM',16100,16199,'EU',0,0);"
fi

# A small MARKET code pool: eleven-digit numbers, one a line.
POOL="$RUN/____trk_MARKET_JO/VornServer_ZIRA_Track_JO_BUSTE.dat"
if [ ! -f "$POOL" ]; then
  for i in $(seq 1 250); do printf '%011d\r\n' $((61000000000 + i)); done > "$POOL"
  : > "$RUN/____trk_MARKET_JO/VornServer_ZIRA_Track_JO_BUSTE_USATI.dat"
fi
echo "demo program folder ready: $RUN"
