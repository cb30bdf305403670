#pragma once
// What the settings readers share: reading keys through fileINI into the report, and mapping a
// share that start-up cannot do without. Private to the settings readers.

#include "shell/settings_catalogue.h"
#include "shell/settings_readers.h"

#include <string>

namespace vorn::shell {
class Services;
}

namespace vorn::shell::settings_detail {

// Keys read with iniREAD; info rows appended to lvwINFO (with `replaceRows`, a row of the same
// name is updated instead, for the readers that run again before every job).
KeyIo keyIo(shell::Services& svc, bool replaceRows = false);

// Maps the share with mountTEST (no account, old mapping removed first). When the drive is
// missing afterwards mountTEST has shown its box and written its line; the program ends here.
void mountRequired(shell::Services& svc, const std::string& drive, const std::string& share);

} // namespace vorn::shell::settings_detail
