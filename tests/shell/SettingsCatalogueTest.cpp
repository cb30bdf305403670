// The key catalogue as a whole: the properties that a copied row or a mistyped default would
// break without any single reader test noticing.

#include "shell/settings_catalogue.h"
#include "shell/settings_reference.h"

#include "platform/vb_text.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace vorn;
using namespace vorn::shell::settings_detail;

namespace {

struct Seen {
    std::set<std::string> keys;  // "section|key", lower case
    std::set<std::string> infos; // report-row names of the tables
    int secrets = 0;
};

template <class Owner> void check(std::span<const Key<Owner>> table, Seen& seen) {
    for (const auto& k : table) {
        const std::string id = vb::LCase(std::string(k.section) + "|" + k.key);
        SCOPED_TRACE(id);
        // etiMODULO is read twice by design, into two settings with two defaults.
        if (id != "moduloetichette|etimodulo") {
            EXPECT_TRUE(seen.keys.insert(id).second) << "key listed twice";
        }
        if (k.info) {
            EXPECT_TRUE(seen.infos.insert(k.info).second) << "report row listed twice";
        }
        if (std::holds_alternative<shell::Secret Owner::*>(k.field)) {
            ++seen.secrets;
            // No secret has a value in the code, and only the SMTP password has a row (masked).
            ASSERT_NE(k.def, nullptr);
            EXPECT_STREQ(k.def, "");
            if (k.info) {
                EXPECT_STREQ(k.info, "senderPSWD");
            }
        }
        if (k.rule == Rule::Digits) {
            ASSERT_NE(k.def, nullptr);
            std::string accepted;
            EXPECT_TRUE(checkText(Rule::Digits, k.width, k.def, accepted))
                << "the default passes its own check";
        }
        // Only the left edges default to 0, a value their check would not take from the file.
        const bool leftEdge = std::string(k.key).ends_with("LEFT");
        if (k.def && (k.rule == Rule::Number || k.rule == Rule::NonZero) && !leftEdge) {
            EXPECT_NE(vb::Val(k.def), 0) << "a default its check would refuse";
        }
        if (k.def && k.rule == Rule::Positive && !leftEdge) {
            EXPECT_GT(vb::Val(k.def), 0) << "a default its check would refuse";
        }
        if (k.def && k.rule == Rule::Port) {
            int port = 0;
            EXPECT_TRUE(checkInt(Rule::Port, k.def, port)) << "a default its check would refuse";
        }
        if (k.def && k.rule == Rule::Folder) {
            EXPECT_NE(std::string(k.def), "");
        }
        if (std::holds_alternative<std::vector<std::string> Owner::*>(k.field)) {
            EXPECT_GT(k.index, 0) << "numbered keys count from 1";
        }
    }
}

} // namespace

TEST(SettingsCatalogue, KeysRowsSecretsAndDefaultsAreConsistent) {
    Seen seen;
    check(kGeneral, seen);
    check(kOrari, seen);
    check(kNotifiche, seen);
    check(kSftp, seen);
    check(kMulti, seen);
    check(kCounters, seen);
    check(kPrint, seen);
    check(kPrintLayout, seen);
    check(kMySql, seen);
    check(kDu, seen);
    check(kDuQE, seen);
    check(kDuVM, seen);
    check(kBackup, seen);
    check(kI40, seen);
    check(kI40Shares, seen);
    check(kReport, seen);
    check(kIpTest, seen);
    check(kTools, seen);
    check(kLimits, seen);
    // senderPSWD, mySQL5pw, mySQL8pw, duSftpPSWD and the database password of both contracts,
    // kyoPSW, kyoKEY, the three SFTP passwords, the reporting side's FTP password and the
    // test-mode code: all of them Secrets.
    EXPECT_EQ(seen.secrets, 14);
}

