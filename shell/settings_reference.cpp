/*
 * Builds the Markdown reference of the INI keys from the settings catalogue, without reading an
 * INI file. settingsReference walks the catalogue tables in turn, and add puts the default and
 * check of each key into words. meaningOf finds the explanation of a catalogue key by pattern,
 * while the rows of directKeys bring their own and follow at the end. settingsMarkdown then
 * escapes the cells and joins everything into one table.
 */
#include "shell/settings_reference.h"

#include "platform/codec.h"
#include "platform/vb_text.h"
#include "shell/settings_catalogue.h"

#include <set>

namespace vorn::shell::settings_detail {

namespace {

// Puts a Rule into words for the check column. Nothing ties this wording to the code that applies
// the rule, so a changed range or fallback must be changed here too. width counts for Digits
// alone: 5 gives "exactly 5 digits".
std::string checkText(Rule rule, int width) {
    switch (rule) {
    case Rule::Text:
        return "text: a non-empty value";
    case Rule::Folder:
        return "text; a closing \\ is added";
    case Rule::Number:
        return "number other than 0, rounded";
    case Rule::Numeric:
        return "number, rounded";
    case Rule::Positive:
        return "number above 0";
    case Rule::NonZero:
        return "number other than 0";
    case Rule::Digits:
        return "exactly " + std::to_string(width) + " digits";
    case Rule::TimerMs:
        return "2,500 to 60,000, else 10,000";
    case Rule::TimerMin:
        return "2, 5 or 10, else 0";
    case Rule::Recipients:
        return "number; 0 gives 1, at most 5";
    case Rule::OnUnless0:
        return "switch: off only for 0";
    case Rule::OnWhen1:
        return "switch: on only for 1";
    case Rule::OnUnlessEmpty0:
        return "switch: off when empty or 0";
    case Rule::OnWhenNonZero:
        return "switch: on for a number other than 0";
    case Rule::UrlNoSlash:
        return "text; one closing / removed";
    case Rule::TlsMode:
        return "none, try or required";
    case Rule::ValueOf:
        return "number as read";
    case Rule::NumericVal:
        return "number (a comma passes), read up to the comma";
    case Rule::Port:
        return "port number, 1 to 65,535";
    }
    // Reached only by a Rule value that has no case above, which leaves its check cell empty. As
    // the switch has no default label, a compiler can warn about a missing case.
    return "";
}

// Appends one entry for each key not yet in seen. The caller passes the same set for every table,
// so a key repeated in a later table is dropped as well, and the first table to name it decides
// the default and check shown.
template <class Owner>
void add(std::span<const Key<Owner>> table, std::vector<KeyReference>& out,
         std::set<std::string>& seen) {
    for (const Key<Owner>& k : table) {
        // Names are lower-cased because INI sections and keys match in any letter case. The bar
        // keeps the two parts distinct: without it, section "ab" with key "c" would collide with
        // section "a" and key "bc".
        if (!seen.insert(vb::LCase(std::string(k.section) + "|" + k.key)).second)
            continue; // a key read into two settings is one line of the file
        KeyReference r;
        r.section = k.section;
        r.key = k.key;
        // The member pointer's type decides, not the key's name: a setting is treated as secret
        // here only if its field is declared as Secret in the owner.
        r.secret = std::holds_alternative<Secret Owner::*>(k.field);
        const bool isSwitch = std::holds_alternative<bool Owner::*>(k.field);
        // The order of these tests matters. A secret is settled first, so a def in its table row
        // never reaches the page, and null is ruled out before def is dereferenced or made into a
        // string. Null means that the value comes from another setting, while "" is a real, empty
        // default. For a switch, "1" gives on and other text off; for a number, "7" is shown in
        // backquotes.
        if (r.secret)
            r.def = "none";
        else if (!k.def)
            r.def = "from another setting";
        else if (isSwitch)
            r.def = std::string(k.def) == "1" ? "on" : "off";
        else if (!*k.def)
            r.def = "empty";
        else
            r.def = std::string("`") + k.def + "`";
        r.check = r.secret ? "text, never shown or logged" : checkText(k.rule, k.width);
        r.meaning = meaningOf(r.section, r.key);
        out.push_back(std::move(r));
    }
}

// Makes a value fit for a table cell, where a bare | would start a new column. Scanning byte by
// byte after the conversion works because the bytes of a multi-byte UTF-8 character are all 0x80
// or above and so never equal |.
std::string cell(std::string_view cp1252) {
    std::string out;
    for (const char c : platform::cp1252ToUtf8(cp1252)) {
        if (c == '|')
            out += "\\|";
        else
            out += c;
    }
    return out;
}

} // namespace

// The pattern must cover the whole text, in any letter case, and * stands for any run of
// characters, even none. "Cli*" matches "cli007" and "Cli", but not "MyCli1".
bool keyPatternMatches(std::string_view pattern, std::string_view text) {
    // Iterative glob with one backtrack point: enough for "*" alone.
    size_t p = 0, t = 0, star = std::string_view::npos, mark = 0;
    auto same = [](char a, char b) {
        return vb::LCase(std::string(1, a)) == vb::LCase(std::string(1, b));
    };
    while (t < text.size()) {
        // Tested before the literal comparison, so that a * in the pattern acts as a wildcard even
        // where the text holds a * too. It starts by matching nothing; mark remembers where its
        // run begins.
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = t;
        } else if (p < pattern.size() && same(pattern[p], text[t])) {
            ++p;
            ++t;
        } else if (star != std::string_view::npos) {
            // On a mismatch the latest * takes one more character and matching resumes just after
            // it. With "a*bc" and "abbc", the * first takes nothing, c then fails against the
            // second b, the * takes the first b, and "bc" fits the rest.
            p = star + 1;
            t = ++mark;
        } else {
            return false;
        }
    }
    // The text is used up, so only stars, which can match nothing, may remain. Any other leftover
    // fails: "timerMIN" does not match "timer".
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

// The first matching entry wins, so in keyMeanings() a narrow pattern must stand before a broader
// one that also covers the key. Without a match the meaning is empty.
std::string meaningOf(std::string_view section, std::string_view key) {
    for (const KeyMeaning& m : keyMeanings())
        if (keyPatternMatches(m.section, section) && keyPatternMatches(m.key, key))
            return m.meaning;
    return "";
}

// The order of the calls is the order of the rows on the page, and it also settles which table
// wins for a repeated key.
std::vector<KeyReference> settingsReference() {
    std::vector<KeyReference> out;
    std::set<std::string> seen;
    add(kGeneral, out, seen);
    add(kOrari, out, seen);
    add(kNotifiche, out, seen);
    add(kSftp, out, seen);
    add(kMulti, out, seen);
    add(kCounters, out, seen);
    add(kPrint, out, seen);
    add(kPrintLayout, out, seen);
    add(kMySql, out, seen);
    add(kDu, out, seen);
    add(kDuQE, out, seen);
    add(kDuVM, out, seen);
    add(kBackup, out, seen);
    add(kI40, out, seen);
    add(kI40Shares, out, seen);
    add(kReport, out, seen);
    add(kIpTest, out, seen);
    add(kTools, out, seen);
    add(kLimits, out, seen);
    add(kCartSmart, out, seen);
    add(kCartMarket, out, seen);
    // These rows bypass seen, so a key given both here and in a catalogue table would be listed
    // twice.
    for (const KeyReference& r : directKeys())
        out.push_back(r);
    return out;
}

// Describes keys that are read outside the catalogue tables, as fillList does with Cli000 to
// Cli256. The texts are kept by hand and must follow the code named in readBy. One row can stand
// for a whole family, here 257 keys, with pattern as its wildcard form.
const std::vector<KeyReference>& directKeys() {
    // Seven of the eight parameters are plain strings, so the compiler cannot notice two swapped
    // ones. def must bring its own backquotes, which add supplies for catalogue keys.
    const auto row = [](const char* section, const char* key, const char* pattern, const char* def,
                        const char* check, bool secret, const char* meaning, const char* readBy) {
        KeyReference r;
        r.section = section;
        r.key = key;
        r.pattern = pattern;
        r.def = def;
        r.check = check;
        r.secret = secret;
        r.meaning = meaning;
        r.readBy = readBy;
        return r;
    };
    constexpr const char* kAny = "text: a non-empty value";
    // Built once, on the first call, and kept until the program ends, so the returned reference
    // stays valid.
    static const std::vector<KeyReference> rows = {
        row("Liste", "Cli000 .. Cli256", "Cli*", "the built-in list", kAny, false,
            "rows \"CC|name\" of the customer code list (lisCLI), kept in text order; with "
            "none set, the built-in list",
            "shell/settings_print.cpp"),
        row("Liste", "Tar000 .. Tar256", "Tar*", "the built-in list", kAny, false,
            "rows \"TT|name\" of the product code list (lisTAR), kept in text order; with none "
            "set, the built-in list",
            "shell/settings_print.cpp"),
        row("Impostazioni", "cryptSALT", "cryptSALT", "`Vorn.ZIRA.salt16`", "exactly 16 characters",
            false, "salt of the text-encryption helpers", "shell/utility_extra.cpp"),
        row("ProgressivoSM", "XalVudo", "XalVudo", "`0`", "whole number 0 to 32,767", false,
            "last GU number used for XALVUDO (status panel 12 shows \"S\" + it as 0000)",
            "jobs/code_pools_db.cpp"),
        row("Cartoline", "codice_SMART, codice_NORV, codice_QEMAR, codice_VELM, codice_JOLB",
            "codice_*", "`00000`", kAny, false,
            "postcard approval code in the DataMatrix of each customer's return-receipt "
            "postcards (SMART: the bureau's own card; JOLB: its MARKET A/R job)",
            "jobs/job_rules.cpp"),
        row("Cartoline", "contratto_NORV", "contratto_NORV", "`00000000`", kAny, false,
            "the insurer's account number at the postal operator on its postcards",
            "jobs/job_rules.cpp"),
        row("ContrattiPartner", "contratto_Z1 .. contratto_Z5, contratto_Z7 .. contratto_ZB",
            "contratto_Z*", "`00000000`", kAny, false,
            "each partner customer's account number, printed on its box labels",
            "jobs/job_rules.cpp"),
        row("Omologazioni", "<list>_008, <list>_009 (lvwRS_008 ...)", "lvw*_00*", "`000000000`",
            kAny, false,
            "approval code of each job list's batches 008 and 009 (the lists of the job "
            "catalogue that carry one)",
            "jobs/catalogue.cpp"),
        row("DU_QE", "duCONTRATTO, duCONTRATTOsub", "duCONTRATTO*", "`00000000`, `00000000-000`",
            kAny, false, "contract number and sub-contract in the header of the QEMAR DU list",
            "jobs/du_lists.cpp"),
        row("DU_QE", "duUTENTE, duPRODOTTO, duOMOLOGA", "du*", "`VORN_DU`, `233`, `000000000`",
            kAny, false,
            "portal user, product code and approval code in the header of the QEMAR DU list",
            "jobs/du_lists.cpp"),
        row("DU_VM", "duCONTRATTO, duCONTRATTOsub", "duCONTRATTO*", "`00000000`, `00000000-000`",
            kAny, false, "contract number and sub-contract in the header of the VELDRA DU list",
            "jobs/du_lists.cpp"),
        row("DU_VM", "duUTENTE, duPRODOTTO, duOMOLOGA", "du*", "`VORN_DU`, `225`, `000000000`",
            kAny, false,
            "portal user, product code and approval code in the header of the VELDRA DU list",
            "jobs/du_lists.cpp"),
        row("Commessa", "url", "url", "`http://gestionale.vorn.invalid:3001/`", kAny, false,
            "address of the orders interface until the first job (\"/\" ensured, \"query\" "
            "appended)",
            "backoffice/orders_client.cpp"),
        row("Commessa", "urlREAL", "urlREAL", "`http://gestionale.vorn.invalid:3001/`", kAny, false,
            "address of the orders interface that every job uses", "backoffice/orders_client.cpp"),
        row("Commessa", "urlTEST", "urlTEST", "`http://gestionale.vorn.invalid:5001/`", kAny, false,
            "address of the orders interface's test instance (reported only)",
            "backoffice/orders_client.cpp"),
        row("Commessa", "jsessionID", "jsessionID", "none", "text, never shown or logged", true,
            "value sent as \"Cookie: JSESSIONID=\" + value with every orders-interface request",
            "backoffice/orders_client.cpp"),
        row("Industria40", "kyoGUIDAtest", "kyoGUIDAtest",
            "scratch folder + `i40_Kyocera_LOG_GUIDA.txt`", kAny, false,
            "legend file of the print-server log in the local test mode",
            "backoffice/print_server_log.cpp"),
    };
    return rows;
}

std::string settingsMarkdown() {
    std::string md =
        "# Settings reference\n\n"
        "Every key that the server reads from its INI file (`VornSERVER_ZIRA.ini` in the program "
        "folder), in reading order. The file is Windows-1252 text; section and key names match in "
        "any letter case; a missing key, or a value its check refuses, keeps the default. "
        "Secret keys have no built-in value and never appear in the configuration report, the "
        "log or a box.\n\n"
        "This page is written by the build from the settings catalogue "
        "(`build/docs/settings.md`; `cmake --build build --target settings_doc_update` copies it "
        "here).\n\n"
        "| section | key | default | check | secret | meaning |\n"
        "|---|---|---|---|---|---|\n";
    // The six cells must keep the order of the header above. pattern and readBy are not printed.
    for (const KeyReference& r : settingsReference())
        md += "| [" + cell(r.section) + "] | `" + cell(r.key) + "` | " + cell(r.def) + " | " +
              cell(r.check) + " | " + (r.secret ? "yes" : "") + " | " + cell(r.meaning) + " |\n";
    return md;
}

} // namespace vorn::shell::settings_detail
