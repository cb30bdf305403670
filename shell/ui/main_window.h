// frmMAIN on screen: the toolbar and menus of the command catalogue, the top panel, the visible
// document list, the status bar with its twelve panels and bars, the bottom bar, the progress
// panel and the job panel, all drawn from the server's window state. Clicks go back to the
// CommandBar; the close button and f_END run the shut-down; the timers follow the state and
// deliver ticks only after start-up has ended and while no box is open. It is also the view of
// start-up (the splash window and the moment the main window shows).
#pragma once

#include "shell/server_operations.h"
#include "shell/startup.h"

#include <QMainWindow>
#include <QTimer>

#include <array>
#include <map>
#include <string>

class QAction;
class QComboBox;
class QDateEdit;
class QFrame;
class QIdentityProxyModel;
class QLabel;
class QListView;
class QPushButton;
class QTableView;
class QToolBar;

namespace vorn::platform {
class ListTable;
}
namespace vorn::shell {
class Server;
class MainWindowState;
} // namespace vorn::shell

namespace vorn::shell::ui {

class ListTableModel;
class ProgressBarWidget;
class QtDialogs;
class SplashWindow;

class MainWindow final : public QMainWindow, public StartupView, public WindowOperations {
    Q_OBJECT
public:
    MainWindow(Server& server, QtDialogs& dialogs);
    ~MainWindow() override;

    // StartupView
    void splashShow() override;
    void splashLine(const std::string& line) override;
    void splashClose() override;
    void mainWindowShow() override;

    // WindowOperations: f_END closes the window as its close button does.
    void requestClose() override { close(); }

    // The system's close request (SIGTERM, SIGINT): a confirmed close. One that arrives during
    // start-up waits for startupEnded().
    void closeConfirmed();
    void startupEnded();
    // Draws the window from the state now.
    void sync();

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    // The window at its design size where the screen has room for it (smaller where it has
    // not), centred on the screen's free area: all of it on the screen.
    void placeOnScreen();
    void buildMenus();
    void buildToolbar();
    void buildCentral();
    void layoutCentral();
    void queueSync();
    void syncList();
    void syncPanels();
    void syncTimers();
    void syncCombo();
    // The job combo's entries as drawn, for the state dump.
    std::string drawnControls();
    ListTableModel* modelFor(platform::ListTable& t);
    platform::ListTable* visibleList() const;

    Server& server_;
    QtDialogs& dialogs_;
    MainWindowState& state_;
    std::map<int, QAction*> buttons_;
    std::map<std::string, QAction*, std::less<>> entries_;
    QToolBar* toolbar_ = nullptr;
    QWidget* central_ = nullptr;
    QLabel* tMON_ = nullptr;
    QTableView* list_ = nullptr;
    platform::ListTable* shownList_ = nullptr;
    // The horizontal scroll of the shown list before a reset, put back by the next sync (-1: none).
    int keptScroll_ = -1;
    QIdentityProxyModel* shownModel_ = nullptr; // the shown list's model, as list_ sees it
    std::map<platform::ListTable*, ListTableModel*> models_;
    QWidget* sBAR_ = nullptr;
    std::array<QLabel*, 13> panels_{};
    QWidget* picBAR_ = nullptr;
    ProgressBarWidget* hBAR_ = nullptr;
    ProgressBarWidget* pBAR_ = nullptr;
    ProgressBarWidget* aBAR_ = nullptr;
    ProgressBarWidget* mBAR_ = nullptr;
    QFrame* picWIP_ = nullptr;
    QLabel* wipTitle_ = nullptr;
    QPushButton* wipClose_ = nullptr;
    QListView* lisWIP_ = nullptr;
    QFrame* picEXP_ = nullptr;
    QComboBox* cmbJOBS_ = nullptr;
    QPushButton* cmdEXP_ = nullptr;
    QPushButton* cmdMakeDU_ = nullptr;
    QDateEdit* dtpJOB_ = nullptr;
    QTimer timAUTO_, timALL_, clock_;
    SplashWindow* splash_ = nullptr;
    bool syncQueued_ = false;
    bool confirmedClose_ = false;
    bool shuttingDown_ = false;
    bool pendingClose_ = false;
    QPoint dragFrom_;
};

} // namespace vorn::shell::ui
