// The production-log share: mapped at start-up (i40logINIT), whose root folder the print-server
// log, the inserter job file and the daily backup write under, and the collection of the TAC
// machine's CSV logs into it (backupTAC).
#pragma once

#include "shell/services.h"
#include "shell/settings.h"

#include <string>

namespace vorn::backoffice {

class ProductionLogs {
public:
    ProductionLogs(shell::Services& services, const shell::Settings& settings)
        : svc_(services), settings_(settings) {}

    // Maps i40PATH to i40UNIT (an old mapping removed first) and notes the root i40UNIT +
    // i40PERC when that folder exists; otherwise the root stays empty.
    void i40logINIT();
    // The root noted at start-up, ending in "\"; "" when the share or the folder was missing.
    const std::string& root() const { return root_; }

    // Copies each "*.csv" of the TAC share into root + tacIDIR when the copy is missing or
    // its size differs from the source's. Before a shorter source (a log started afresh)
    // replaces a longer copy, the copy is kept under the name + "_yyyymmdd_hhmmss" before
    // its extension, so no collected log is lost. A failed copy shows the copy warning box
    // and the next file is tried. It copies whenever it is called: the scheduler's latch of
    // the minute, which keeps it to once in a qualifying minute, is tested by the scheduler
    // (shell/scheduler.cpp) before it calls this.
    void backupTAC();

    // The name under which a longer copy is kept ("a.csv" at 14/12/2026 17:20:00 gives
    // "a_20261214_172000.csv").
    static std::string keptName(const std::string& name, const platform::DateTime& now);

private:
    shell::Services& svc_;
    const shell::Settings& settings_;
    std::string root_;
    bool reportedNoRoot_ = false; // "log path not found" logged until a root is noted again
};

} // namespace vorn::backoffice
