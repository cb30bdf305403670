/*
 * Builds the server and its subsystems in member order, later ones from earlier ones, and destroys
 * them in reverse, so server_ outlives the parts that refer to it.
 */
#include "app/program.h"

namespace vorn::app {

Program::Program(shell::Server::Options options, shell::ui::QtDialogs& dialogs)
    : server_(std::move(options)), wiring_(server_), window_(server_, dialogs),
      frmCOM_(wiring_.links().panel(), &window_), schedulingView_(server_.window()),
      scheduling_(server_.services(), server_.settings(), schedulingView_, server_.operations()),
      office_(server_, wiring_.print().context(), &window_, &scheduling_.mode().busy()) {
    scheduling_.switches().bindNoBC(&server_.noBC);
    // office_ has entered itself in the operations by now and leaves this call to its owner.
    server_.bindCommands();
}

Program::~Program() = default;

} // namespace vorn::app
