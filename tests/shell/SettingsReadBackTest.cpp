// Every row of the settings catalogue read by the real readers: each key set in the INI to a value
// other than its default (one its own check takes) comes back in its setting; and a value a
// check refuses is named in one log line with the default that stays, at every reading.

#include "settings_fixture.h"
#include "shell/settings_catalogue.h"

#include "platform/vb_text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

using namespace vorn;
using namespace vorn::shell::settings_detail;
using vorn::test::IniLines;
using vorn::test::SettingsFolder;

namespace {

std::string lower(std::string s) { return vb::LCase(s); }

// The value of a setting as text (a Secret revealed, a number as the readers' own numbers).
template <class Owner> std::string fieldText(const Key<Owner>& k, const Owner& o) {
    return std::visit(
        [&](auto member) -> std::string {
            using M = std::remove_cv_t<std::remove_reference_t<decltype(o.*member)>>;
            if constexpr (std::is_same_v<M, std::string>)
                return o.*member;
            else if constexpr (std::is_same_v<M, std::vector<std::string>>)
                return (o.*member).at(static_cast<std::size_t>(k.index));
            else if constexpr (std::is_same_v<M, int>)
                return std::to_string(o.*member);
            else if constexpr (std::is_same_v<M, float>)
                return numberText(o.*member);
            else if constexpr (std::is_same_v<M, bool>)
                return (o.*member) ? "on" : "off";
            else
                return (o.*member).reveal();
        },
        k.field);
}

// A value of the INI that the row's check takes and that differs from the built-in default.
template <class Owner> std::string otherValue(const Key<Owner>& k, const std::string& def) {
    const double d = vb::Val(def);
    const std::string more = numberText(d + 7);
    switch (k.rule) {
    case Rule::Text:
        return "v" + std::string(k.key);
    case Rule::Folder:
        return "f\\" + std::string(k.key);
    case Rule::UrlNoSlash:
        return "https://h.invalid/" + std::string(k.key);
    case Rule::Digits:
        return std::string(static_cast<std::size_t>(k.width), '1');
    case Rule::TimerMs:
        return "5000";
    case Rule::TimerMin:
        return "5";
    case Rule::Recipients:
        return "3";
    case Rule::TlsMode:
        return def == "required" ? "none" : "required";
    case Rule::OnUnless0:
    case Rule::OnWhen1:
    case Rule::OnUnlessEmpty0:
    case Rule::OnWhenNonZero:
        return def == "on" ? "0" : "1";
    default: // the numbers
        return more;
    }
}

// What the readers make of a value beyond its check, for the rows they turn into a path.
std::string transformed(const std::string& id, const std::string& value, SettingsFolder& f,
                        const std::map<std::string, std::string>& given) {
    if (id == "impostazioni|pathtracking")
        return given.at("impostazioni|mapdrv") + value + "\\";
    if (id == "impostazioni|jobpath")
        return given.at("impostazioni|jobdrv") + value + "\\";
    if (id == "du|dutempfolder")
        return f.svc().peRC() + value + "\\";
    return "";
}

struct Row {
    std::string id; // "section|key", lower case
    std::string expected;
    std::function<std::string()> actual;
    std::string def;
};

class Catalogue {
public:
    // Every row of a table: its INI line (one per key of the file) and what must come back.
    template <class Owner>
    void add(std::span<const Key<Owner>> table, Owner& read, const Owner& fresh) {
        for (const Key<Owner>& k : table) {
            const std::string id = lower(std::string(k.section) + "|" + k.key);
            const std::string def = fieldText(k, fresh);
            std::string value;
            if (const auto it = given_.find(id); it != given_.end()) {
                value = it->second; // a key read into two settings: one line of the file
            } else {
                value = fixed(id);
                if (value.empty())
                    value = otherValue(k, def);
                given_[id] = value;
                lines_.push_back({k.section, std::string(k.key) + "=" + value});
            }
            Owner accepted = fresh;
            Key<Owner> plain = k;
            plain.info = nullptr;
            KeyIo io;
            io.read = [&](const std::string&, const std::string&) { return value; };
            readKey(plain, accepted, io);
            rows_.push_back(
                {id, fieldText(k, accepted), [&read, k] { return fieldText(k, read); }, def});
        }
    }

    IniLines lines() const { return lines_; }
    const std::vector<Row>& rows() const { return rows_; }
    const std::map<std::string, std::string>& given() const { return given_; }

private:
    // The shares the readers map must exist: the drive letters are other letters, the shares
    // the scratch folder's own (neither is the default).
    static std::string fixed(const std::string& id) {
        static const std::map<std::string, std::string> kFixed = {
            {"impostazioni|mapdrv", "Q:"},
            {"impostazioni|mapdir", "\\\\srv\\intake"},
            {"impostazioni|jobdrv", "K:"},
            {"impostazioni|jobdir", "\\\\srv\\job"},
            {"impostazioni|vorndrv", "V:"},
            {"impostazioni|vorndir", "\\\\srv\\vorn"},
            {"backup|bakdaydrv", "M:"},
            {"backup|bakdaysrv", "\\\\srv\\bak"},
            {"impostazioni|pathtracking", "\\trk"},
            {"impostazioni|jobpath", "\\outjob"},
            {"du|dutempfolder", "dutmp2"},
        };
        const auto it = kFixed.find(id);
        return it == kFixed.end() ? "" : it->second;
    }

