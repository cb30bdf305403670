// The destination-basin table: the bureau's table of CAP ranges and the zones they belong to,
// loaded once at start-up from a SQLite file (table "bacini", the shipped schema is
// backoffice/schema/bacini.sql) into the hidden list lvwBACINI, and the lookup that gives
// every listed document its "CAP|BAC" key: the zone of the first row whose ranges hold the
// CAP, "|", the row's four-digit key; "EU|0164" when no row does.
#pragma once

#include "shell/settings.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::shell {
class Services;
}

namespace vorn::backoffice {

inline constexpr const char* kDefaultBasinKey = "EU|0164";

// One row of the basin file as lvwBACINI shows it: its running number "0000" (the key), then the
// columns of the file in upper case (a null as "").
struct BasinRow {
    std::string key;
    std::string bacino, centroRiferimento, provincia, sigla;
    std::string tariffa, daCap, aCap;     // the first range and its zone
    std::string tariffaEu, daProv, aProv; // the second range and its zone
};

class BasinTable {
public:
    explicit BasinTable(shell::Services& services) : services_(services) {}

    // Empties lvwBACINI and fills it from the basin file peRC + [BaciniDestinazione] ptBACINI,
    // rows ordered by bacino, then da_CAP: the running number "0000" as the row text, then
    // bacino, centro_riferimento, provincia, sigla, tariffa, da_CAP, a_CAP, tariffa_EU,
    // da_PROV, a_PROV in upper case (a null as ""). A missing file shows the box "Il file con
    // i dati dei bacini non esiste!" ("Impossibile postalizzare!") and leaves the table empty;
    // a file that cannot be read as a basin table logs one ATTENZIONE line and does the same.
    void baciniLEGGI(const shell::Settings& settings);
    // The same from a path text.
    void baciniLEGGI(const std::string& file);

    // The basin key of a CAP text. A CAP that is not numeric logs
    // "baciniORDINA [<cap>]: CAP non valido (ret[EU|0164]" and is looked up by the value of its
    // leading digits (0 when it has none).
    std::string baciniORDINA(std::string_view cap) const;

    // Looks CAPs up in `rows`, in their order, and shows them in lvwBACINI (baciniLEGGI does it
    // with the rows of the file).
    void load(const std::vector<BasinRow>& rows);

private:
    struct Range {
        double a = 0, b = 0, c = 0, d = 0; // da_CAP, a_CAP, da_PROV, a_PROV
        std::string first;                 // tariffa + "|" + key
        std::string second;                // tariffa_EU + "|" + key
    };

    shell::Services& services_;
    std::vector<Range> rows_;
};

} // namespace vorn::backoffice
