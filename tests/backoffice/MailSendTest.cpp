/*
 * Sends the notifier's mails to a loopback SMTP sink and compares what arrived, and what was
 * logged, with golden texts. Each test builds a Rig, which holds the settings, the services with a
 * manual clock and scripted dialogs, and the multi-send counters, and which also answers the
 * notifier as its MailHost. A test sets those up first, calls a mail method, then reads the mails
 * back by the rig's tag, which is part of the recipient addresses. Mails add up within one rig, so
 * a second read also returns the earlier ones, while the log can be cleared between steps.
 */
#include "backoffice/mail_send.h"
#include "platform/net/mail_sink.h"
#include "support/daily_log.h"
#include "support/listed_documents.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace vorn::backoffice;
using vorn::platform::DateTime;
using vorn::platform::ManualClock;
using vorn::platform::ScriptedDialogs;
using vorn::shell::Secret;
using vorn::shell::Services;
using vorn::shell::Settings;
namespace fs = std::filesystem;
namespace vt = vorn::testing;

namespace {

// The break goes between lines only, so the last one stays open. A text that must end in a line
// break therefore ends its list with an empty string: {"a", ""} gives "a\r\n".
std::string crlf(const std::vector<std::string>& lines) {
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i)
            out += "\r\n";
        out += lines[i];
    }
    return out;
}

// UTF-8 of a Windows-1252 golden text whose only non-ASCII characters are these.
std::string utf8(std::string s) {
    std::string out;
    // The byte must be unsigned: where char is signed, 0xAE would read as -82, match none of the
    // comparisons and be copied through as a lone byte that is not valid UTF-8.
    for (unsigned char c : s) {
        if (c == 0xAE)
            out += "\xC2\xAE"; // registered sign
        else if (c == 0xA9)
            out += "\xC2\xA9"; // copyright sign
        else if (c == 0xC8)
            out += "\xC3\x88"; // E grave
        else
            out += static_cast<char>(c);
    }
    return out;
}

// The multi-send side as the mails see it: counters set by the test.
class FakeMultiSend : public MultiSendService {
public:
    // Counts its calls besides returning the total, so a test can check that a mail method asked
    // for exactly one pass over the folders.
    int massivaAlertTEST() override {
        ++passes;
        return counts.total();
    }
    const MultiSendCounts& cntMASSIVA() const override { return counts; }
    MultiSendCounts counts;
    int passes = 0;
};

// One notifier against the loopback sink, with its own recipient addresses, on a server's
// services in a temporary program folder.
struct Rig : MailHost {
    vt::MailSink sink = vt::mailSinkFromEnv();
    // Must stay declared before root, whose initializer reads it: members are initialized in
    // declaration order.
    std::string tag = vt::uniqueTag("mails");
    fs::path root = fs::temp_directory_path() / tag;
    vorn::shell::Settings settings;
    bool test = false;
    bool shipping = true;
    FakeMultiSend multi;
    std::unique_ptr<Services> services;

    // Not owned: the clock belongs to services, and this pointer is only good while services
    // lives. Tests use it to move the date between two sends.
    ManualClock* clock = nullptr;

    explicit Rig(std::vector<std::string> answers = {}) {
        fs::create_directories(root);
        Services::Options o;
        o.programFolder = root;
        auto c = std::make_unique<ManualClock>(DateTime::ymd(2025, 3, 14, 9, 5, 0)); // a Friday
        // The raw pointer is taken before the move, since c is empty afterwards.
        clock = c.get();
        o.clock = std::move(c);
        o.dialogs = std::make_unique<ScriptedDialogs>(std::move(answers), "");
        services = std::make_unique<Services>(std::move(o));
        auto& n = settings.notifiche;
        n.senderSMTP = "127.0.0.1";
        n.senderPORT = sink.port;
        n.senderMAIL = sink.user;
        n.senderUSER = "";
        n.senderPSWD = vorn::shell::Secret(sink.pass);
        n.senderFROM = "server@vorn.test.invalid";
        // The recipient lists count from 1, so slot 0 is left alone. Each slot gets its own
        // address, which lets a test tell from the recipients exactly which entries were used.
        for (int i = 1; i <= 5; ++i) {
            n.mailNOT[i] = addr("not" + std::to_string(i));
            n.mailWNGto[i] = addr("wng" + std::to_string(i));
        }
        n.mailALL = addr("all");
        n.mailWNG = 1;
    }
    ~Rig() { fs::remove_all(root); }
    std::string addr(const std::string& who) const { return tag + "-" + who + "@test.invalid"; }
    // The sink offers no TLS: the unencrypted-login line is taken as written already, except
    // where a test is about it.
    std::shared_ptr<bool> plainLogin = std::make_shared<bool>(true);

