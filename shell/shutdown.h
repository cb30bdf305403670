// Shut-down: the unload of the main window. Both timers stop first; outside test mode the
// operator confirms (OK or Cancel, Cancel the default) unless the close is already confirmed
// (SIGTERM and SIGINT are), then the stop notice, the unmapping of the five drives, the scratch
// clean-up and the closing log lines. A Cancel gives automatic mode back as it was.
#pragma once

namespace vorn::shell {

class Server;

// The exit question.
inline constexpr const char* kExitTitle = "Vuoi davvero uscire?";
const char* exitQuestion();

// Runs the shut-down; true when the program is to end, false when the operator cancelled.
bool runShutdown(Server& server, bool confirmed);

} // namespace vorn::shell
