/*
 * Checks the exact wording of the mails that report documents and bulk-send requests waiting on a
 * server. The helpers build file names carrying a chosen token and a MultiSendCounts keyed by
 * folder number; the tests pass these to mailCreaSUBJ, mailCreaBODY and mailMultiBODY and compare
 * the returned text. The detail lines expected from mailCreaBODY use the labels that
 * documentCounterRows ties to each token. The tests share only constants, and the dates in the
 * expected mails come from kNow.
 */
#include "backoffice/mail_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vorn::backoffice;
using vorn::platform::DateTime;

namespace {

// The single-digit month, hour and minute make zero padding visible: 14-03-2025 09:05:00. The '25
// in kFooter depends on this year too.
const DateTime kNow = DateTime::ymd(2025, 3, 14, 9, 5, 0);

// A metadata file name with the given token at characters 52 to 58.
std::string fileWith(const std::string& token) {
    std::string clsid = "0123456789ABCDEF0123456789ABCDEF0123"; // 36
    std::string middle = "_20250314090500";                     // characters 37 to 51
    return clsid + middle + token + "0001.txt";
}

// Repeats equal names on purpose: {"_PT_NA_", 2} gives two identical entries, and the body must
// count them as 2, not merge them.
std::vector<std::string> files(const std::vector<std::pair<std::string, int>>& tokens) {
    std::vector<std::string> out;
    for (const auto& [t, n] : tokens)
        for (int i = 0; i < n; ++i)
            out.push_back(fileWith(t));
    return out;
}

// Puts the break between elements only, so the text ends without one. An empty element makes a
// blank line, and an element may hold breaks itself, which is how kFooter goes in as one last
// entry.
std::string crlf(const std::vector<std::string>& lines) {
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i)
            out += "\r\n";
        out += lines[i];
    }
    return out;
}

// Index 0 is a placeholder, so that the index equals the folder number in MultiSendCounts: 1 is
// \Norvesta, 12 is \VeldraM.
const std::vector<std::string> kFolders = {
    "",         "\\Norvesta",  "\\Tebulo", "\\Oxel",    "\\Avendro",  "\\Kezo",   "\\Jolb",
    "\\Zirvan", "\\EQEnergia", "\\Qemar",  "\\Lodrano", "\\Bavrelli", "\\VeldraM"};

// The {yy} mark stays in noticeLine until the year of the mail's time replaces it. intakeShare has
// no closing backslash because mailMultiBODY joins its third argument straight onto it.
MailBranding brand() {
    MailBranding b;
    b.noticeLine = "(c) Vorn Sender '{yy}";
    b.webAddress = "www.example.test";
    b.intakeShare = "\\\\srv\\share";
    return b;
}

// Each pair is a folder number and its count; the group's count is kept apart because the subject
// leaves it out while the bodies list it.
MultiSendCounts counts(std::vector<std::pair<int, int>> folders, int group = 0) {
    MultiSendCounts c;
    for (auto [k, n] : folders)
        c.folder[static_cast<std::size_t>(k)] = n;
    c.group = group;
    return c;
}

const std::string kFooter =
    crlf({"Vorn® SERVER ZIRA", "(c) Vorn Sender '25", "www.example.test", "", "", ".: EOF :."});

} // namespace

TEST(MailTexts, RowsAreTheSixtyTwoCountersInPrintedOrder) {
    const auto& rows = documentCounterRows();
    ASSERT_EQ(rows.size(), 62u);
    EXPECT_EQ(rows[0].token, "_PT_HX_");
    // A label stops at the opening bracket; the body adds the count and the closing bracket, as in
    // "PC: [1]".
    EXPECT_EQ(rows[0].label, "Norvesta (HXR Vita) [Posta Time]: [");
    EXPECT_EQ(rows[9].token, "_PC_GV_");
    EXPECT_EQ(rows[9].label, "Norvesta (Gavresa Vita) PC: [");
    EXPECT_EQ(rows[44].label, "Norvesta (Olpa Vita) [Posta Semplice]: [");
    EXPECT_EQ(rows[45].label, "KEZO [Racc a/r]: [");
    EXPECT_EQ(rows[46].label, "KEZO [Racc]: [");
    EXPECT_EQ(rows[47].label, "KEZO LEGALE [Racc a/r]: [");
    // This label has no space before its bracket, unlike row 47. The detail line expected for
    // _KD_KL_ further down relies on the same spelling.
    EXPECT_EQ(rows[48].label, "KEZO LEGALE[Racc]: [");
    EXPECT_EQ(rows[49].label, "TEBULO [Racc Smart a/r]: [");
    EXPECT_EQ(rows[61].token, "_PC_QE_");
    EXPECT_EQ(rows[61].label, "Zirvan QEMAR [Posta Semplice]: [");
    // A token is compared with the seven characters cut from a file name, so a row of another
    // length could not match.
    for (const auto& r : rows)
        EXPECT_EQ(r.token.size(), 7u) << r.label;
}