    // The host's answers are plain fields, so a test switches test mode or the shipping day by
    // assignment, without another fake.
    bool modoTEST() override { return test; }
    bool giornoDiINVIO() override { return shipping; }
    MultiSendService& multiSend() override { return multi; }

    // Every notifier of one rig gets the same plainLogin flag, so what one has logged about an
    // unencrypted login holds for the next. Tests also change rig.settings after this call and
    // expect the notifier to follow, so it must not work from a snapshot of them. The "{yy}" of
    // the notice line becomes the clock's two-digit year, "'25" in the golden texts.
    MailNotifier notifier() {
        MailBranding brand;
        brand.noticeLine = "(c) Vorn Sender '{yy}";
        brand.webAddress = "www.example.test";
        brand.intakeShare = "\\\\srv\\share";
        return MailNotifier(*services, settings, *this, plainLogin, brand);
    }
    // Only the metadata file name is filled in, as the product counts under test are expected to
    // follow from that name alone.
    void wait(const std::string& metadataFile) {
        vorn::records::WaitingDocument d;
        d.metaName = metadataFile;
        vorn::test::listDocument(*services, std::move(d));
    }
    std::vector<std::string> logLines() const {
        return vorn::test::logRows(services->window().no_lstLOG);
    }
    // The log lines with the reason of a failed send, which comes from the SMTP library,
    // written as "<reason>" once checked to be there.
    std::vector<std::string> logLinesWithReasons() const {
        std::vector<std::string> out = logLines();
        for (std::string& l : out)
            for (const char* closing : {"NON inviate: ", "NON inviata: "})
                if (const size_t at = l.find(closing); at != std::string::npos) {
                    // The reason is the rest of the line after the closing phrase. If the phrase
                    // ended the line, this index would equal the line's length and the check below
                    // would fail, so an empty reason is not masked.
                    const size_t reason = at + std::string(closing).size();
                    EXPECT_LT(reason, l.size()) << l;
                    l = l.substr(0, reason) + "<reason>";
                }
        return out;
    }
    void clearLog() { services->window().no_lstLOG.clear(); }
    const std::vector<ScriptedDialogs::Entry>& boxes() const {
        // The cast holds because the constructor put a ScriptedDialogs into the options; another
        // dialogs type there would make it undefined behaviour.
        return static_cast<ScriptedDialogs&>(services->dialogs()).entries();
    }
    nlohmann::json mails() const { return vt::readMails(sink, tag); }
    nlohmann::json one() const { return vt::readOneMail(sink, tag); }
    std::vector<std::string> rcpts(const nlohmann::json& m) const {
        return m["rcpt_tos"].get<std::vector<std::string>>();
    }
};

// The token brings its own underscores: "_AR_HX_" gives "..._20250314090500_AR_HX_0001.txt". It is
// the only part that differs between the waiting files, so differences in the product lines come
// from it.
std::string fileWith(const std::string& token) {
    return "0123456789ABCDEF0123456789ABCDEF0123_20250314090500" + token + "0001.txt";
}

const std::string kFooterDashes(23, '-');

} // namespace

