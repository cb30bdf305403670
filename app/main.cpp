// vornserver: the one executable. It reads no command line; its program folder is the folder of
// the executable. main builds the server on the Qt dialogs (or, with VORN_DIALOGS set, on the
// scripted answers) and the whole program on it (app/program.h), runs start-up with the Qt
// window as its view and then the event loop. SIGTERM, SIGINT and SIGHUP close the server as
// a confirmed close.
//
// Seams for tests and scripts: VORN_DIALOGS and VORN_TRANSCRIPT (scripted boxes; the splash
// lines go to the transcript too, as "frmINTRO | line | Splash | "), QT_QPA_PLATFORM=offscreen,
// VORN_SCREENSHOT, a PNG file into which the main window is grabbed once start-up has ended, and
// VORN_ACTIONS, the scripted operator's actions (shell/scripted_operator.h), run once start-up
// has ended. The runner sets VORN_UNSEEN_DISPLAY on its own virtual display, where a second
// start's box would be seen by nobody.

#include "app/program.h"

#include "platform/codec.h"
#include "platform/dialogs.h"
#include "platform/file_layer.h"
#include "platform/file_modes.h"
#include "platform/stop_request.h"
#include "shell/scripted_operator.h"
#include "shell/server.h"
#include "shell/startup.h"
#include "shell/ui/look.h"
#include "shell/ui/main_window.h"
#include "shell/ui/qt_dialogs.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// inIDE: true only in a build for the development environment.
#ifdef VORN_IN_IDE
constexpr bool kInIDE = true;
#else
constexpr bool kInIDE = false;
#endif

int signalPipe[2] = {-1, -1};
// The server's close request, which a long transfer under way watches: the signal ends the
// transfer at once (it cannot wait for the loop, which the transfer holds), then the loop runs
// the shut-down.
vorn::platform::StopRequest* stopRequest = nullptr;

void onSignal(int) {
    if (stopRequest)
        stopRequest->request();
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &c, 1);
}

std::filesystem::path programFolder() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        return std::filesystem::current_path();
    return exe.parent_path();
}

// The start-up view of the window, with the splash lines also written to the transcript.
class TranscriptView final : public vorn::shell::StartupView {
public:
    TranscriptView(vorn::shell::StartupView& window, const char* transcript)
        : window_(window), transcript_(transcript ? transcript : "") {}
    void splashShow() override { window_.splashShow(); }
    void splashLine(const std::string& line) override {
        window_.splashLine(line);
        write(line, "");
    }
    void splashClose() override {
        window_.splashClose();
        write("", "unload");
    }
    void mainWindowShow() override { window_.mainWindowShow(); }

private:
    void write(const std::string& text, const char* answer) {
        if (transcript_.empty())
            return;
        vorn::platform::FileLayer::appendNamedNative(
            transcript_,
            "frmINTRO | " + vorn::platform::transcriptField(text) + " | Splash | " + answer + "\n");
    }
    vorn::shell::StartupView& window_;
    std::string transcript_;
};

bool hasEnv(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

} // namespace

