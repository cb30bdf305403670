/*
 * Ties each setting that a print product carries to the job tariffs that need it, and finds the
 * ones left blank. A check walks the static table, drops the rows whose tariff list lacks the one
 * asked for, and reads the live value from the given settings through the row's accessor. What
 * comes out are pointers to table rows, which the logging step turns into one warning line each.
 * Nothing is cached between checks, so a corrected setting counts at the next call.
 */
#include "shell/needed_settings.h"

#include "platform/vb_text.h"

namespace vorn::shell {

const std::vector<NeededSetting>& neededSettings() {
    // Built on the first call and kept until the program ends, which is what lets
    // emptyNeededSettings hand out pointers to its rows. The accessors spell out their reference
    // return type because a lambda would otherwise return a copy and not convert to the `value`
    // pointer.
    static const std::vector<NeededSetting> table{
        {"ModuloEtichette", "etiJOmittSAP", "contratto delle etichette JOLB e delle cartoline A/R",
         "JK|JA", [](const Settings& s) -> const std::string& { return s.print.etiJOmittSAP; }},
        {"ModuloEtichette", "etiXMmittSAP", "contratto delle etichette HALVORNE", "XM|SR",
         [](const Settings& s) -> const std::string& { return s.print.etiXMmittSAP; }},
        {"ModuloEtichette", "etiQAmittSAP", "contratto delle cartoline A/R QEMAR", "QA",
         [](const Settings& s) -> const std::string& { return s.print.etiQAmittSAP; }},
        {"ModuloEtichette", "etiVMmittSAP", "contratto delle etichette e cartoline VELDRA MERSO",
         "V1|V2|M1|M2",
         [](const Settings& s) -> const std::string& { return s.print.etiVMmittSAP; }},
        {"DU_QE", "duAuthCODE", "codice di autorizzazione dei frontespizi NORVESTA", "RS|AR",
         [](const Settings& s) -> const std::string& { return s.duQE.duAuthCODE; }},
        {"DU_VM", "duAuthCODE", "codice di autorizzazione dei frontespizi VELDRA MERSO",
         "V1|V2|M1|M2", [](const Settings& s) -> const std::string& { return s.duVM.duAuthCODE; }},
    };
    return table;
}

std::vector<const NeededSetting*> emptyNeededSettings(const Settings& settings,
                                                      std::string_view tariff) {
    std::vector<const NeededSetting*> out;
    for (const NeededSetting& n : neededSettings()) {
        if (!tariff.empty()) {
            bool needed = false;
            // Compares whole codes, case included: in "V1|V2|M1|M2" the tariff "M1" matches and
            // "M" does not, where a substring search would accept both.
            for (const std::string& t : vb::Split(n.jobs, "|"))
                needed = needed || t == tariff;
            if (!needed)
                continue;
        }
        if (vb::Trim(n.value(settings)).empty())
            out.push_back(&n);
    }
    return out;
}

std::string emptySettingText(const NeededSetting& s) {
    return std::string("impostazione vuota: [") + s.section + "] " + s.key + " (" + s.use + ")";
}

size_t logEmptyNeededSettings(Services& services, const Settings& settings, std::string_view tariff,
                              const std::string& prefix) {
    const std::vector<const NeededSetting*> empty = emptyNeededSettings(settings, tariff);
    for (const NeededSetting* n : empty)
        services.logWRITE("ATTENZIONE", shell::kStars, prefix + emptySettingText(*n));
    return empty.size();
}

} // namespace vorn::shell