// The count 3 limits the slots looked at, not the recipients found: slot 2 has no "@" and drops
// out, and slot 4 does not move up to replace it, which leaves wng1 and wng3.
TEST(MailSend, WarningGoesToTheFirstCountEntriesWithItsFooter) {
    Rig rig;
    rig.settings.notifiche.mailWNGto[2] = "no-at-sign";
    rig.notifier().mailSEND_WARNING("RUN SERVER", "Avvio del server", 3);
    auto m = rig.one();
    EXPECT_EQ(m["subject"], utf8("Vorn® SERVER RUN SERVER 14-03-2025 09:05:00"));
    EXPECT_EQ(m["body"],
              utf8(crlf({"Avvio del server", "", kFooterDashes, "(c) Vorn Sender '25",
                         "www.example.test", "", "", "14-03-2025 09:05:00", "...::: EOF :::..."})));
    EXPECT_EQ(rig.rcpts(m), (std::vector<std::string>{rig.addr("wng1"), rig.addr("wng3")}));
    EXPECT_EQ(m["from_display"], "Vorn Server");
    EXPECT_EQ(m["from_addr"], "server@vorn.test.invalid");
    // The rig leaves senderUSER empty, so the login name expected here is the one from senderMAIL.
    EXPECT_EQ(m["auth_login"], rig.sink.user);
    EXPECT_EQ(rig.logLines(), (std::vector<std::string>{"MAIL SEND WARNING: AVVIO",
                                                        "MAIL SEND WARNING: FINE, email inviate"}));
}

TEST(MailSend, ALoginWithoutTlsIsSentAndLoggedOnce) {
    Rig rig;
    *rig.plainLogin = false;
    rig.settings.notifiche.senderTLS = "try"; // STARTTLS when offered: the sink offers none
    // Two separate notifiers send here, so the single warning line shows that the memory of it
    // sits in the shared flag and not in the notifier.
    rig.notifier().mailSEND_WARNING("RUN SERVER", "uno", 1);
    rig.notifier().mailSEND_WARNING("RUN SERVER", "due", 1);
    const std::string line = "ATTENZIONE ******************** SMTP: il server 127.0.0.1 non offre "
                             "TLS, l'accesso " +
                             rig.sink.user + " viaggia in chiaro";
    const auto log = rig.logLines();
    // The line is counted rather than the whole log compared, because the start and end lines of
    // both sends are in the log too. The warning does not stop the mail: both must arrive.
    EXPECT_EQ(std::count(log.begin(), log.end(), line), 1) << log.size();
    EXPECT_EQ(rig.mails().size(), 2u);
}

TEST(MailSend, TestModeReachesOnlyTheFirstRecipient) {
    Rig rig;
    rig.test = true;
    auto n = rig.notifier();
    // Five entries are asked for and all five are valid, so the single recipient checked below can
    // only come from test mode.
    n.mailSEND_WARNING("[DAILY BACKUP] " + rig.tag, "Vorn Server ZIRA\r\ndaily backup done!", 5);
    n.mailSEND_ALERT("MANCANO CODICI DI TRACCIAMENTO",
                     "JOLB: CI SONO MENO DI 100 CODICI DI TRACCIAMENTO!");
    n.mailSEND_2();
    auto all = rig.mails();
    // An assertion, not an expectation: the indexes below would run past the list if a mail were
    // missing.
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(rig.rcpts(all[0]), std::vector<std::string>{rig.addr("wng1")});
    EXPECT_EQ(rig.rcpts(all[1]), std::vector<std::string>{rig.addr("not1")});
    EXPECT_EQ(rig.rcpts(all[2]), std::vector<std::string>{rig.addr("not1")});
    // The change notice and the report test mail keep their recipients.
    n.mailSEND_superALERT();
    rig.settings.report.dest0000 = rig.addr("r1") + ";" + rig.addr("r2");
    rig.settings.report.subj0000 = "report " + rig.tag;
    n.mailREPORT_TEST();
    // The read returns the first three mails again, so the two new ones stand at 3 and 4.
    all = rig.mails();
    ASSERT_EQ(all.size(), 5u);
    EXPECT_EQ(rig.rcpts(all[3]), std::vector<std::string>{rig.addr("all")});
    EXPECT_EQ(rig.rcpts(all[4]), (std::vector<std::string>{rig.addr("r1"), rig.addr("r2")}));
}

