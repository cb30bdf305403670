#include "backoffice/basins.h"

#include "platform/codec.h"
#include "platform/db/sqlite_db.h"
#include "platform/vb_format.h"
#include "platform/vb_text.h"
#include "shell/services.h"

namespace vorn::backoffice {

namespace {

// The columns of a row of lvwBACINI after its key, in table order.
constexpr const char* kColumns[] = {
    "bacino", "centro_riferimento", "provincia", "sigla", "tariffa", "da_CAP",
    "a_CAP",  "tariffa_EU",         "da_PROV",   "a_PROV"};

// Rows of one basin follow the number of their first CAP when the column holds numbers
// (INTEGER in the shipped schema), and texts compare without regard to letter case, as the
// Access table this file replaces was sorted. The row number keeps equal rows in file order.
constexpr const char* kQuery =
    "SELECT bacino, centro_riferimento, provincia, sigla, tariffa, da_CAP, a_CAP, tariffa_EU, "
    "da_PROV, a_PROV FROM bacini ORDER BY bacino COLLATE NOCASE ASC, "
    "da_CAP COLLATE NOCASE ASC, rowid ASC";

// The whole number that the leading digits of a text make (blanks before them skipped).
double leadingDigits(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    double value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = value * 10 + (text[i] - '0');
    return value;
}

bool holds(double cap, double from, double to) {
    return (cap == from && to == 0) || (from == 0 && cap == to) || (from <= cap && cap <= to);
}

} // namespace

void BasinTable::baciniLEGGI(const shell::Settings& settings) {
    baciniLEGGI(services_.peRC() + settings.general.ptBACINI);
}

void BasinTable::baciniLEGGI(const std::string& file) {
    platform::ListTable& table = services_.window().lvwBACINI;
    platform::Dialogs& dialogs = services_.dialogs();
    platform::BusyCursor busy(dialogs);
    table.clear();
    rows_.clear();
    if (!services_.files().isFile(file)) {
        dialogs.msgBox("Il file con i dati dei bacini non esiste!", platform::Buttons::OK,
                       platform::Icon::Critical, "Impossibile postalizzare!");
        return;
    }
    try {
        const auto native = services_.files().native(file);
        platform::db::SqliteDatabase database(native.value(), platform::db::SqliteOpen::ReadOnly);
        const platform::db::DbResult result = database.query(kQuery);
        int number = 0;
        for (const platform::db::DbRow& r : result.rows) {
            std::vector<std::string> cells;
            cells.reserve(std::size(kColumns) + 1);
            cells.push_back(vb::Format(++number, "0000"));
            for (size_t i = 0; i < std::size(kColumns); ++i)
                cells.push_back(i < r.size() && r[i] ? vb::UCase(platform::utf8ToCp1252(*r[i]))
                                                     : std::string());
            table.add(std::move(cells));
        }
    } catch (const std::exception& e) {
        table.clear();
        services_.logWRITE("ATTENZIONE", shell::kStars, "baciniLEGGI [" + file + "]: " + e.what());
    }
    reindex();
}

void BasinTable::reindex() {
    rows_.clear();
    const platform::ListTable& table = services_.window().lvwBACINI;
    rows_.reserve(table.count());
    for (const platform::ListRow& row : table.rows()) {
        Range r;
        r.a = vb::Val(row.cell(6));
        r.b = vb::Val(row.cell(7));
        r.c = vb::Val(row.cell(9));
        r.d = vb::Val(row.cell(10));
        r.first = row.cell(5) + "|" + row.text();
        r.second = row.cell(8) + "|" + row.text();
        rows_.push_back(std::move(r));
    }
}

std::string BasinTable::baciniORDINA(std::string_view cap) const {
    if (!vb::IsNumeric(cap))
        services_.logWRITE("baciniORDINA [" + std::string(cap) + "]", ": ",
                           std::string("CAP non valido (ret[") + kDefaultBasinKey + "]");
    const double value = leadingDigits(cap);
    for (const Range& r : rows_) {
        if (holds(value, r.a, r.b))
            return r.first;
        if (holds(value, r.c, r.d))
            return r.second;
    }
    return kDefaultBasinKey;
}

} // namespace vorn::backoffice