TEST(MailTexts, SubjectCountsFoldersOneToTenOnly) {
    EXPECT_EQ(mailCreaSUBJ(0, {}, kNow), "Vorn® SERVER [0 buste] [0 massiva] 14-03-2025 09:05:00");
    // Folders 1 and 10 give 2 + 5 = 7. Folders 11 and 12 and the group stay out; with them the
    // subject would say 27.
    auto c = counts({{1, 2}, {10, 5}, {11, 7}, {12, 9}}, 4);
    EXPECT_EQ(mailCreaSUBJ(1234, c, kNow),
              "Vorn® SERVER [1.234 buste] [7 massiva] 14-03-2025 09:05:00");
    // Index 4 follows the four letters of "Vorn". The value 0xAE means ® is a single byte, as in
    // Windows-1252; in UTF-8 this place would hold 0xC2.
    EXPECT_EQ(static_cast<unsigned char>(mailCreaSUBJ(0, {}, kNow)[4]), 0xAE);
}

TEST(MailTexts, BodyWithNothingWaiting) {
    // The shipping-day argument is true in these calls, yet with nothing to report the body still
    // opens with the no-work heading.
    std::string want =
        crlf({"PER OGGI NON CI SONO LAVORI DA POSTALIZZARE", "",
              "Documenti presenti (non elaborati) nel server Vorn®:", std::string(46, '='), "", "",
              "* NON CI SONO BUSTE", "", std::string(39, '-'), "", "* NON CI SONO INVII MASSIVI",
              "", std::string(39, '-'), kFooter});
    EXPECT_EQ(mailCreaBODY({}, {}, kFolders, true, brand(), kNow), want);
    // Only the twelfth folder holds requests: the notification does not report them.
    EXPECT_EQ(mailCreaBODY({}, counts({{12, 3}}), kFolders, true, brand(), kNow), want);
    EXPECT_NE(mailMultiBODY(counts({{12, 3}}), kFolders, "\\", brand(), kNow)
                  .find("Massivi \\VeldraM: [3]\r\n"),
              std::string::npos);
}

TEST(MailTexts, BodyWithDocumentsOfSeveralProductsAndFolders) {
    // These tokens make 9 names and the short one added below makes 10. _XX_YY_ has no row, so it
    // too shows only in the total. Details follow the order of the rows, not of the input: _PC_GV_
    // comes second here but is printed first.
    auto waiting = files({{"_PT_NA_", 2},
                          {"_PC_GV_", 1},
                          {"_PE_FV_", 3},
                          {"_KB_KE_", 1},
                          {"_JA_JO_", 1},
                          {"_XX_YY_", 1}});
    waiting.push_back("short_name_PT_NA_.txt"); // no token: counted only as a single document
    auto c = counts({{1, 2}, {3, 1}, {11, 4}}, 1);
    std::string want = crlf({"LAVORI DA POSTALIZZARE",
                             "",
                             "Documenti inviati a TrelPRINT per la stampa:",
                             std::string(46, '='),
                             "",
                             "",
                             "* BUSTE",
                             "Invii singoli: [10]",
                             "",
                             "* DETTAGLIO BUSTE",
                             "Norvesta (Gavresa Vita) PC: [1]",
                             "Norvesta (Assic.) [Posta Time]: [2]",
                             "Norvesta (Fulm. Vita) [Posta Estera]: [3]",
                             "KEZO [Racc]: [1]",
                             "JOLB [Racc Market a/r]: [1]",
                             "",
                             std::string(39, '-'),
                             "",
                             "* INVII MASSIVI",
                             "Massivi \\Norvesta: [2]",
                             "Massivi \\Oxel: [1]",
                             "Massivi [\\gruppo_avendro]: [1]",
                             "",
                             std::string(39, '-'),
                             kFooter});
    EXPECT_EQ(mailCreaBODY(waiting, c, kFolders, true, brand(), kNow), want);
    // The subject counts 2 + 1 = 3 bulk sends: the group has a line in the body but no share in
    // this number, and folder 11 appears in neither.
    EXPECT_EQ(mailCreaSUBJ(static_cast<int>(waiting.size()), c, kNow),
              "Vorn® SERVER [10 buste] [3 massiva] 14-03-2025 09:05:00");

    // Not a shipping day: the other heading, the documents still listed.
    std::string off = mailCreaBODY(waiting, c, kFolders, false, brand(), kNow);
    // Searching backwards from position 0 can match only at the start, so this tests the beginning
    // of the body.
    EXPECT_EQ(off.rfind("PER OGGI NON CI SONO LAVORI DA POSTALIZZARE\r\n\r\n"
                        "Documenti presenti (non elaborati) nel server Vorn®:\r\n",
                        0),
              0u);
    EXPECT_NE(off.find("\r\n* BUSTE\r\nInvii singoli: [10]\r\n"), std::string::npos);
}