// An entry is valid when it holds an "@". Slot 3 is empty and slot 4 has none, and neither stops
// the search, so slot 5 is still reached.
TEST(MailSend, AlertToEveryValidNotificationEntry) {
    Rig rig;
    rig.settings.notifiche.mailNOT[3] = "";
    rig.settings.notifiche.mailNOT[4] = "plainname";
    rig.notifier().mailSEND_ALERT("MANCANO CODICI DI TRACCIAMENTO",
                                  "JOLB: NON CI SONO I CODICI DI TRACCIAMENTO!");
    auto m = rig.one();
    EXPECT_EQ(m["subject"],
              "Vorn SeRVer ALERT (14-03-2025 09:05:00) MANCANO CODICI DI TRACCIAMENTO");
    EXPECT_EQ(m["body"], utf8(crlf({"JOLB: NON CI SONO I CODICI DI TRACCIAMENTO!", "",
                                    kFooterDashes, "(c) Vorn Sender '25", "www.example.test", "",
                                    "", "14-03-2025 09:05:00", "...::: EOF :::..."})));
    EXPECT_EQ(rig.rcpts(m),
              (std::vector<std::string>{rig.addr("not1"), rig.addr("not2"), rig.addr("not5")}));
    EXPECT_EQ(rig.logLines(), (std::vector<std::string>{"MAIL SEND ALERT: AVVIO",
                                                        "MAIL SEND ALERT: FINE, email inviate"}));
    // The public-IP alert is the same mail.
    rig.clearLog();
    rig.notifier().mailSEND_IP("[L'IP È CAMBIATO (10.0.0.7)]",
                               "Vorn Server ZIRA\r\n*** LOCAL IP IS CHANGED ***");
    auto all = rig.mails();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1]["subject"],
              utf8("Vorn SeRVer ALERT (14-03-2025 09:05:00) [L'IP È CAMBIATO (10.0.0.7)]"));
    EXPECT_EQ(rig.logLines().front(), "MAIL SEND ALERT: AVVIO");
}

TEST(MailSend, JobNotificationWithSeveralProductsAndMultiSendFolders) {
    Rig rig;
    // Six files but only five in the detail lines (2+1+1+1): the last token matches no known
    // product, so its file counts in the total [6] and gets no line of its own. The detail lines
    // have a fixed order too, as TEBULO comes before Zirvan although its file was listed later.
    for (const char* t : {"_AR_HX_", "_AR_HX_", "_PC_GV_", "_QA_QS_", "_SM_TB_", "_ZZ_ZZ_"})
        rig.wait(fileWith(t));
    rig.multi.counts.folder[2] = 3;  // \Tebulo
    rig.multi.counts.folder[8] = 1;  // \EQEnergia
    rig.multi.counts.folder[12] = 2; // \VeldraM: only the multi-send alert reports it
    rig.multi.counts.group = 4;
    rig.notifier().mailSEND_2();
    auto m = rig.one();
    // The counters are brought up to date once for the whole mail, although both subject and body
    // use them.
    EXPECT_EQ(rig.multi.passes, 1);
    EXPECT_EQ(m["subject"], utf8("Vorn® SERVER [6 buste] [4 massiva] 14-03-2025 09:05:00"));
    EXPECT_EQ(m["body"], utf8(crlf({"LAVORI DA POSTALIZZARE",
                                    "",
                                    "Documenti inviati a TrelPRINT per la stampa:",
                                    std::string(46, '='),
                                    "",
                                    "",
                                    "* BUSTE",
                                    "Invii singoli: [6]",
                                    "",
                                    "* DETTAGLIO BUSTE",
                                    "Norvesta (HXR Vita) [Racc Market a/r]: [2]",
                                    "Norvesta (Gavresa Vita) PC: [1]",
                                    "TEBULO [Racc Smart a/r]: [1]",
                                    "Zirvan QEMAR Calvirra [Racc Market a/r]: [1]",
                                    "",
                                    std::string(39, '-'),
                                    "",
                                    "* INVII MASSIVI",
                                    "Massivi \\Tebulo: [3]",
                                    "Massivi \\EQEnergia: [1]",
                                    "Massivi [\\gruppo_avendro]: [4]",
                                    "",
                                    std::string(39, '-'),
                                    "Vorn® SERVER ZIRA",
                                    "(c) Vorn Sender '25",
                                    "www.example.test",
                                    "",
                                    "",
                                    ".: EOF :."})));
    std::vector<std::string> all;
    for (int i = 1; i <= 5; ++i)
        all.push_back(rig.addr("not" + std::to_string(i)));
    EXPECT_EQ(rig.rcpts(m), all);
    EXPECT_EQ(rig.logLines(),
              (std::vector<std::string>{"MAIL SEND: AVVIO", "MAIL SEND: FINE, email inviate"}));
}

