/*
 * Turns the bacini table into two matching forms: the rows shown in lvwBACINI and a vector of
 * numeric ranges with ready-made zone keys. baciniLEGGI reads and sorts the file, and load fills
 * both forms from the same rows. baciniORDINA scans the vector alone, so a lookup before any
 * loading answers with the default key. The sort order matters twice: it sets each row's number
 * and decides which of two overlapping ranges wins.
 */
#include "backoffice/basins.h"

#include "platform/codec.h"
#include "platform/db/sqlite_db.h"
#include "platform/vb_format.h"
#include "platform/vb_text.h"
#include "shell/services.h"

namespace vorn::backoffice {

namespace {

// Rows of one basin follow the number of their first CAP when the column holds numbers
// (INTEGER in the shipped schema), and texts compare without regard to letter case, as the
// Access table this file replaces was sorted. The row number keeps equal rows in file order.
constexpr const char* kQuery =
    "SELECT bacino, centro_riferimento, provincia, sigla, tariffa, da_CAP, a_CAP, tariffa_EU, "
    "da_PROV, a_PROV FROM bacini ORDER BY bacino COLLATE NOCASE ASC, "
    "da_CAP COLLATE NOCASE ASC, rowid ASC";

// The whole number that the leading digits of a text make (blanks before them skipped).
double leadingDigits(std::string_view text) {
    // Stops at the first character that is not a digit: "20121 MI" gives 20121, "MI 20121" gives
    // 0.
    size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    double value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = value * 10 + (text[i] - '0');
    return value;
}

// An upper bound of 0 makes the range a single CAP: from 20121 to 0 holds 20121 alone, where the
// plain range test would fail.
bool holds(double cap, double from, double to) {
    return (cap == from && to == 0) || (from == 0 && cap == to) || (from <= cap && cap <= to);
}

} // namespace

void BasinTable::baciniLEGGI(const shell::Settings& settings) {
    baciniLEGGI(services_.peRC() + settings.general.ptBACINI);
}

void BasinTable::baciniLEGGI(const std::string& file) {
    platform::Dialogs& dialogs = services_.dialogs();
    platform::BusyCursor busy(dialogs);
    std::vector<BasinRow> rows;
    if (!services_.files().isFile(file)) {
        // Loading no rows clears what an earlier file left in the list and in the ranges.
        load(rows);
        dialogs.msgBox("Il file con i dati dei bacini non esiste!", platform::Buttons::OK,
                       platform::Icon::Critical, "Impossibile postalizzare!");
        return;
    }
    try {
        const auto native = services_.files().native(file);
        platform::db::SqliteDatabase database(native.value(), platform::db::SqliteOpen::ReadOnly);
        const platform::db::DbResult result = database.query(kQuery);
        for (const platform::db::DbRow& r : result.rows) {
            auto text = [&r](size_t i) {
                return i < r.size() && r[i] ? vb::UCase(platform::utf8ToCp1252(*r[i]))
                                            : std::string();
            };
            // The number is taken before the row is added, so the first row gets "0001".
            rows.push_back({vb::Format(static_cast<int64_t>(rows.size() + 1), "0000"), text(0),
                            text(1), text(2), text(3), text(4), text(5), text(6), text(7), text(8),
                            text(9)});
        }
    } catch (const std::exception& e) {
        // A failure midway drops the rows already read: the table is whole or empty.
        rows.clear();
        services_.logWRITE("ATTENZIONE", shell::kStars, "baciniLEGGI [" + file + "]: " + e.what());
    }
    load(rows);
}

void BasinTable::load(const std::vector<BasinRow>& rows) {
    platform::ListTable& table = services_.window().lvwBACINI;
    table.clear();
    rows_.clear();
    rows_.reserve(rows.size());
    for (const BasinRow& b : rows) {
        table.add({b.key, b.bacino, b.centroRiferimento, b.provincia, b.sigla, b.tariffa, b.daCap,
                   b.aCap, b.tariffaEu, b.daProv, b.aProv});
        // The keys are joined here so that a lookup only has to return one: tariffa "MI" in row 12
        // gives "MI|0012".
        rows_.push_back({vb::Val(b.daCap), vb::Val(b.aCap), vb::Val(b.daProv), vb::Val(b.aProv),
                         b.tariffa + "|" + b.key, b.tariffaEu + "|" + b.key});
    }
}

std::string BasinTable::baciniORDINA(std::string_view cap) const {
    if (!vb::IsNumeric(cap))
        services_.logWRITE("baciniORDINA [" + std::string(cap) + "]", ": ",
                           std::string("CAP non valido (ret[") + kDefaultBasinKey + "]");
    const double value = leadingDigits(cap);
    // The first match ends the search; within a row the CAP range is tried before the PROV range.
    for (const Range& r : rows_) {
        if (holds(value, r.a, r.b))
            return r.first;
        if (holds(value, r.c, r.d))
            return r.second;
    }
    return kDefaultBasinKey;
}

} // namespace vorn::backoffice
