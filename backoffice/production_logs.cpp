/*
 * Collects the TAC machine's CSV logs on the production-log share. i40logINIT has to run first,
 * since it sets root_ and backupTAC returns early while that is empty. For each listed file
 * backupTAC compares sizes, moves a longer copy aside under the name keptName builds, and then
 * copies the source across.
 */
#include "backoffice/production_logs.h"

#include "platform/vb_format.h"
#include "shell/file_utils.h"

namespace vorn::backoffice {

void ProductionLogs::i40logINIT() {
    // Cleared first, so that a failed mapping leaves no root from an earlier call.
    root_.clear();
    const shell::Industria40Settings& s = settings_.i40;
    if (!svc_.drives().mountTEST(s.i40UNIT, s.i40PATH, "", "", true))
        return;
    if (shell::isTrue(svc_.folderEXISTS(s.i40ROOT)))
        root_ = s.i40ROOT;
}

std::string ProductionLogs::keptName(const std::string& name, const platform::DateTime& now) {
    const std::string stamp = "_" + vb::Format(now, "yyyymmdd_hhmmss");
    const auto dot = name.rfind('.');
    // A leading dot starts no extension: ".csv" gets the stamp at its end.
    if (dot == std::string::npos || dot == 0)
        return name + stamp;
    return name.substr(0, dot) + stamp + name.substr(dot);
}

void ProductionLogs::backupTAC() {
    const shell::Industria40Settings& s = settings_.i40;
    // Without the production-log root there is nowhere to collect to: said once, not every
    // time the scheduler comes back.
    if (root_.empty()) {
        if (!reportedNoRoot_)
            svc_.logWRITE("    backupTAC", ": ", "log path not found");
        reportedNoRoot_ = true;
        return;
    }
    reportedNoRoot_ = false;
    std::string source = s.tac;
    if (source.empty() || (source.back() != '\\' && source.back() != '/'))
        source += '\\';
    const std::string folder = root_ + s.tacIDIR;
    platform::FileLayer& files = svc_.files();
    for (const platform::FileInfo& f :
         files.list(source, "*.csv", platform::FileLayer::Kind::Files)) {
        const std::string from = source + f.name;
        const std::string to = folder + f.name;
        const auto target = files.size(to);
        if (target && *target == f.size)
            continue;
        // With a copy of 900 bytes and a source of 200 the copy is renamed first. If that fails
        // the file is skipped, so the longer copy stays in place.
        if (target && *target > f.size) {
            const std::string kept = folder + keptName(f.name, svc_.clock().now());
            if (!files.rename(to, kept)) {
                svc_.logWRITE("    backupTAC", ": ", "impossibile conservare [" + to + "]");
                continue;
            }
        }
        svc_.fileUtils().shFileCOPY(from, to, false, false, true);
    }
}

} // namespace vorn::backoffice
