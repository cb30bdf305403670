// The local test mode: on from the start only inside the development environment (the
// application passes Server::Options::inIDE, true for a build configured with VORN_IN_IDE),
// otherwise switched by the tools-menu entry sTEST after the access code testPSWD, compared
// exactly (letter case counts). While testPSWD is empty the mode cannot be switched on.
// Switching it off needs no code. The mode is not stored.
#pragma once

namespace vorn::shell {

class Server;

// The click on sTEST.
void sTEST_Click(Server& server);

} // namespace vorn::shell
