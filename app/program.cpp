#include "app/program.h"

namespace vorn::app {

Program::Program(shell::Server::Options options, shell::ui::QtDialogs& dialogs)
    : server_(std::move(options)), wiring_(server_), window_(server_, dialogs),
      frmCOM_(wiring_.links().panel(), &window_), scheduling_(server_, &window_),
      office_(server_, wiring_.print().context(), &window_, &scheduling_.mode().busy()) {
    server_.bindCommands();
}

Program::~Program() = default;

} // namespace vorn::app
