// The scratch-file cleaners of the temporary folder tempPERC. Each first writes a placeholder
// file, so the deletion always finds something to delete, then deletes every file whose
// extension is ".temp" in any letter case (the placeholder too). Neither reports anything.
// delTEMPFILES runs at start-up, at shut-down and after every intake scan; killTempFILES at
// start-up and at the end of every job build.
#pragma once

namespace vorn::shell {

class Services;

void delTEMPFILES(Services& services);  // placeholder "VornServer_TEMP.temp"
void killTempFILES(Services& services); // placeholder "VornServerZIRA.temp"

} // namespace vorn::shell