TEST(SettingsCatalogue, ChecksOfTheRules) {
    std::string t;
    EXPECT_FALSE(checkText(Rule::Text, 0, "", t));
    EXPECT_TRUE(checkText(Rule::Folder, 0, "a\\b  ", t));
    EXPECT_EQ(t, "a\\b\\");
    EXPECT_TRUE(checkText(Rule::UrlNoSlash, 0, "https://h//", t));
    EXPECT_EQ(t, "https://h/");
    int i = -1;
    // Outside the range the default (10,000) stays.
    EXPECT_FALSE(checkInt(Rule::TimerMs, "2499", i));
    EXPECT_FALSE(checkInt(Rule::TimerMs, "60000.4", i));
    EXPECT_TRUE(checkInt(Rule::TimerMs, "59999.6", i));
    EXPECT_EQ(i, 60000);
    EXPECT_FALSE(checkInt(Rule::Number, "-0", i));
    EXPECT_TRUE(checkInt(Rule::Number, "2.5", i));
    EXPECT_EQ(i, 2); // rounded half to even, as the VB runtime rounds
    EXPECT_TRUE(checkInt(Rule::Number, "3.5", i));
    EXPECT_EQ(i, 4);
    EXPECT_FALSE(checkInt(Rule::Numeric, "", i));
    EXPECT_FALSE(checkInt(Rule::Numeric, "12x", i));
    // A whole-number limit takes only a value above 0.
    for (const char* refused : {"0", "-5", "", "x", "0.2"})
        EXPECT_FALSE(checkInt(Rule::Positive, refused, i)) << refused;
    EXPECT_TRUE(checkInt(Rule::Positive, "7", i));
    EXPECT_EQ(i, 7);
    float f = 0;
    EXPECT_FALSE(checkFloat(Rule::Positive, "1e60", f));
    bool on = true;
    EXPECT_TRUE(checkSwitch(Rule::OnUnlessEmpty0, "", on));
    EXPECT_FALSE(on);
    EXPECT_TRUE(checkSwitch(Rule::OnWhenNonZero, "0.5", on));
    EXPECT_TRUE(on);
}

TEST(SettingsCatalogue, EveryKeyHasAMeaningInTheReference) {
    const auto rows = settingsReference();
    ASSERT_GT(rows.size(), 250u);
    for (const KeyReference& r : rows)
        EXPECT_FALSE(r.meaning.empty())
            << "[" << r.section << "] " << r.key << " has no meaning in settings_meanings.cpp";
    // Every meaning serves a key: a pattern that matches nothing is a stale line.
    for (const KeyMeaning& m : keyMeanings()) {
        bool used = false;
        for (const KeyReference& r : rows)
            used = used ||
                   (keyPatternMatches(m.section, r.section) && keyPatternMatches(m.key, r.key) &&
                    meaningOf(r.section, r.key) == m.meaning);
        EXPECT_TRUE(used) << m.section << "|" << m.key << " serves no key";
    }
    // A key whose meaning is gone is caught by the same check.
    EXPECT_EQ(meaningOf("Impostazioni", "noSuchKey"), "");
    EXPECT_TRUE(keyPatternMatches("pathMASSI*", "PATHMASSI000012"));
    EXPECT_TRUE(keyPatternMatches("*Imbustatrice", "OmrCodeImbustatrice"));
    EXPECT_FALSE(keyPatternMatches("trkFILE_*", "trkLOG_Z1"));
}

TEST(SettingsCatalogue, TheReferencePageListsEveryKeyOnce) {
    const std::string md = settingsMarkdown();
    const auto rows = settingsReference();
    size_t lines = 0;
    for (size_t at = md.find("\n| ["); at != std::string::npos; at = md.find("\n| [", at + 1))
        ++lines;
    EXPECT_EQ(lines, rows.size());
    // Secrets show no default and are marked; defaults keep their backslashes and bars.
    EXPECT_NE(md.find("| [Notifiche] | `senderPSWD` | none | text, never shown or logged | yes | "),
              std::string::npos);
    EXPECT_NE(md.find("| [mySQL] | `mySQL8users` | `Z1\\|Z2\\|Z3"), std::string::npos);
    EXPECT_NE(md.find("| [Impostazioni] | `PathFTP` | `\\qmz_ftp` | text: a non-empty value |  | "),
              std::string::npos);
    // Text is UTF-8 on the page.
    EXPECT_NE(md.find("(\xC2\xA7 breaks the line)"), std::string::npos);
}
