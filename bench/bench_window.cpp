// bench_window [N] [DAYS]: the whole program with its Qt window in this process, on the display
// Qt finds (run it under "xvfb-run -a" for a virtual display; QT_QPA_PLATFORM=offscreen draws
// off screen). Each part runs in a process of its own, started from this one:
//  - a test-mode daily run of N waiting documents (default 1,000; the site of bench_jobrun)
//    through the real window with its progress panel open, and the same run with the panel
//    closed by the operator's "x" as soon as it shows: CPU per letter of each and their ratio
//    (window_over_closed);
//  - uptime: 1,020 documents waiting, the refresh scan's CPU in a fresh process, then DAYS
//    simulated days (default 7) of 500 rounds each (a scan and the four list switches the
//    operator and the scans make), then the scan's CPU again; beside it what the window holds
//    (receivers of the lists' signals, timers, objects), fresh and aged.
// N = 0 runs the uptime part alone. Prints "name value" lines; the last one is failures (the run's
// outputs read back and checked).
#include "app/program.h"
#include "bench/job_site.h"
#include "shell/ui/qt_dialogs.h"
#include "tests/app/window_footprint.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace vorn;
using namespace vorn::bench;

namespace {

struct Site {
    Folders folders = makeFolders();
    const SteppingClock* steps = nullptr;
    std::unique_ptr<QApplication> app;
    std::unique_ptr<app::Program> program;

    bool make(size_t documents) {
        if (!fillProgramFolder(folders))
            return false;
        writeSource(folders.source);
        for (size_t n = 1; n <= documents; ++n)
            writeWaitingDocument(folders, n);
        static int argc = 1;
        static char arg0[] = "bench_window";
        static char* argv[] = {arg0, nullptr};
        app = std::make_unique<QApplication>(argc, argv);
        shell::Server::Options o = serverOptions(folders, steps);
        auto qt =
            std::make_unique<shell::ui::QtDialogs>(std::make_unique<platform::ScriptedDialogs>(
                std::vector<std::string>{}, "", [](int code) { std::exit(code); }));
        shell::ui::QtDialogs& dialogs = *qt;
        o.dialogs = std::move(qt);
        program = std::make_unique<app::Program>(std::move(o), dialogs);
        configureServer(program->server(), folders);
        program->window().show();
        QApplication::processEvents();
        return true;
    }
    ~Site() {
        program.reset();
        app.reset();
        fs::remove_all(folders.root);
    }
};

double cpuNow() { return cpuSeconds(RUSAGE_SELF) + cpuSeconds(RUSAGE_CHILDREN); }

// The job run through the window; `closePanel`: the operator closes the progress panel each
// time it shows.
int jobRun(size_t documents, bool closePanel) {
    Site s;
    if (!s.make(documents))
        return 1;
    QWidget* panel = s.program->window().findChild<QWidget*>("picWIP");
    auto* close = s.program->window().findChild<QPushButton*>("no_cmdHIDE");
    QTimer operatorHand;
    size_t closed = 0;
    QObject::connect(&operatorHand, &QTimer::timeout, [&] {
        if (closePanel && panel->isVisible()) {
            close->click();
            ++closed;
        }
    });
    operatorHand.start(20);
    const double cpu0 = cpuNow();
    const auto t0 = std::chrono::steady_clock::now();
    s.program->server().operations().jobs->jobMakeALL(false);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double cpu = cpuNow() - cpu0;
    operatorHand.stop();
    Checks checks;
    const Outputs out =
        readOutputs(checks, s.folders.w, s.folders.j, s.folders.intake, s.folders.db, documents);
    const char* p = closePanel ? "closed_" : "window_";
    std::printf("%sbuilt %zu\n", p, out.built);
    std::printf("%srun_seconds %.2f\n", p, seconds);
    std::printf("%scpu_ms_per_letter %.3f\n", p,
                out.built ? cpu * 1000 / static_cast<double>(out.built) : 0.0);
    std::printf("%sprogress_lines %zu\n", p,
                s.program->server().services().window().lisWIP.count());
    if (closePanel)
        std::printf("closed_panel_closes %zu\n", closed);
    std::printf("%sfailures %zu\n", p, checks.failures);
    std::fflush(stdout);
    return checks.failures == 0 ? 0 : 1;
}

int uptime(int days) {
    constexpr size_t kWaiting = 1020;
    constexpr int kRoundsPerDay = 500;
    Site s;
    if (!s.make(kWaiting))
        return 1;
    shell::IntakeOperations& intake = *s.program->server().operations().intake;
    // The least and the median CPU of eleven refresh scans, in milliseconds (the least is the
    // steadier figure on a machine shared with other work).
    const auto scanCpu = [&] {
        std::vector<double> ms;
        for (int i = 0; i < 11; ++i) {
            const double c0 = cpuNow();
            intake.leggiNEWMAIL();
            QApplication::processEvents();
            ms.push_back((cpuNow() - c0) * 1000);
        }
        std::sort(ms.begin(), ms.end());
        return std::make_pair(ms.front(), ms[ms.size() / 2]);
    };
    intake.leggiNEWMAIL();
    const size_t listed = s.program->server().services().window().lvwFILE.count();
    const auto fresh = scanCpu();
    const test::WindowFootprint f0 = test::windowFootprint();
    for (int d = 0; d < days; ++d)
        for (int r = 0; r < kRoundsPerDay; ++r) {
            if (r % 25 == 0)
                intake.leggiNEWMAIL();
            for (int job : {1, 2, 3, 4})
                intake.jobMOSTRA(job);
            QApplication::processEvents();
        }
    const auto aged = scanCpu();
    const test::WindowFootprint f1 = test::windowFootprint();
    std::printf("uptime_listed %zu\n", listed);
    std::printf("uptime_days %d\n", days);
    std::printf("uptime_scan_cpu_ms_fresh_min %.1f\n", fresh.first);
    std::printf("uptime_scan_cpu_ms_fresh_median %.1f\n", fresh.second);
    std::printf("uptime_scan_cpu_ms_aged_min %.1f\n", aged.first);
    std::printf("uptime_scan_cpu_ms_aged_median %.1f\n", aged.second);
    std::printf("uptime_receivers_fresh %d\n", f0.receivers);
    std::printf("uptime_receivers_aged %d\n", f1.receivers);
    std::printf("uptime_timers_fresh %d\n", f0.timers);
    std::printf("uptime_timers_aged %d\n", f1.timers);
    std::printf("uptime_objects_fresh %d\n", f0.objects);
    std::printf("uptime_objects_aged %d\n", f1.objects);
    std::printf("uptime_failures %d\n", listed == kWaiting ? 0 : 1);
    std::fflush(stdout);
    return listed == kWaiting ? 0 : 1;
}

// Runs the part in a process of its own (one QApplication each, and a clean CPU account).
int inChild(const std::function<int()>& part) {
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0)
        std::_Exit(part());
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid)
        return 1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

