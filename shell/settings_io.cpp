/*
 * Binds the key readers to the running server: reads go to iniREAD, refusals to the log and report
 * rows to lvwINFO. The returned KeyIo holds references to svc and its window's table, so both must
 * outlive it.
 */
#include "shell/settings_io.h"

#include "shell/info_report.h"
#include "shell/services.h"

#include "platform/outside_text.h"

namespace vorn::shell::settings_detail {

KeyIo keyIo(shell::Services& svc, bool replaceRows) {
    KeyIo io;
    io.read = [&svc](const std::string& section, const std::string& key) {
        return svc.iniREAD(section, key);
    };
    io.refused = [&svc](const char* section, const char* key, const std::string& value,
                        const std::string& def) {
        // Control bytes are escaped so that a value from the INI file cannot break up the log
        // line; an empty default appears as (vuoto).
        svc.logWRITE("ATTENZIONE", " impostazione rifiutata: ",
                     "[" + std::string(section) + "] " + key + "=" +
                         platform::escapeControlBytes(value) + ", resta il valore predefinito " +
                         (def.empty() ? "(vuoto)" : platform::escapeControlBytes(def)));
    };
    platform::ListTable& report = svc.window().lvwINFO;
    if (replaceRows)
        io.info = [&report](const std::string& name, const std::string& value) {
            setINFO(report, name, value);
        };
    else
        io.info = [&report](const std::string& name, const std::string& value) {
            addINFO(report, name, value);
        };
    return io;
}

void mountRequired(shell::Services& svc, const std::string& drive, const std::string& share) {
    // Throwing here leaves initINI at once, so checkIntakeFolder runs only after all three shares
    // are mapped.
    if (!svc.drives().mountTEST(std::string_view(drive), share, "", "", true))
        throw StartupAbort(StartupAbort::Reason::ShareUnreachable, drive, share);
}

} // namespace vorn::shell::settings_detail
