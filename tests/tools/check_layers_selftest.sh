#!/usr/bin/env bash
# The layering check fails on an include that goes against the order of docs/DEVELOPING.md:
# each case plants one such include (in either form, or a private header brought in through
# public ones) into a scratch copy of the layered folders and expects the check to exit 1
# naming the planted line; the unchanged copy passes, and a page whose layer table is gone
# stops the check (exit 2) instead of passing.
#   tests/tools/check_layers_selftest.sh [ROOT]
set -euo pipefail
ROOT=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
CHECK=$ROOT/scripts/check-layers.py
# shellcheck source=tests/tools/tree_check_lib.sh
source "$ROOT/tests/tools/tree_check_lib.sh"

# plant FILE INCLUDE: appends the include as the last line of FILE (its line number is the
# file's new length).
plant() {
  printf '#include "%s"\n' "$2" >>"$WORK/tree/$1"
  line=$(wc -l <"$WORK/tree/$1")
}

fresh
expect 0 "0 against the layer order"

# A platform header that reaches up into the job builder.
fresh
plant platform/clock.h jobs/job_builder.h
expect 1 "platform/clock.h:$line: includes jobs/job_builder.h: jobs/ lies above platform/"

# The Qt window of the shell reaching the wiring.
fresh
plant shell/ui/main_window.cpp app/program.h
expect 1 "shell/ui/main_window.cpp:$line: includes app/program.h: app/ lies above shell/"

# The barcode engine reaching the print products above it.
fresh
plant print/barcode/datamatrix.cpp print/volumes.h
expect 1 "print/barcode/datamatrix.cpp:$line: includes print/volumes.h: print/ lies above"

# One engine including the other.
fresh
plant pdf/pages.cpp print/barcode/datamatrix.h
expect 1 "pdf/pages.cpp:$line: includes print/barcode/datamatrix.h: pdf/ and print/barcode/ are peers"

# An engine using a platform module that is not on the page's list.
fresh
plant pdf/pages.cpp platform/vb_text.h
expect 1 "pdf/pages.cpp:$line: includes platform/vb_text.h: the engines use only"

# A header on the list that pulls in one that is not.
fresh
plant platform/codec.h platform/file_layer.h
expect 1 "platform/codec.h:$line: includes platform/file_layer.h: a header the engines use"

# An include of a folder that is no layer.
fresh
plant jobs/intake_scan.cpp tests/support/tools.h
expect 1 "jobs/intake_scan.cpp:$line: includes tests/support/tools.h, which lies in no layer"

# A private header of the PDF engine used by the print products, which may include the engine.
fresh
plant print/volumes.cpp pdf/detail/document.h
expect 1 "print/volumes.cpp:$line: includes pdf/detail/document.h: a header private to pdf/"

# The engine's test access reached from the job builder.
fresh
plant jobs/job_builder.cpp pdf/testing/engine_access.h
expect 1 "jobs/job_builder.cpp:$line: includes pdf/testing/engine_access.h: a header private to pdf/"

# A private header of the engine brought in through a public header of the engine, and through
# two of them.
fresh
printf '#pragma once\n#include "pdf/detail/document.h"\n' >"$WORK/tree/pdf/planted_public.h"
plant print/volumes.cpp pdf/planted_public.h
expect 1 "print/volumes.cpp:$line: includes pdf/planted_public.h, which brings in pdf/detail/document.h (through pdf/planted_public.h > pdf/detail/document.h): a header private to pdf/"
fresh
printf '#pragma once\n#include "pdf/detail/document.h"\n' >"$WORK/tree/pdf/planted_inner.h"
printf '#pragma once\n#include "pdf/planted_inner.h"\n' >"$WORK/tree/pdf/planted_outer.h"
plant jobs/job_builder.cpp pdf/planted_outer.h
expect 1 "jobs/job_builder.cpp:$line: includes pdf/planted_outer.h, which brings in pdf/detail/document.h (through pdf/planted_outer.h > pdf/planted_inner.h > pdf/detail/document.h)"

# A public header of the engine that brings in a private one fails even where only the engine
# includes it (any source may), directly and through another public header; a source of the
# engine including the private header passes.
fresh
printf '#pragma once\n#include "pdf/detail/document.h"\n' >"$WORK/tree/pdf/planted_public.h"
expect 1 "pdf/planted_public.h:2: includes pdf/detail/document.h: a public header that brings in a header private to pdf/"
fresh
printf '#pragma once\n#include "pdf/planted_inner.h"\n' >"$WORK/tree/pdf/planted_outer.h"
printf '#pragma once\n#include "pdf/detail/document.h"\n' >"$WORK/tree/pdf/planted_inner.h"
expect 1 "pdf/planted_outer.h:2: includes pdf/planted_inner.h, which brings in pdf/detail/document.h (through pdf/planted_inner.h > pdf/detail/document.h): a header private to pdf/, in a public header"
fresh
plant pdf/pages.cpp pdf/detail/document.h
expect 0 "0 against the layer order"

# Includes in angle brackets of headers of the tree count the same; those of the system pass.
fresh
printf '#include <jobs/job_builder.h>\n' >>"$WORK/tree/platform/clock.h"
line=$(wc -l <"$WORK/tree/platform/clock.h")
expect 1 "platform/clock.h:$line: includes jobs/job_builder.h: jobs/ lies above platform/"
fresh
printf '#include <pdf/detail/document.h>\n' >>"$WORK/tree/print/volumes.cpp"
line=$(wc -l <"$WORK/tree/print/volumes.cpp")
expect 1 "print/volumes.cpp:$line: includes pdf/detail/document.h: a header private to pdf/"
fresh
printf '#include <string>\n#include <sys/stat.h>\n' >>"$WORK/tree/pdf/pages.cpp"
expect 0 "0 against the layer order"

# A page without its layer table stops the check.
fresh
sed -i 's/^## Layers$/## Folders/' "$WORK/tree/docs/DEVELOPING.md"
expect 2 'has no "## Layers" section'

exit $status