double figure(const std::string& out, const std::string& name) {
    const size_t at = out.find(name + " ");
    return at == std::string::npos ? 0 : std::atof(out.c_str() + at + name.size() + 1);
}

} // namespace

int main(int argc, char** argv) {
    const size_t documents = argc > 1 ? static_cast<size_t>(std::atol(argv[1])) : 1000;
    const int days = argc > 2 ? std::atoi(argv[2]) : 7;
    // The children write into a pipe read here, so that the ratio can be printed after them.
    int fds[2];
    if (pipe(fds) != 0)
        return 1;
    const int saved = dup(STDOUT_FILENO);
    dup2(fds[1], STDOUT_FILENO);
    int failures = 0;
    if (documents > 0) {
        failures += inChild([&] { return jobRun(documents, false); }) != 0;
        failures += inChild([&] { return jobRun(documents, true); }) != 0;
    }
    failures += inChild([&] { return uptime(days); }) != 0;
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(fds[1]);
    std::string out;
    char buffer[4096];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
        out.append(buffer, static_cast<size_t>(n));
    std::printf("documents %zu\n%s", documents, out.c_str());
    const double window = figure(out, "window_cpu_ms_per_letter");
    const double closed = figure(out, "closed_cpu_ms_per_letter");
    std::printf("window_over_closed %.2f\n", closed > 0 ? window / closed : 0.0);
    std::printf("failures %d\n", failures);
    return failures == 0 ? 0 : 1;
}
