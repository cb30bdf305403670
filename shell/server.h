// One running server: the services in its program folder, the typed settings, the main window's
// state with its toolbar and menus, the flags that start-up establishes (test mode, compression,
// no barcodes, the production database flag) and the operations of the other subsystems bound
// by the application. Start-up (startup.h), shut-down (shutdown.h) and test mode (test_mode.h)
// work on it; the Qt window shows it; a test builds one in a temporary program folder with a
// test clock and scripted dialogs.
#pragma once

#include "shell/main_window_state.h"
#include "shell/server_operations.h"
#include "shell/services.h"
#include "shell/settings.h"
#include "shell/settings_readers.h"
#include "shell/single_instance.h"

#include <filesystem>
#include <memory>
#include <set>
#include <string>

namespace vorn::shell {

class Server;

// What the readers set on the window; the mode and switch setters also go to the scheduler
// side's host when one is bound (ServerOperations::switches), else the window shows them.
class WindowSettingsHost final : public SettingsHost {
public:
    explicit WindowSettingsHost(Server& server) : server_(server) {}
    void setTimerInterval(int ms, const std::string& panelText) override;
    void setPanel4ToolTip(const std::string& text) override;
    void setAUTO(bool on, bool showJobPanel, const std::string& caption) override;
    void setSwitch(Switch which, bool on) override;
    void setListButtons(bool enabled) override;
    void resetIpCheck() override;
    void releaseDiskButton() override;

private:
    SettingsHost* next() const;
    Server& server_;
};

class Server {
public:
    struct Options {
        std::filesystem::path programFolder;
        std::unique_ptr<platform::Clock> clock;          // default: the system clock
        std::unique_ptr<platform::Dialogs> dialogs;      // default: from VORN_DIALOGS
        std::unique_ptr<platform::ProcessRunner> runner; // default: posix_spawn
        bool inIDE = false;                              // test mode from the start
        double logicalDpi = 96;                          // the screen's, for the font size
    };

    explicit Server(Options options);
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;
    ~Server();

    Services& services() { return *services_; }
    Settings& settings() { return settings_; }
    const Settings& settings() const { return settings_; }
    MainWindowState& window() { return *window_; }
    CommandBar& commands() { return window_->commands; }
    ServerOperations& operations() { return ops_; }
    SettingsHost& host() { return host_; }
    InstanceLock& instanceLock() { return lock_; }
    const std::filesystem::path& programFolder() const { return programFolder_; }

    // --- state established at start-up ---
    bool modoTEST = false;
    bool pdfCOMPRIMI = true;
    bool noBC = false;
    bool dbPresent = false; // peRC + "VornSERVER_ZIRA.mdb" existed at start-up
    std::string dbPOSTA() const { return services_->peRC() + "VornSERVER_ZIRA.mdb"; }
    // Whether the log has said that the SMTP login travels unencrypted (once per run).
    const std::shared_ptr<bool>& plainLoginNoted() const { return plainLogin_; }
    // The missing folders the log has named and not yet seen come back, shared by the objects
    // that look at them on every pass (one line when a folder goes, one when it returns).
    const std::shared_ptr<std::set<std::string>>& missingFoldersNoted() const {
        return missingFolders_;
    }

    // setAUTO through the scheduler side when bound, else on the window alone.
    void setAUTO(bool on, bool showJobPanel, const std::string& caption);

    // Binds the toolbar and menu actions whose operations are available (the shell's own and
    // those of ServerOperations that are set). Call again after binding more operations.
    void bindCommands();

    // Set by the shut-down when it has ended the program (the window then quits).
    bool ended = false;

private:
    void refresh();
    void compressedBackup();
    void openDailyLog();

    std::filesystem::path programFolder_;
    std::unique_ptr<Services> services_;
    Settings settings_;
    ServerOperations ops_;
    std::unique_ptr<MainWindowState> window_;
    WindowSettingsHost host_;
    InstanceLock lock_;
    std::shared_ptr<bool> plainLogin_ = std::make_shared<bool>(false);
    std::shared_ptr<std::set<std::string>> missingFolders_ =
        std::make_shared<std::set<std::string>>();
};

} // namespace vorn::shell
