// Start-up: the load of the main window, from a cold start to the running server in 36 steps
// (single instance, the configuration file, the splash window with its timed lines, the
// scratch folder, every settings reader with the required shares, the tables and pools of the
// other subsystems, the once-a-day latches, the main view, the first scan and the start
// notice). It can end the program at once (a second instance, no configuration file, a
// required share or the DU scratch folder missing, any other failure) without any shut-down
// step.
#pragma once

#include <string>

namespace vorn::shell {

class Server;

// What start-up shows besides the boxes: the splash window frmINTRO (its lines are also in the
// window state's intro_lisWIP) and the main window.
class StartupView {
public:
    virtual ~StartupView() = default;
    virtual void splashShow() = 0;
    // A line of the splash list as shown: "0000.0" seconds, a blank, the text.
    virtual void splashLine(const std::string& line) = 0;
    virtual void splashClose() = 0;
    virtual void mainWindowShow() = 0;
};

struct StartupResult {
    bool running = false; // false: the program ends at once with exitCode
    int exitCode = 0;
};

// Exit code of a start-up that ends the program at once.
inline constexpr int kStartupEndedCode = 1;

inline constexpr const char* kAlreadyRunning = "Applicazione già attiva.";
inline constexpr const char* kAppTitle = "Vorn Server ZIRA";
inline constexpr const char* kSplashCaption = " avvio di VORN Server - attendere prego...";

StartupResult runStartup(Server& server, StartupView& view);

} // namespace vorn::shell
