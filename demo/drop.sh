#!/usr/bin/env bash
# Drops demo documents into the intake folder of a demo program folder, as a customer's sender
# program would: for each, a one-page letter (made with Ghostscript) and its metadata file, the
# PDF whole first and the metadata file renamed into place last. They are JOLB documents (tariff
# JA, client JO), the only ones the demo's MARKET code pool serves.
# Usage: drop.sh PROGRAM_FOLDER [COUNT] (default 1).
set -euo pipefail
RUN=${1:?usage: drop.sh PROGRAM_FOLDER [COUNT]}
COUNT=${2:-1}
INTAKE="$RUN/shares/intake/qmz_ftp"
[ -d "$INTAKE" ] || { echo "drop.sh: no intake folder $INTAKE (run demo/setup.sh first)" >&2; exit 1; }
for n in $(seq 1 "$COUNT"); do
  clsid=$(tr '[:lower:]' '[:upper:]' < /proc/sys/kernel/random/uuid)
  name="${clsid}_$(date +%Y%m%d%H%M%S)_JA_JO_lettera$n"
  gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=pdfwrite -sPAPERSIZE=a4 -o "$INTAKE/$name.pdf" \
    -c "/Helvetica findfont 16 scalefont setfont 72 760 moveto (Lettera di prova $n) show" \
    -c "72 730 moveto (Vorn SERVER ZIRA - documento dimostrativo) show showpage"
  # Windows-1252, CR LF: the column names, then the record's 28 fields.
  printf '%s\r\n%s\r\n' \
    "data;spare1;riferimento;spare3;titolo;nome;presso;indirizzo1;indirizzo2;cap;citta;prov;paese;pdf;tariffa;azienda;mtitolo;mnome;mpresso;mindirizzo1;mindirizzo2;mcap;mcitta;mprov;mpaese;colore;fronteretro;copertina" \
    "$(date +%d/%m/%Y);;DEMO $n;;Spett.le;MARIO ROSSI;;VIA ROMA $n;;20121;MILANO;MI;IT;$name.pdf;JA;JO01;Spett.;MITTENTE SRL;;VIA VERDI 2;;10121;TORINO;TO;IT;0;0;0" \
    > "$INTAKE/$name.tmp"
  mv "$INTAKE/$name.tmp" "$INTAKE/$name.txt"
  echo "$INTAKE/$name.pdf"
done
