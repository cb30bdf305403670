// The hand-off of a job folder to print production: every PDF at the top of the job folder is
// rewritten through the repair tools (source_door.h), and the whole folder is copied into the
// production hot folder jobPATH under a name that carries the date and time, the company, the
// product and the order number.
#pragma once

#include "platform/datetime.h"
#include "print/print_context.h"

#include <functional>
#include <string>

namespace vorn::print {

struct HandOffArgs {
    std::string jobFolder;   // path text
    std::string companyName; // the job builder's jpAziendaESTESA of the company code
    std::string productName; // the job builder's jpTariffaESTESA of product and reference tariff
    std::string order;       // numCOMMESSA (eight digits)
    bool repair = true;
    // Shows the test mode's box of a failed copy (a retried hand-off shows it only once).
    bool announce = true;
    // Told the hot-folder name (with its closing "\") before the copy begins under its scratch
    // name, and again once the copy is whole and verified, before it takes that name. A step
    // that answers false stops the hand-off there: no copy begins, or the whole copy is removed
    // instead of renamed. A whole copy told so keeps its scratch name when the rename fails (the
    // caller renames it at its next attempt).
    std::function<bool(const std::string&)> copying{}, copied{};
};

// The scratch name under which a hand-off copies into the hot folder: "~" + the folder name.
std::string handOffScratchName(const std::string& name);
// The daily-log line of a job folder that has taken its name in the hot folder (its path text).
void logHandedOff(shell::Services& svc, const std::string& folder);

// The folder name in the hot folder: "yyyy-mm-dd_hh-mm-ss_VornSERVER-" + company name + "[" +
// product name + "]_" + the order as the number "000000" + "\". Characters that cannot stand
// in a folder name ("\", "/", ":", "*", "?", quotes, "<", ">", "|", control characters) become
// "_".
std::string handOffFolderName(const platform::DateTime& now, const HandOffArgs& args);

// Repairs (pdf_repair.h: a sound file is left as it is, a damaged one is rewritten by the
// engine, and what the engine cannot read goes to the outside tools), then copies. A repaired
// file takes the job file's place only when the rewrite ended well and the page count is unchanged.
// When a folder of the name is already in the hot folder (two hand-offs within one second), "_2",
// "_3"
// ... is added to the name before its "\". The copy is made under the scratch name and renamed to
// the folder name only when every file is there with its size, so print production never
// takes a part of a job; a copy that fails is removed. A failed copy writes one log line: name + "
// (" + total bytes as "#,##0" + " bytes totali) commessa " + order + " non inviata!"; in test mode
// the box "Invio commessa" comes first and the line ends after "bytes totali)". Answers whether the
// copy succeeded.
bool sendFOLDER_ToTrelPRINT(PrintContext& ctx, const HandOffArgs& args);

} // namespace vorn::print
