// Print volumes: the documents of a job's batch folders "008" and "009" joined, in the order
// of their running numbers, into numbered volumes of about a page limit each, written into the
// job folder. A document is never split: a new volume begins only between two files, once
// the current one holds the limit or more. Each volume is written by a fresh engine, page by
// page as it is assembled.
#pragma once

#include "print/print_context.h"

#include <string>
#include <string_view>
#include <vector>

namespace vorn::print {

struct VolumeArgs {
    std::string jobFolder; // path text; a closing "\" is added when missing
    std::string firm;      // not used
    std::string order;     // numCOMMESSA, eight digits ("00000000" without an order)
    std::string company;   // codAZIENDA (letters and digits only: it is part of file names)
    int pageLimit = 1800;  // 0 or less: one volume per batch
};

// The volumes of batch 008, then of batch 009: job folder + the time "yyyymmdd_hhmm" (read
// when each batch begins) + "_" + order + "_" + company + "_doc_" + batch + "_" + volume
// number as "000" + ".pdf". Answers the path texts of the volumes written. Nothing for a
// missing job folder; a company code with other characters is logged and nothing is written.
// `complete` (when given) tells whether every volume could be written.
std::vector<std::string> pdfASSEMBLA(PrintContext& ctx, const VolumeArgs& args,
                                     bool* complete = nullptr);

// The volumes of the folder's files that match the pattern ("*.pdf", letter case ignored),
// sorted by name: baseName without its last four characters + "_" + k as "000" + ".pdf".
// A file that cannot be read even repaired is refused (see source_door.h) and left out; a
// page that cannot be measured is left out. `complete` (when given) is set false when a volume
// could not be written (an unreachable folder, a full disk, an engine error).
std::vector<std::string> pdf_mergeVOLUMES(PrintContext& ctx, std::string_view folder,
                                          std::string_view pattern, std::string_view baseName,
                                          int pageLimit, bool* complete = nullptr);

} // namespace vorn::print
