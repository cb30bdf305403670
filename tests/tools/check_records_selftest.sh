#!/usr/bin/env bash
# The records check fails on record bytes handled outside records/: each case plants one kind
# into a scratch copy of the layered folders and expects the check to exit 1 naming the planted
# line; the unchanged copy passes, the same texts inside records/ or in a comment pass, and a
# page whose layer table lacks records/ stops the check (exit 2) instead of passing.
#   tests/tools/check_records_selftest.sh [ROOT]
set -euo pipefail
ROOT=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
CHECK=$ROOT/scripts/check-records.py
# shellcheck source=tests/tools/tree_check_lib.sh
source "$ROOT/tests/tools/tree_check_lib.sh"

# plant FILE TEXT: appends the text to FILE; $line is the number of its first line.
plant() {
  line=$(($(wc -l <"$WORK/tree/$1") + 1))
  printf '%s\n' "$2" >>"$WORK/tree/$1"
}

fresh
expect 0 "0 handling record bytes outside records/"

# A receipt's name spelled in the job builder.
fresh
plant jobs/batch_builder.cpp 'std::string plantedReceipt(const std::string& clsid) { return clsid + ".001"; }'
expect 1 "jobs/batch_builder.cpp:$line: spells a receipt's name (\".001\")"

# A folder's outcome receipts listed by a pattern of the back office's own.
fresh
plant backoffice/production_db.cpp 'auto plantedList(const vorn::platform::FileLayer& f) { return f.list("x", "*.003"); }'
expect 1 "backoffice/production_db.cpp:$line: spells a receipt's name (\"*.003\")"

# A CSV row given its line end by the jobs.
fresh
plant jobs/job_outputs.cpp 'bool plantedRow(vorn::platform::FileLayer& f, const std::string& csvLine) {
    return f.append("x.csv", csvLine + records::kCrLf);
}'
expect 1 "jobs/job_outputs.cpp:$((line + 1)): ends a CSV line by hand (csvLine + records::kCrLf)"

# The batch CSV's column-name line written by the jobs.
fresh
plant jobs/job_outputs.cpp 'std::string plantedHeader() { return records::batchCsvHeader(); }'
expect 1 "jobs/job_outputs.cpp:$line: takes a CSV column-name line (batchCsvHeader()"

# The extended metadata record split again by the take-over.
fresh
plant jobs/takeover.cpp 'auto plantedFields(const records::ExtendedMetadata& extended) {
    return vb::Split(extended.record, ";");
}'
expect 1 "jobs/takeover.cpp:$((line + 1)): splits a metadata record by hand (Split(extended.record)"

# A GU file's name composed by the print products.
fresh
plant print/volumes.cpp 'std::string plantedGu(const std::string& n) { return "VR_" + n + ".GU"; }'
expect 1 "print/volumes.cpp:$line: composes a GU file's bytes (\".GU\")"

# A file's text split into lines by hand, in the shell.
fresh
plant shell/about.cpp 'std::string plantedFirst(const vorn::platform::FileLayer& f) {
    const std::string text = f.readAll("x").value_or("");
    return text.substr(0, text.find('"'"'\n'"'"'));
}'
expect 1 "shell/about.cpp:$((line + 2)): splits a file's text into lines by hand (.find('\\n')"

# A text split into lines at CR LF by the tracking.
fresh
plant backoffice/tracking_match.cpp 'auto plantedLines(const std::string& text) { return vb::Split(text, "\r\n"); }'
expect 1 "backoffice/tracking_match.cpp:$line: splits a text into lines by hand (Split(text, \"\\r\\n\")"

# The same texts inside records/, in a comment, and a line end found in a text that no file
# read gave pass.
fresh
plant records/receipt.cpp 'std::string plantedReceipt(const std::string& clsid) { return clsid + ".001"; }'
plant jobs/batch_builder.cpp '// the receipt clsid + ".002", the csvLine + kCrLf'
plant backoffice/orders_panel.cpp 'size_t plantedCut(const std::string& reply) { return reply.find('"'"'\n'"'"'); }'
expect 0 "0 handling record bytes outside records/"

# A page whose layer table lacks records/ stops the check.
fresh
sed -i 's/^| `records\/` |/| `recs\/` |/' "$WORK/tree/docs/DEVELOPING.md"
expect 2 "the layer table names no records/"

exit $status
