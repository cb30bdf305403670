// The scratch-file cleaners of the temporary folder tempPERC. Each first writes a placeholder
// file, so the deletion always finds something to delete, then deletes every file whose
// extension is ".temp" in any letter case (the placeholder too). Neither reports anything.
// delTEMPFILES runs at start-up, at shut-down and after every intake scan; killTempFILES at
// start-up and at the end of every job build.
//
// removeCutShortWrites removes from a folder the scratch files that the server's replacing writes
// left when a stop came before their rename (FileLayer::isReplacementScratch), each named in
// the daily log.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vorn::shell {

class Services;

void delTEMPFILES(Services& services);  // placeholder "VornServer_TEMP.temp"
void killTempFILES(Services& services); // placeholder "VornServerZIRA.temp"

// Which leftovers removeCutShortWrites takes: those of files matching `pattern`, in the folder
// (`below`: and in the folders under it); `markedOnly` for a folder that others write too (the
// intake), only the forms that begin with "~" and those of earlier versions; never the paths of
// `keep` (copies a journal records as whole under their scratch name); `earlierForms` false:
// not the form of earlier versions either (name + "." + six characters, which a customer's own
// file may have, "lettera.txt.backup"), for names that customers write too.
struct CutShortWrites {
    std::string_view pattern = "*";
    bool below = false;
    bool markedOnly = false;
    std::vector<std::string> keep{};
    bool earlierForms = true;
};
// The leftovers removed, one log line each; answers how many went.
size_t removeCutShortWrites(Services& services, std::string_view folder,
                            const CutShortWrites& which = {});

} // namespace vorn::shell