int main(int argc, char** argv) {
    // Qt ends the process with an abort when it finds no display: say so plainly instead.
    if (!hasEnv("QT_QPA_PLATFORM") && !hasEnv("DISPLAY") && !hasEnv("WAYLAND_DISPLAY")) {
        std::fputs("vornserver: no display: set DISPLAY (or run it under xvfb-run), or set "
                   "QT_QPA_PLATFORM=offscreen to run without a window\n",
                   stderr);
        return 1;
    }
    // What the server makes is its account's alone (or its service group's), however it was
    // started: set before anything is made.
    vorn::platform::applyServerUmask(programFolder());
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    vorn::shell::ui::installFontFallbacks();
    vorn::shell::ui::installQtItalian();

    auto qtDialogs = std::make_unique<vorn::shell::ui::QtDialogs>(
        vorn::platform::ScriptedDialogs::fromEnvironment());
    vorn::shell::ui::QtDialogs& dialogs = *qtDialogs;

    vorn::shell::Server::Options o;
    o.programFolder = programFolder();
    o.dialogs = std::move(qtDialogs);
    o.inIDE = kInIDE;
    if (QScreen* screen = QGuiApplication::primaryScreen())
        o.logicalDpi = screen->logicalDotsPerInch();
    vorn::app::Program program(std::move(o), dialogs);
    vorn::shell::Server& server = program.server();
    vorn::shell::ui::MainWindow& window = program.window();
    vorn::shell::SchedulerSide& scheduling = program.scheduling();
    vorn::app::OfficeWiring& office = program.office();
    // On a display nobody looks at (the runner's own virtual display) the box of a second start
    // would wait for ever: the refusal goes to the terminal instead.
    if (hasEnv("VORN_UNSEEN_DISPLAY") && !server.instanceLock().acquire(server.programFolder())) {
        std::fputs((vorn::platform::cp1252ToUtf8(vorn::shell::kAlreadyRunning) + "\n").c_str(),
                   stderr);
        return vorn::shell::kStartupEndedCode;
    }

    // The system's close request arrives through a pipe, so the shut-down runs in the loop.
    // An operation under way (a scan waiting on a pool server serves the window's events) sees
    // the request at its next check and ends; the shut-down runs once it has returned, never
    // inside it, so nothing of the operation follows the closing lines.
    std::function<void()> serveClose;
    serveClose = [&] {
        if (scheduling.mode().busy().busy() && !office.editorOpen()) {
            QTimer::singleShot(50, &window, serveClose);
            return;
        }
        // The shut-down's own steps run with their own limits: the stop notice within
        // [Notifiche] stopTIMEOUT, however slowly its mail server answers.
        stopRequest->clear();
        window.closeConfirmed();
    };
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) == 0) {
        stopRequest = &server.services().stopRequest();
        auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &window);
        QObject::connect(
            notifier, &QSocketNotifier::activated, &window, [&window, &dialogs, &serveClose] {
                char buf[16];
                [[maybe_unused]] const ssize_t n = ::read(signalPipe[0], buf, sizeof buf);
                // No box holds the close: the open ones are dismissed, later ones are not shown.
                const bool boxesOpen = dialogs.openBoxes() > 0;
                dialogs.dismissAll();
                if (!boxesOpen) {
                    serveClose();
                    return;
                }
                // This runs inside a box's own loop, which ends when this returns: the close
                // follows once the loop is back from it.
                QTimer::singleShot(0, &window, [&serveClose] { serveClose(); });
            });
        struct sigaction sa {};
        sa.sa_handler = onSignal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        sigaction(SIGTERM, &sa, nullptr);
        sigaction(SIGINT, &sa, nullptr);
        // A hang-up (the terminal closed, the ssh connection dropped) is a close request too.
        sigaction(SIGHUP, &sa, nullptr);
    }

    // Programs started without waiting (openers, copies) are collected as soon as they end.
    QTimer reaper;
    QObject::connect(&reaper, &QTimer::timeout, &window,
                     [&server] { server.services().processRunner().reap(); });
    reaper.start(1000);

    TranscriptView view(window, std::getenv("VORN_TRANSCRIPT"));
    const vorn::shell::StartupResult r = vorn::shell::runStartup(server, view);
    if (!r.running)
        return r.exitCode;
    // A SIGTERM that came during start-up closes the server now.
    QTimer::singleShot(0, &window, [&window] { window.startupEnded(); });

    // The scripted operator: one action at a time, never inside an operation or an open box.
    std::unique_ptr<vorn::shell::ScriptedOperator> actions =
        vorn::shell::ScriptedOperator::fromEnvironment(server);
    std::function<void()> runAction;
    runAction = [&] {
        // No action once the server has ended or a close request waits to be served.
        if (server.ended || server.services().stopRequest().requested())
            return;
        // The broadcast editor holds the busy guard while it is open; the actions go on into it.
        if ((scheduling.mode().busy().busy() && !office.editorOpen()) || dialogs.openBoxes() > 0) {
            QTimer::singleShot(50, &window, runAction);
            return;
        }
        const vorn::shell::ScriptedOperator::Step step = actions->next();
        window.sync();
        if (step.exitCode != 0) {
            QCoreApplication::exit(step.exitCode);
            return;
        }
        if (step.outcome == vorn::shell::ScriptedOperator::Outcome::Next)
            QTimer::singleShot(0, &window, runAction);
        else if (step.outcome == vorn::shell::ScriptedOperator::Outcome::Wait)
            QTimer::singleShot(step.waitMs, &window, runAction);
    };
    if (actions)
        QTimer::singleShot(0, &window, runAction);

    if (const char* shot = std::getenv("VORN_SCREENSHOT"); shot && *shot) {
        const std::string file = shot;
        QTimer::singleShot(400, &window, [&window, file] {
            window.sync();
            // The offscreen platform draws no window frame: the grab gets a title strip with
            // the window's caption above it.
            const QPixmap body = window.grab();
            const int title = 30;
            QImage image(body.width(), body.height() + title, QImage::Format_RGB32);
            image.fill(QColor(0x2B, 0x2B, 0x2B));
            QPainter p(&image);
            p.setPen(Qt::white);
            QFont f = window.font();
            f.setBold(true);
            p.setFont(f);
            p.drawText(QRect(12, 0, body.width() - 24, title), Qt::AlignVCenter | Qt::AlignLeft,
                       window.windowTitle());
            p.drawPixmap(0, title, body);
            p.end();
            const std::string part = file + ".part";
            if (image.save(QString::fromStdString(part), "PNG"))
                std::filesystem::rename(part, file);
        });
    }
    return app.exec();
}