    IniLines lines_;
    std::map<std::string, std::string> given_;
    std::vector<Row> rows_;
};

// Every table of the catalogue with the settings it fills, and those of fresh settings.
template <class Visit>
void eachTable(shell::Settings& s, const shell::Settings& fresh, Visit&& visit) {
    visit(kGeneral, s.general, fresh.general);
    visit(kOrari, s.orari, fresh.orari);
    visit(kNotifiche, s.notifiche, fresh.notifiche);
    visit(kSftp, s.sftp, fresh.sftp);
    visit(kMulti, s.multi, fresh.multi);
    visit(kCounters, s.counters, fresh.counters);
    visit(kPrint, s.print, fresh.print);
    visit(kPrintLayout, s.print, fresh.print);
    visit(kCartSmart, s.cartoline.smart, fresh.cartoline.smart);
    visit(kCartMarket, s.cartoline.market, fresh.cartoline.market);
    visit(kMySql, s.mysql, fresh.mysql);
    visit(kDu, s.du, fresh.du);
    visit(kDuQE, s.duQE, fresh.duQE);
    visit(kDuVM, s.duVM, fresh.duVM);
    visit(kBackup, s.backup, fresh.backup);
    visit(kI40, s.i40, fresh.i40);
    visit(kI40Shares, s.i40, fresh.i40);
    visit(kReport, s.report, fresh.report);
    visit(kIpTest, s.ip, fresh.ip);
    visit(kTools, s.tools, fresh.tools);
    visit(kLimits, s.limits, fresh.limits);
}

// Every reader, in the order of start-up.
void startUp(SettingsFolder& f) {
    shell::initLISTE(f.svc());
    shell::initINI(f.s, f.svc(), f.host);
    shell::initINI_SQL(f.s, f.svc());
    shell::initCartolineAR(f.s, f.svc());
    shell::initINI_PDF(f.s, f.svc());
    shell::initINI_REP(f.s, f.svc());
    shell::initINI_BAK(f.s, f.svc(), f.host);
    shell::initINI_I40(f.s, f.svc());
    shell::initINI_IP(f.s, f.svc(), f.host);
}

// The daily-log lines that name a refused value, in their order.
std::vector<std::string> refusedLines(SettingsFolder& f) {
    std::vector<std::string> refused;
    for (const std::string& line : f.log())
        if (line.find("impostazione rifiutata") != std::string::npos)
            refused.push_back(line);
    return refused;
}

} // namespace

TEST(SettingsReadBack, EveryRowOfTheCatalogueIsReadFromTheIni) {
    SettingsFolder f({});
    std::filesystem::create_directories(f.fx.dir / "shares" / "intake" / "qmz_ftp");
    const shell::Settings fresh;
    Catalogue cat;
    // The rows are bound to f.s, which the readers fill.
    eachTable(f.s, fresh, [&](auto table, auto& read, const auto& defaults) {
        cat.add(table, read, defaults);
    });
    f.writeIni(cat.lines());
    startUp(f);

    std::set<std::string> ids;
    for (const Row& r : cat.rows()) {
        SCOPED_TRACE(r.id);
        ids.insert(r.id);
        const std::string path = transformed(r.id, cat.given().at(r.id), f, cat.given());
        const std::string expected = path.empty() ? r.expected : path;
        EXPECT_NE(expected, r.def) << "the value given is the default";
        EXPECT_EQ(r.actual(), expected) << "not read from the INI";
    }
    // Every key of the catalogue was given (the two keys read into two settings once).
    EXPECT_EQ(ids.size(), cat.given().size());
    EXPECT_GT(ids.size(), 300u);
    // None was refused.
    for (const std::string& line : f.log())
        EXPECT_EQ(line.find("impostazione rifiutata"), std::string::npos) << line;
}

