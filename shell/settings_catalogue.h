#pragma once
// The key catalogue behind Settings: one row per INI key with its section, name, check, built-in
// default and info-row label, bound to the member it fills; one table per settings group and
// reading pass, in the order in which the pass reads the rows (every row of a table, see
// RowReader). Settings() applies the defaults from these tables.
// Private to the settings readers.

#include "shell/settings.h"

#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace vorn::shell::settings_detail {

// Name pattern of a DU scratch file (no key: fixed).
inline constexpr const char* kDuTempName =
    "temp_VornSERVER_DU_[yyyymmddhhmmss]_[prenotazione].[prenotazione]";
// The caption that start-up gives the manual-job button whenever it switches the mode.
inline constexpr const char* kNotInContext = "** NON ATTIVO IN QUESTO CONTESTO **";

enum class Rule : unsigned char {
    Text,           // a non-empty value replaces the default
    Folder,         // text, then a final "\" when missing (default included)
    Number,         // a numeric value other than 0, rounded to a whole number
    Numeric,        // a non-empty value that reads as a number, rounded to a whole number
    Positive,       // (single) a numeric value greater than 0
    NonZero,        // (single) a numeric value other than 0
    Digits,         // exactly `width` decimal digits ("hhmm" times, "mm", the send-day pattern)
    TimerMs,        // a numeric value from 2,500 to 60,000, otherwise 10,000
    TimerMin,       // the numeric value when it is 2, 5 or 10, otherwise 0
    Recipients,     // Numeric; 0 gives 1, and the count stays within the 5 recipients
    OnUnless0,      // switch: off only for "0"
    OnWhen1,        // switch: on only for "1"
    OnUnlessEmpty0, // switch: off for an empty value and for "0"
    OnWhenNonZero,  // switch: on when the numeric value is not 0
    UrlNoSlash,     // text, one trailing "/" removed
    TlsMode,        // "none", "try" or "required" in any letter case, kept in lower case
    ValueOf,        // the numeric value as read (0 when none), rounded; nothing to keep
    NumericVal,     // (single) a value that passes the numeric test, read as Val reads it
    Port,           // a whole number from 1 to 65,535
};

template <class Owner>
using Field = std::variant<std::string Owner::*, int Owner::*, float Owner::*, bool Owner::*,
                           Secret Owner::*, std::vector<std::string> Owner::*>;

template <class Owner> struct Key {
    const char* section;
    const char* key;
    Rule rule;
    // Built-in default as text ("1"/"0" for switches). nullptr: the reader sets the default
    // itself just before the key is read (a default that is another setting's value).
    const char* def;
    // Info-row name in lvwINFO, nullptr for none. A Secret's row shows the mask.
    const char* info;
    Field<Owner> field;
    int index = 0; // element of a vector field (numbered keys)
    int width = 0; // Rule::Digits
};

// What reading a key needs from outside: the INI value, the info-row writer, and where a value
// its rule refuses is named (with the default that stays; null: nowhere).
struct KeyIo {
    std::function<std::string(const std::string& section, const std::string& key)> read;
    std::function<void(const std::string& name, const std::string& value)> info;
    std::function<void(const char* section, const char* key, const std::string& value,
                       const std::string& def)>
        refused;
};

// The checks: true with the accepted value in `out`, false when the default stays.
bool checkText(Rule rule, int width, const std::string& value, std::string& out);
bool checkInt(Rule rule, const std::string& value, int& out);
bool checkFloat(Rule rule, const std::string& value, float& out);
bool checkSwitch(Rule rule, const std::string& value, bool& out);
// A default as text turned into the field's type.
int defaultInt(const char* def);
// Twice the value, at most the largest int: the default total size of an archive's entries.
int twiceOf(int mib);
float defaultFloat(const char* def);

template <class Owner> std::string& textOf(const Key<Owner>& k, Owner& o) {
    if (auto p = std::get_if<std::string Owner::*>(&k.field))
        return o.*(*p);
    auto v = std::get_if<std::vector<std::string> Owner::*>(&k.field);
    return (o.*(*v)).at(static_cast<std::size_t>(k.index));
}

template <class Owner> void applyDefault(const Key<Owner>& k, Owner& o) {
    if (!k.def)
        return;
    std::visit(
        [&](auto member) {
            using M = std::remove_reference_t<decltype(o.*member)>;
            if constexpr (std::is_same_v<M, std::string> ||
                          std::is_same_v<M, std::vector<std::string>>) {
                textOf(k, o) = k.def;
            } else if constexpr (std::is_same_v<M, int>) {
                o.*member = defaultInt(k.def);
            } else if constexpr (std::is_same_v<M, float>) {
                o.*member = defaultFloat(k.def);
            } else if constexpr (std::is_same_v<M, bool>) {
                o.*member = std::string(k.def) == "1";
            } else {
                o.*member = Secret(k.def);
            }
        },
        k.field);
    if (k.rule == Rule::Folder) {
        std::string accepted;
        checkText(Rule::Folder, 0, textOf(k, o), accepted);
        textOf(k, o) = accepted;
    }
}

