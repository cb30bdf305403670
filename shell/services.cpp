/*
 * Builds one server's services in dependency order, each taking references to objects made before
 * it, so moving a construction up would dereference an empty pointer.
 */
#include "shell/services.h"

namespace vorn::shell {

Services::Services(Options options) {
    std::filesystem::path folder = options.programFolder;
    if (folder.empty())
        folder = std::filesystem::current_path();
    // Absolute, so a later change of working directory cannot move it; "/opt/x/../vorn" becomes
    // "/opt/vorn".
    folder = std::filesystem::absolute(folder).lexically_normal();
    peRC_ = platform::PathLayer::fromNative(folder);
    // tempPERC() appends straight to this text, so it must end in a separator; a backslash counts
    // as one.
    if (peRC_.empty() || (peRC_.back() != '/' && peRC_.back() != '\\'))
        peRC_.push_back('/');

    clock_ = options.clock ? std::move(options.clock) : std::make_unique<platform::SystemClock>();
    dialogs_ = std::move(options.dialogs);
    if (!dialogs_)
        dialogs_ = platform::ScriptedDialogs::fromEnvironment();
    // Still null when the environment names no script; the references taken below need an object.
    if (!dialogs_)
        dialogs_ = std::make_unique<platform::ScriptedDialogs>(std::vector<std::string>{}, "");

    paths_ = std::make_unique<platform::PathLayer>(folder);
    files_ = std::make_unique<platform::FileLayer>(*paths_);
    runner_ = options.processRunner ? std::move(options.processRunner)
                                    : std::make_unique<platform::ProcessRunner>();
    window_ = std::make_unique<platform::WindowState>();
    log_ = std::make_unique<DailyLog>(*files_, *clock_, peRC_, &window_->no_lstLOG);
    ini_ = std::make_unique<Ini>(*files_, *dialogs_);
    fileUtils_ = std::make_unique<FileUtils>(*files_, *dialogs_);
    drives_ = std::make_unique<Drives>(*files_, *dialogs_, *log_, *fileUtils_);
    processes_ = std::make_unique<Processes>(*files_, *dialogs_, *runner_, *fileUtils_, log_.get());
}

// Members die in reverse declaration order, so the log goes before the window state it points
// into.
Services::~Services() = default;

} // namespace vorn::shell