TEST(SettingsReadBack, ARefusedValueIsNamedOnceWithTheDefaultThatStays) {
    SettingsFolder f({{"Programmi", "cmdTIMEOUT=-5"},
                      {"Notifiche", "stopTIMEOUT=0"},
                      {"SFTP", "TransferTimeoutMs=1e20"},
                      {"mySQL", "mySQLLIMITSEC=abc"},
                      {"Impostazioni", "timerMS=99999"},
                      {"Impostazioni", "timerMIN=3"},
                      {"Orari", "timeJOBS=7:30"},
                      {"Notifiche", "senderTLS=maybe"},
                      {"FTP", "ftpMAXMIN="},
                      {"FTP", "ftpPORT=70000"},
                      {"Notifiche", "senderPORT=-25"},
                      {"Frontespizio", "logoLEFT=-3"},
                      {"CartolineSmart", "smDestLEFT=x"}});
    startUp(f);
    EXPECT_EQ(f.s.tools.cmdTIMEOUT, 300);
    EXPECT_EQ(f.s.notifiche.stopTIMEOUT, 5);
    EXPECT_EQ(f.s.sftp.TransferTimeoutMs, 600000);
    EXPECT_EQ(f.s.mysql.mySQLLIMITSEC, 30);
    EXPECT_EQ(f.s.general.timerMS, 10000);
    const std::vector<std::string> expected = {
        "ATTENZIONE impostazione rifiutata: [Impostazioni] timerMS=99999, resta il valore "
        "predefinito 10000",
        "ATTENZIONE impostazione rifiutata: [Impostazioni] timerMIN=3, resta il valore "
        "predefinito 0",
        "ATTENZIONE impostazione rifiutata: [Orari] timeJOBS=7:30, resta il valore predefinito "
        "0700",
        "ATTENZIONE impostazione rifiutata: [SFTP] TransferTimeoutMs=1e20, resta il valore "
        "predefinito 600000",
        "ATTENZIONE impostazione rifiutata: [Notifiche] senderPORT=-25, resta il valore "
        "predefinito 25",
        "ATTENZIONE impostazione rifiutata: [Notifiche] senderTLS=maybe, resta il valore "
        "predefinito try",
        "ATTENZIONE impostazione rifiutata: [Notifiche] stopTIMEOUT=0, resta il valore "
        "predefinito 5",
        "ATTENZIONE impostazione rifiutata: [Programmi] cmdTIMEOUT=-5, resta il valore "
        "predefinito 300",
        "ATTENZIONE impostazione rifiutata: [FTP] ftpPORT=70000, resta il valore predefinito "
        "21",
        "ATTENZIONE impostazione rifiutata: [mySQL] mySQLLIMITSEC=abc, resta il valore "
        "predefinito 30",
        "ATTENZIONE impostazione rifiutata: [CartolineSmart] smDestLEFT=x, resta il valore "
        "predefinito 30",
        "ATTENZIONE impostazione rifiutata: [Frontespizio] logoLEFT=-3, resta il valore "
        "predefinito 18",
    };
    std::vector<std::string> refused = refusedLines(f);
    EXPECT_EQ(refused, expected);

    // Read again before a job: named again, once.
    shell::initCartolineAR(f.s, f.svc());
    shell::initINI_PDF(f.s, f.svc());
    refused.clear();
    for (const std::string& line : f.log())
        if (line.find("logoLEFT=-3") != std::string::npos ||
            line.find("smDestLEFT=x") != std::string::npos)
            refused.push_back(line);
    EXPECT_EQ(refused.size(), 4u);
}

TEST(SettingsReadBack, ALimitOfZeroOrLessIsNamedAndKeepsItsDefault) {
    // The readers of these keys take 0 or less as no value and use a fixed figure of their own
    // (the tracking client's time-outs, the envelopes of a box, the shipping day's least
    // envelopes, the metadata file's limit): the settings reader must refuse such a value and
    // say so, as for every other limit.
    SettingsFolder f({{"SFTP", "IdleTimeoutMs=0"},
                      {"SFTP", "ConnectTimeoutMs=-5"},
                      {"Impostazioni", "bustePerSCATOLA=-5"},
                      {"Impostazioni", "metaMAXKB=-5"},
                      {"Orari", "busteMIN=-4"}});
    startUp(f);
    EXPECT_EQ(f.s.sftp.IdleTimeoutMs, 30000);
    EXPECT_EQ(f.s.sftp.ConnectTimeoutMs, 30000);
    EXPECT_EQ(f.s.general.bustePerSCATOLA, 250);
    EXPECT_EQ(f.s.general.metaMAXKB, 1024);
    EXPECT_EQ(f.s.orari.busteMIN, 30);
    const std::vector<std::string> refused = refusedLines(f);
    const std::vector<std::string> named = {
        "[SFTP] IdleTimeoutMs=0, resta il valore predefinito 30000",
        "[SFTP] ConnectTimeoutMs=-5, resta il valore predefinito 30000",
        "[Impostazioni] bustePerSCATOLA=-5, resta il valore predefinito 250",
        "[Impostazioni] metaMAXKB=-5, resta il valore predefinito 1024",
        "[Orari] busteMIN=-4, resta il valore predefinito 30",
    };
    for (const std::string& n : named)
        EXPECT_EQ(
            std::count(refused.begin(), refused.end(), "ATTENZIONE impostazione rifiutata: " + n),
            1)
            << n << "\n"
            << testing::PrintToString(refused);
    EXPECT_EQ(refused.size(), named.size()) << testing::PrintToString(refused);
}