template <class Owner> std::string infoValue(const Key<Owner>& k, Owner& o) {
    return std::visit(
        [&](auto member) -> std::string {
            using M = std::remove_reference_t<decltype(o.*member)>;
            if constexpr (std::is_same_v<M, std::string> ||
                          std::is_same_v<M, std::vector<std::string>>)
                return textOf(k, o);
            else if constexpr (std::is_same_v<M, int>)
                return std::to_string(o.*member);
            else if constexpr (std::is_same_v<M, float>)
                return std::to_string(o.*member);
            else if constexpr (std::is_same_v<M, bool>)
                return (o.*member) ? "True" : "False";
            else
                return Secret::masked();
        },
        k.field);
}

// A number as the refusal line shows it: no trailing zeros of a fraction.
std::string numberText(double v);

template <class Owner> void readKey(const Key<Owner>& k, Owner& o, const KeyIo& io) {
    applyDefault(k, o);
    const std::string value = io.read(k.section, k.key);
    // An empty value is a key not given (the profile functions make no difference): the
    // default stays without a word. Any other value the rule refuses is named.
    std::string def;
    const bool accepted = std::visit(
        [&](auto member) {
            using M = std::remove_reference_t<decltype(o.*member)>;
            if constexpr (std::is_same_v<M, std::string> ||
                          std::is_same_v<M, std::vector<std::string>>) {
                std::string v;
                def = textOf(k, o);
                if (!checkText(k.rule, k.width, value, v))
                    return false;
                textOf(k, o) = v;
            } else if constexpr (std::is_same_v<M, int>) {
                int v = 0;
                def = std::to_string(o.*member);
                if (!checkInt(k.rule, value, v))
                    return false;
                o.*member = v;
            } else if constexpr (std::is_same_v<M, float>) {
                float v = 0;
                def = numberText(o.*member);
                if (!checkFloat(k.rule, value, v))
                    return false;
                o.*member = v;
            } else if constexpr (std::is_same_v<M, bool>) {
                bool v = false;
                if (!checkSwitch(k.rule, value, v))
                    return false;
                o.*member = v;
            } else {
                if (value.empty())
                    return false;
                o.*member = Secret(value);
            }
            return true;
        },
        k.field);
    if (!accepted && !value.empty() && io.refused)
        io.refused(k.section, k.key, value, def);
    if (k.info && io.info)
        io.info(k.info, infoValue(k, o));
}

template <class Owner> void applyDefaults(std::span<const Key<Owner>> keys, Owner& o) {
    for (const auto& k : keys)
        applyDefault(k, o);
}

// A pass over one table: every row is read once, in table order. The reader walks it with
// through() and before() where it acts between rows (a switch set, a default that is another
// setting's value) and ends with rest(), so that a row added anywhere in the table is read.
template <class Owner> class RowReader {
public:
    RowReader(std::span<const Key<Owner>> keys, Owner& o, const KeyIo& io)
        : keys_(keys), o_(o), io_(io) {}
    RowReader(const RowReader&) = delete;
    RowReader& operator=(const RowReader&) = delete;

    // The rows not read yet, up to and including the row of `key`.
    void through(const char* key) { readTo(find(key) + 1); }
    // The rows not read yet before the row of `key`.
    void before(const char* key) { readTo(find(key)); }
    // Every row not read yet.
    void rest() { readTo(keys_.size()); }

private:
    // The next row of that name; a name that is not ahead is the reader's fault.
    std::size_t find(const char* key) const {
        for (std::size_t i = next_; i < keys_.size(); ++i)
            if (std::string_view(keys_[i].key) == key)
                return i;
        throw std::logic_error(std::string("settings catalogue: no row ") + key + " ahead");
    }
    void readTo(std::size_t end) {
        for (; next_ < end; ++next_)
            readKey(keys_[next_], o_, io_);
    }

    std::span<const Key<Owner>> keys_;
    Owner& o_;
    const KeyIo& io_;
    std::size_t next_ = 0;
};

// Every row of the table, in order.
template <class Owner> void readRows(std::span<const Key<Owner>> keys, Owner& o, const KeyIo& io) {
    RowReader<Owner>(keys, o, io).rest();
}

// The catalogue, one table per group.
extern const std::span<const Key<GeneralSettings>> kGeneral;
extern const std::span<const Key<ScheduleSettings>> kOrari;
extern const std::span<const Key<MailSettings>> kNotifiche;
extern const std::span<const Key<SftpSettings>> kSftp;
extern const std::span<const Key<MultiSendSettings>> kMulti;
extern const std::span<const Key<CounterSettings>> kCounters;
extern const std::span<const Key<PrintSettings>> kPrint;
extern const std::span<const Key<PrintSettings>> kPrintLayout;
extern const std::span<const Key<PostcardLayout>> kCartSmart;
extern const std::span<const Key<PostcardLayout>> kCartMarket;
extern const std::span<const Key<MySqlSettings>> kMySql;
extern const std::span<const Key<DuSettings>> kDu;
extern const std::span<const Key<DuContract>> kDuQE;
extern const std::span<const Key<DuContract>> kDuVM;
extern const std::span<const Key<BackupSettings>> kBackup;
extern const std::span<const Key<Industria40Settings>> kI40;
extern const std::span<const Key<Industria40Settings>> kI40Shares;
extern const std::span<const Key<ReportSettings>> kReport;
extern const std::span<const Key<IpTestSettings>> kIpTest;
extern const std::span<const Key<ToolSettings>> kTools;
extern const std::span<const Key<PeerLimitSettings>> kLimits;

} // namespace vorn::shell::settings_detail