TEST(MailTexts, GroupedTotalButPlainDetailCounts) {
    auto waiting = files({{"_RS_OO_", 1234}});
    std::string body = mailCreaBODY(waiting, {}, kFolders, true, brand(), kNow);
    EXPECT_NE(body.find("Invii singoli: [1.234]\r\n"), std::string::npos);
    EXPECT_NE(body.find("\r\nNorvesta (Olpa Vita) [Racc Market]: [1234]\r\n"), std::string::npos);
}

TEST(MailTexts, TokensMatchExactlyAndOnlyTheirOwnRow) {
    struct Case {
        std::string name;
        std::string detail; // the only detail line expected, "" for none
    } cases[] = {
        {fileWith("_PE_FV_"), "Norvesta (Fulm. Vita) [Posta Estera]: [1]"},
        {fileWith("_PC_GV_"), "Norvesta (Gavresa Vita) PC: [1]"},
        {fileWith("_pe_fv_"), ""}, // the comparison heeds letter case
        {fileWith("_QR_QS_"), "Zirvan QEMAR Calvirra [Racc Market]: [1]"},
        {fileWith("_KD_KL_"), "KEZO LEGALE[Racc]: [1]"},
        {fileWith("_KA_KL_"), ""},
        {std::string(57, 'x'), ""}, // shorter than 58: a six-character token
    };
    for (const auto& c : cases) {
        std::string body = mailCreaBODY({c.name}, {}, kFolders, true, brand(), kNow);
        auto from = body.find("* DETTAGLIO BUSTE\r\n");
        ASSERT_NE(from, std::string::npos);
        // 19 is the length of the heading with its line break, so the cut starts at the first
        // detail line.
        from += 19;
        // The break before the dashes belongs to the blank line. A detail line therefore keeps its
        // own break in the cut, and with no details the cut is empty.
        auto to = body.find("\r\n" + std::string(39, '-'), from);
        std::string detail = body.substr(from, to - from);
        EXPECT_EQ(detail, c.detail.empty() ? "" : c.detail + "\r\n") << c.name;
        EXPECT_NE(body.find("Invii singoli: [1]"), std::string::npos);
    }
    // Characters 52 to 57 are all that is left of a 57-character name, and a name ending before
    // character 52 gives an empty token.
    EXPECT_EQ(documentToken(std::string(57, 'x')), "xxxxxx");
    EXPECT_EQ(documentToken("short"), "");
}

TEST(MailTexts, MultiSendBodyCoversAllTwelveFoldersAndTheGroup) {
    // Unlike mailCreaBODY, this body lists folders 11 and 12 as well, and it groups thousands in
    // folder counts: 1200 becomes 1.200.
    auto c = counts({{1, 2}, {3, 1}, {11, 4}, {12, 1200}}, 1);
    std::string want =
        crlf({"Richieste presenti nel server Vorn:", "- files di invii multipli -------------",
              "i files sono in \\\\srv\\share\\", std::string(39, '-'), "Massivi \\Norvesta: [2]",
              "Massivi \\Oxel: [1]", "Massivi \\Bavrelli: [4]", "Massivi \\VeldraM: [1.200]",
              "Massivi [\\gruppo_avendro]: [1]", std::string(39, '-'),
              "Vorn SeRVer ZIRA (14-03-2025 09:05:00) ", std::string(39, '-'),
              "(c) Vorn Sender '25", "www.example.test", "", "", ".: EOF :."});
    EXPECT_EQ(mailMultiBODY(c, kFolders, "\\", brand(), kNow), want);

    EXPECT_EQ(mailMultiBODY({}, kFolders, "\\", brand(), kNow), "");
    // A folder whose setting is empty is not listed, and with nothing else nothing is sent.
    auto folders = kFolders;
    folders[3] = "";
    EXPECT_EQ(mailMultiBODY(counts({{3, 5}}), folders, "\\", brand(), kNow), "");
    // The group's count alone is enough to produce a body.
    EXPECT_NE(mailMultiBODY(counts({}, 2), kFolders, "\\multi\\", brand(), kNow)
                  .find("\r\ni files sono in \\\\srv\\share\\multi\\\r\n"),
              std::string::npos);
}

TEST(MailTexts, NoticeLineCarriesTheTwoDigitYear) {
    MailBranding b;
    // Both marks must be replaced, and 2009 must give 09 rather than 9.
    b.noticeLine = "{yy}-{yy}";
    EXPECT_EQ(b.notice(DateTime::ymd(2009, 1, 1)), "09-09");
    EXPECT_EQ(MailBranding{}.notice(DateTime::ymd(2026, 6, 1)), "Copyright © 2003-26 Vorn Sender");
}