TEST(MailSend, JobNotificationOnHolidaysAndWeekendsGoesToTheFirstEntryOnly) {
    Rig rig;
    // This answer stays false for all five dates, the Thursday included, which still reaches five
    // recipients. The narrowing to the first entry therefore comes from the calendar date, not
    // from here.
    rig.shipping = false;
    // Easter Monday, Liberation Day, a Saturday, a Sunday; then a plain Thursday.
    const DateTime days[] = {DateTime::ymd(2025, 4, 21, 6, 0), DateTime::ymd(2025, 4, 25, 6, 0),
                             DateTime::ymd(2025, 3, 15, 6, 0), DateTime::ymd(2025, 3, 16, 6, 0),
                             DateTime::ymd(2025, 4, 24, 6, 0)};
    auto n = rig.notifier();
    for (const auto& d : days) {
        // The clock moves under one and the same notifier, so the date has to be read at each send
        // and not when the notifier is made.
        rig.clock->set(d);
        n.mailSEND_2();
    }
    auto all = rig.mails();
    ASSERT_EQ(all.size(), 5u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(rig.rcpts(all[i]), std::vector<std::string>{rig.addr("not1")}) << i;
    EXPECT_EQ(rig.rcpts(all[4]).size(), 5u);
    EXPECT_EQ(all[0]["subject"], utf8("Vorn® SERVER [0 buste] [0 massiva] 21-04-2025 06:00:00"));
    // The sentence has 43 characters and its line break 2, so 45 covers the whole first line with
    // its end.
    EXPECT_EQ(all[0]["body"].get<std::string>().substr(0, 45),
              "PER OGGI NON CI SONO LAVORI DA POSTALIZZARE\r\n");
}

// All five notification entries are valid in this rig, so the single recipient shows that this
// mail does not use that list.
TEST(MailSend, ChangeNoticeToMailAllOnly) {
    Rig rig;
    rig.wait(fileWith("_PT_NA_"));
    rig.notifier().mailSEND_superALERT();
    auto m = rig.one();
    EXPECT_EQ(rig.multi.passes, 1);
    EXPECT_EQ(m["subject"],
              utf8("NOTIFICA Vorn® SERVER [1 buste] [0 massiva] 14-03-2025 09:05:00"));
    EXPECT_EQ(m["from_display"], "Vorn SERVER");
    EXPECT_EQ(rig.rcpts(m), std::vector<std::string>{rig.addr("all")});
    // The search includes the line breaks on both sides, so it matches a complete line and not
    // part of a longer one.
    EXPECT_NE(m["body"].get<std::string>().find("\r\nNorvesta (Assic.) [Posta Time]: [1]\r\n"),
              std::string::npos);
    EXPECT_EQ(rig.logLines(),
              (std::vector<std::string>{"mailSEND_superALERT: AVVIO",
                                        "mailSEND_superALERT: FINE, notifica inviata"}));
}

// With all counters at zero the pass is still made, but neither a mail nor even a start line in
// the log may follow.
TEST(MailSend, MultiSendAlertOrNothing) {
    Rig rig;
    rig.notifier().mailSEND_MULTI();
    EXPECT_EQ(rig.multi.passes, 1);
    EXPECT_TRUE(rig.logLines().empty());
    EXPECT_TRUE(rig.mails().empty());

    // Folder 11 is set before folder 1, yet the body lists folder 1 first: the lines follow the
    // folder number. The sum 1002 is written "1.002", with a point for the thousands.
    rig.multi.counts.folder[11] = 1000;
    rig.multi.counts.folder[1] = 2;
    rig.settings.notifiche.mailNOT[2] = "";
    rig.notifier().mailSEND_MULTI();
    auto m = rig.one();
    EXPECT_EQ(m["subject"],
              "Vorn(r) SeRVer: ci sono 1.002 invii multipli in attesa 14-03-2025 09:05:00");
    EXPECT_EQ(
        m["body"],
        crlf({"Richieste presenti nel server Vorn:", "- files di invii multipli -------------",
              "i files sono in \\\\srv\\share\\", std::string(39, '-'), "Massivi \\Norvesta: [2]",
              "Massivi \\Bavrelli: [1.000]", std::string(39, '-'),
              "Vorn SeRVer ZIRA (14-03-2025 09:05:00) ", std::string(39, '-'),
              "(c) Vorn Sender '25", "www.example.test", "", "", ".: EOF :."}));
    EXPECT_EQ(rig.rcpts(m), (std::vector<std::string>{rig.addr("not1"), rig.addr("not3"),
                                                      rig.addr("not4"), rig.addr("not5")}));
    EXPECT_EQ(rig.logLines(), (std::vector<std::string>{"MAIL MULTI **ALERT** SEND: AVVIO",
                                                        "MAIL SEND: FINE, email inviate"}));
}

TEST(MailSend, ReportTestMail) {
    Rig rig;
    // The date placeholder stands twice to show that every occurrence is replaced, here without
    // seconds. No document is waiting in this rig, so the 12.345 expected for "$tot$" is a sample
    // figure and not a count.
    rig.settings.report.subj0000 = "Report del $data$: $tot$ buste ($data$) " + rig.tag;
    // The blank after the first semicolon and the empty piece after the last must not turn into
    // recipients.
    rig.settings.report.dest0000 = rig.addr("r1") + "; " + rig.addr("r2") + ";";
    rig.notifier().mailREPORT_TEST();
    auto m = rig.one();
    std::string subject = "Report del 14-03-2025 09:05: 12.345 buste (14-03-2025 09:05) " + rig.tag;
    EXPECT_EQ(m["subject"], subject);
    EXPECT_EQ(m["body"], crlf({"Vorn SERVER ZIRA - Report", "", subject, "", "-- ", "Vorn Sender",
                               "www.example.test", ""}));
    EXPECT_EQ(rig.rcpts(m), (std::vector<std::string>{rig.addr("r1"), rig.addr("r2")}));

    // No recipients at all: the send fails and is logged.
    rig.clearLog();
    // An empty list is not skipped quietly: the send is tried, fails and leaves the error line and
    // the closing line with its reason.
    rig.settings.report.dest0000 = "";
    rig.notifier().mailREPORT_TEST();
    EXPECT_EQ(
        rig.logLinesWithReasons(),
        (std::vector<std::string>{"MAIL SEND: AVVIO", "    ***** ERRORE [mailMAN.SendEmail(eMAIL)]",
                                  "MAIL SEND: FINE, email NON inviate: <reason>"}));
}

TEST(MailSend, UnreachableServerIsLoggedAndTheCallerGoesOn) {
    Rig rig;
    // Only the notifier's port changes. The sink keeps its own, so the last check can still ask it
    // whether any mail came through.
    rig.settings.notifiche.senderPORT = vt::closedLoopbackPort();
    auto n = rig.notifier();
    n.mailSEND_2();
    // The reason names the failed connection.
    const std::string reason = rig.logLines().at(2);
    EXPECT_NE(reason.find("connect"), std::string::npos) << reason;
    EXPECT_EQ(
        rig.logLinesWithReasons(),
        (std::vector<std::string>{"MAIL SEND: AVVIO", "    ***** ERRORE [mailMAN.SendEmail(eMAIL)]",
                                  "MAIL SEND: FINE, email NON inviate: <reason>"}));
    rig.clearLog();
    n.mailSEND_WARNING("END SERVER", "Arresto del server", 1);
    n.mailSEND_ALERT("X", "Y");
    // Needed because mailSEND_MULTI does nothing at all with zero counters, and its failure lines
    // would then be absent from the log below.
    rig.multi.counts.folder[1] = 1;
    n.mailSEND_MULTI();
    n.mailSEND_superALERT();
    EXPECT_EQ(rig.logLinesWithReasons(),
              (std::vector<std::string>{
                  "MAIL SEND WARNING: AVVIO", "    ***** ERRORE [mailMAN.SendEmail(eMAIL)]",
                  "MAIL SEND WARNING: FINE, email NON inviate: <reason>", "MAIL SEND ALERT: AVVIO",
                  "    ***** ERRORE [mailMAN.SendEmail(eMAIL)]",
                  "MAIL SEND ALERT: FINE, email NON inviate: <reason>",
                  "MAIL MULTI **ALERT** SEND: AVVIO", "    ***** ERRORE [mailMAN.SendEmail(eMAIL)]",
                  "MAIL SEND: FINE, email NON inviate: <reason>", "mailSEND_superALERT: AVVIO",
                  "    ***** ERRORE [mailMAN.SendEmail(eMAIL)]",
                  "mailSEND_superALERT: FINE, notifica NON inviata: <reason>"}));
    // Runs over the raw lines, not the masked ones, because the reason text from the SMTP library
    // is a place where the password could show up.
    for (const auto& line : rig.logLines())
        EXPECT_EQ(line.find(rig.sink.pass), std::string::npos);
    EXPECT_TRUE(rig.mails().empty());
}

TEST(MailSend, RecipientRule) {
    // Slot 0 is never used. With a last slot of 5, slot 3 (empty) and slot 4 (no "@") drop out.
    // With 3 the search ends on the empty slot and finds two. A last slot of 0 still gives the
    // first entry, and test mode gives that one whatever the limit.
    std::vector<std::string> list = {"", "a@x", "b@x", "", "nosign", "E@X"};
    struct Case {
        int last;
        bool test;
        std::vector<std::string> want;
    } cases[] = {
        {5, false, {"a@x", "b@x", "E@X"}},
        {3, false, {"a@x", "b@x"}},
        {1, false, {"a@x"}},
        {0, false, {"a@x"}},
        {5, true, {"a@x"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(listRecipients(list, c.last, c.test), c.want) << c.last << c.test;
    // The first entry needs no "@".
    EXPECT_EQ(listRecipients({"", "first", "b@x"}, 2, false),
              (std::vector<std::string>{"first", "b@x"}));
    // Pieces are trimmed and empty ones dropped, so "b@x;;" adds one recipient and not three.
    EXPECT_EQ(reportRecipients(" a@x ;b@x;;"), (std::vector<std::string>{"a@x", "b@x"}));
    EXPECT_TRUE(reportRecipients("").empty());
}

TEST(MailSend, QuestionBoxes) {
    // One answer for each box in the order they open: the notification question, then the report
    // question twice. Another box in between would shift the answers.
    Rig rig({"No", "No", "Yes"});
    // The four digits are hours and minutes, shown in the box as "06:15".
    rig.settings.orari.timeMAIL = "0615";
    // Replaces the whole list with slot 0 empty. The box must name only the entries a mail would
    // go to, so "bad" and the empty slots are absent from its text.
    rig.settings.notifiche.mailNOT = {"", "a@x", "", "bad", "d@x", ""};
    auto n = rig.notifier();
    n.mailNOTIFICA();
    ASSERT_EQ(rig.boxes().size(), 1u);
    const auto& box = rig.boxes()[0].box;
    EXPECT_EQ(box.title, "MAIL DI NOTIFICA");
    EXPECT_EQ(box.text, "Vuoi inviare le mail di notifica ai destinatari?\r\n\r\n"
                        "Il programma invia automaticamente alle 06:15 a\r\na@x\r\nd@x\r\n");
    EXPECT_EQ(box.buttons, vorn::platform::Buttons::YesNo);
    EXPECT_EQ(box.icon, vorn::platform::Icon::Question);
    EXPECT_TRUE(rig.logLines().empty()) << "No sends nothing";

    // The values go in by position, in the order the box shows them: mitt, dest, subj, send. The
    // tag is in the recipient and the subject, so the mail sent at the end can be found.
    rig.settings.report = {"mitt", rig.addr("r"), "s " + rig.tag, "snd"};
    n.sendREPORT_TEST();
    ASSERT_EQ(rig.boxes().size(), 2u);
    EXPECT_EQ(rig.boxes()[1].box.title, "Report Test Options");
    EXPECT_EQ(rig.boxes()[1].box.icon, vorn::platform::Icon::Information);
    EXPECT_EQ(rig.boxes()[1].box.text,
              "mitt: '\tmitt'\r\ndest: '\t" + rig.addr("r") + "'\r\nsubj: '\ts " + rig.tag +
                  "'\r\nsend: '\tsnd'\r\n\r\nVuoi inviare la mail di prova?");
    EXPECT_TRUE(rig.mails().empty());

    // The third answer is "Yes", so the same call that sent nothing before now delivers the mail.
    n.sendREPORT_TEST();
    EXPECT_EQ(rig.one()["subject"], "s " + rig.tag);
}
