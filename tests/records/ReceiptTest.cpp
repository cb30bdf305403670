// The three receipts in each of their forms, byte for byte; their one writer (a replacing write
// that refuses a link or a FIFO at the name and leaves what it names alone); their reader under
// its size limit.
#include "records/receipt.h"

#include "records_share.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace vorn::records;
using vorn::platform::DateTime;
using vorn::platform::Refusal;
using vorn::test::TestFolder;

namespace {

// Seventy-two identical characters are enough to show that a long code goes out on one line,
// neither cut nor folded.
const std::string kCode72(72, '7');

// Each case builds a receipt through one of the factory functions and compares its kind and its
// whole byte string, so a changed word, date separator or blank line at the end fails here.
TEST(Receipt, EachFormHasItsExactBytes) {
    struct Case {
        const char* form;
        Receipt receipt;
        ReceiptKind kind;
        std::string bytes;
    };
    // The forms differ in the blank lines after their text: a taken-over receipt has five, the
    // timed posted one three, the others none. An empty code or detail still takes its own line,
    // so the text after it keeps its line number: without a code, PRESO IN CARICO is still the
    // third line.
    const Case cases[] = {
        {"taken over", Receipt::takenOver("16-12-2025 09:05:01", "RM1234567890"),
         ReceiptKind::TakenOver,
         "16-12-2025 09:05:01\r\nRM1234567890\r\nPRESO IN CARICO\r\n\r\n\r\n\r\n\r\n\r\n"},
        {"taken over, status text",
         Receipt::takenOver("01-01-2026 00:00:00", "posta non tracciata"), ReceiptKind::TakenOver,
         "01-01-2026 00:00:00\r\nposta non tracciata\r\nPRESO IN CARICO\r\n\r\n\r\n\r\n\r\n\r\n"},
        {"taken over, no code", Receipt::takenOver("01-01-2026 00:00:00", ""),
         ReceiptKind::TakenOver,
         "01-01-2026 00:00:00\r\n\r\nPRESO IN CARICO\r\n\r\n\r\n\r\n\r\n\r\n"},
        {"posted by the job", Receipt::posted(DateTime::ymd(2025, 12, 16), "RM1234567890"),
         ReceiptKind::Posted, "16-12-2025\r\nRM1234567890\r\nCONSEGNATO ALLE POSTE\r\n"},
        {"posted, timed code", Receipt::postedTimed("03-02-2026", kCode72), ReceiptKind::Posted,
         "03-02-2026\r\n" + kCode72 + "\r\nCONSEGNATO ALLE POSTE\r\n\r\n\r\n\r\n"},
        {"posted, not present", Receipt::postedNotPresent("123456789012"), ReceiptKind::Posted,
         ">> NON PRESENTE <<\r\n123456789012\r\nCONSEGNATO ALLE POSTE\r\n"},
        {"outcome, registered",
         Receipt::outcomeRegistered("20260131", "CONSEGNATO", "Al destinatario"),
         ReceiptKind::Outcome, "31/01/2026\r\nCONSEGNATO\r\nAl destinatario\r\n"},
        {"outcome, registered, bad date", Receipt::outcomeRegistered("2026013", "IN GIACENZA", ""),
         ReceiptKind::Outcome, ">> NON VALIDA <<\r\nIN GIACENZA\r\n\r\n"},
        {"outcome, timed", Receipt::outcomeTimed("31-01-2026", "03", "Recapitato", "ore 10"),
         ReceiptKind::Outcome, "31-01-2026\r\n(03) Recapitato\r\nore 10\r\n"},
    };
    for (const Case& c : cases) {
        // Names the form in a failure message, since the cases share the same two checks.
        SCOPED_TRACE(c.form);
        EXPECT_EQ(c.receipt.kind(), c.kind);
        EXPECT_EQ(c.receipt.bytes(), c.bytes);
    }
}

TEST(Receipt, DatesAndStatusOfTheTrackingForms) {
    // The cases turn on length: eight characters are rearranged with slashes, while seven, nine or
    // none give the fixed text for an invalid date.
    const std::pair<const char*, const char*> registered[] = {{"20260131", "31/01/2026"},
                                                              {"2026013", ">> NON VALIDA <<"},
                                                              {"", ">> NON VALIDA <<"},
                                                              {"202601311", ">> NON VALIDA <<"}};
    for (const auto& [parsed, line1] : registered)
        EXPECT_EQ(Receipt::registeredDate(parsed), line1) << parsed;
    // Year, month and day are turned round, so 20260203 gives 03-02-2026. Unlike the registered
    // date there is no fallback text: with four characters the day and month parts are empty and
    // only their dashes remain before the year.
    EXPECT_EQ(Receipt::timedPostingDate("20260203"), "03-02-2026");
    EXPECT_EQ(Receipt::timedPostingDate("2026"), "--2026"); // short dates as the characters fall
    EXPECT_EQ(Receipt::timedStatus("03", "Recapitato"), "(03) Recapitato");
    // The brackets and the blank are written even when both parts are empty.
    EXPECT_EQ(Receipt::timedStatus("", ""), "() ");
}

// The folder is passed with its closing backslash and the name is put straight after it. The
// ending alone tells the three kinds of one CLSID apart.
TEST(Receipt, NamedAfterTheClsidWithTheEndingOfItsKind) {
    const std::string clsid = "0123ABCD-0000-1111-2222-333344445555";
    EXPECT_EQ(receiptPath("X:\\in\\", clsid, ReceiptKind::TakenOver), "X:\\in\\" + clsid + ".001");
    EXPECT_EQ(receiptPath("X:\\in\\", clsid, ReceiptKind::Posted), "X:\\in\\" + clsid + ".002");
    EXPECT_EQ(receiptPath("X:\\in\\", clsid, ReceiptKind::Outcome), "X:\\in\\" + clsid + ".003");
    // A folder's receipts of a kind, and the CLSID a receipt's name names.
    EXPECT_EQ(receiptPattern(ReceiptKind::TakenOver), "*.001");
    EXPECT_EQ(receiptPattern(ReceiptKind::Outcome), "*.003");
    EXPECT_EQ(receiptClsid(clsid + ".003"), clsid);
    EXPECT_EQ(receiptClsid("A.002"), "A");
    // A name that is only an ending, or is shorter than one, yields an empty CLSID, so a caller
    // has to expect "" here.
    EXPECT_EQ(receiptClsid(".003"), "");
    EXPECT_EQ(receiptClsid("ab"), "");
}

TEST(Receipt, WritesWholeInPlaceOfTheOldAndReadsBack) {
    vorn::test::RecordsShare share;
    // The old file is much longer than the new receipt, so a write that went over it without
    // cutting it would leave old bytes behind and fail the comparison below.
    TestFolder::write(share.at("c.002"),
                      std::string(500, 'o') + "\r\nold\r\nlonger than the new\r\n");
    const Receipt r = Receipt::postedNotPresent("123456789012");
    ASSERT_EQ(r.write(share.files, "X:\\c.002"), Refusal::None);
    EXPECT_EQ(TestFolder::read(share.at("c.002")), r.bytes());
    // No scratch file of the write is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(share.intake),
                            std::filesystem::directory_iterator()),
              1);

    // Both results start at the opposite of what is expected, which proves that the read sets them
    // on success too.
    Refusal why = Refusal::Failed;
    bool tooLarge = true;
    const TextLines lines = Receipt::read(share.files, "X:\\c.002", why, tooLarge);
    EXPECT_EQ(why, Refusal::None);
    EXPECT_FALSE(tooLarge);
    // The line end after the last line adds no further empty line, so the lines read back equal
    // the three the receipt was built from.
    EXPECT_EQ(lines.all(), r.lines());
    EXPECT_EQ(lines.line(1), "123456789012");
    EXPECT_EQ(lines.line(5), "");
}

// The link points at a file outside the intake folder that holds "kept". Writing through the link
// would change that file, and renaming over it would remove the link, so both are checked after
// the write.
TEST(Receipt, ALinkOrAFifoAtTheNameIsRefusedAndLeftAsItWas) {
    vorn::test::RecordsShare share;
    share.plantLink("l.002");
    share.plantFifo("f.003");
    const Receipt r = Receipt::posted(DateTime::ymd(2025, 12, 16), "K");
    EXPECT_EQ(r.write(share.files, "X:\\l.002"), Refusal::Link);
    EXPECT_EQ(Receipt::outcomeTimed("d", "1", "x", "").write(share.files, "X:\\f.003"),
              Refusal::Fifo);
    EXPECT_TRUE(std::filesystem::is_symlink(share.at("l.002")));
    EXPECT_TRUE(std::filesystem::is_fifo(share.at("f.003")));
    EXPECT_EQ(TestFolder::read(share.outside), "kept");

    // Starts at None so that the refusal has to come from the read itself. The lines come back
    // empty, and the reason is what tells a refusal from an empty file.
    Refusal why = Refusal::None;
    bool tooLarge = false;
    EXPECT_TRUE(Receipt::read(share.files, "X:\\l.002", why, tooLarge).empty());
    EXPECT_EQ(why, Refusal::Link);
    EXPECT_TRUE(Receipt::read(share.files, "X:\\f.003", why, tooLarge).empty());
    EXPECT_EQ(why, Refusal::Fifo);
}

TEST(Receipt, AFileLargerThanAReceiptIsNotRead) {
    vorn::test::RecordsShare share;
    // Three bytes for the first line plus kReceiptLimit more are over the limit. The second file
    // is exactly kReceiptLimit bytes long and must still be read, so the limit itself is allowed.
    TestFolder::write(share.at("c.002"), "x\r\n" + std::string(kReceiptLimit, 'y'));
    TestFolder::write(share.at("d.002"), "x\r\n" + std::string(kReceiptLimit - 3, 'y'));
    Refusal why = Refusal::None;
    bool tooLarge = false;
    EXPECT_TRUE(Receipt::read(share.files, "X:\\c.002", why, tooLarge).empty());
    EXPECT_TRUE(tooLarge);
    // tooLarge is still true from the read before, so this also shows that a read clears it.
    EXPECT_EQ(Receipt::read(share.files, "X:\\d.002", why, tooLarge).line(0), "x");
    EXPECT_FALSE(tooLarge);
}

} // namespace

// Every receipt is read by the sender's program, which may run under another account: it gets
// the read rights of the folder it lies in, whatever mask the server was started with, new or
// written over an older receipt of the server's own rights.
TEST(Receipt, EachKindIsReadableAsItsFolderIsWhateverTheUmask) {
    // For a new receipt the expected mode is what the mask leaves of 0666, plus the folder's read
    // bits for group and others. Folder 0755 with mask 077 gives 0600 | 0044 = 0644, and folder
    // 0700 with mask 022 stays at 0644.
    const struct {
        mode_t folder, umask;
        mode_t expected;
    } cases[] = {
        {0755, 077, 0644}, {0755, 022, 0644}, {0750, 077, 0640},
        {0700, 077, 0600}, {0700, 022, 0644}, // the mask's own rights are not taken away
    };
    const Receipt receipts[] = {
        Receipt::takenOver("16-12-2025 07:00:00", "612345678901"),
        Receipt::posted(DateTime::ymd(2025, 12, 16), "612345678901"),
        Receipt::outcomeRegistered("20251217", "CONSEGNATO", ""),
    };
    for (const auto& c : cases) {
        for (const Receipt& r : receipts) {
            for (const bool overOld : {false, true}) {
                // The modes appear in decimal in this trace: folder 0755 is printed as 493.
                SCOPED_TRACE(std::to_string(c.folder) + " " + std::to_string(c.umask) + " " +
                             receiptEnding(r.kind()) + (overOld ? " over an old one" : ""));
                // A new share for each combination, so that no older receipt or folder mode
                // carries over from the last one.
                vorn::test::RecordsShare share;
                const std::string name = std::string("c") + receiptEnding(r.kind());
                if (overOld) {
                    TestFolder::write(share.at(name), "old");
                    std::filesystem::permissions(share.at(name),
                                                 std::filesystem::perms::owner_read |
                                                     std::filesystem::perms::owner_write);
                }
                // The folder's mode has to be set before the write, which takes the read rights
                // from it.
                ASSERT_EQ(::chmod(share.intake.c_str(), c.folder), 0);
                // The mask belongs to the whole process. It is put back right after the write,
                // before the next ASSERT can leave the test and pass it on to later ones.
                const mode_t before = ::umask(c.umask);
                const Refusal why = r.write(share.files, "X:\\" + name);
                ::umask(before);
                ::chmod(share.intake.c_str(), 0755);
                ASSERT_EQ(why, Refusal::None);
                struct stat st {};
                ASSERT_EQ(::stat(share.at(name).c_str(), &st), 0);
                // Over an old receipt the mask plays no part: the old 0600 is kept and the
                // folder's read bits are added. Folder 0750 gives 0640, and folder 0700 gives 0600
                // even with mask 022, where a new file would get 0644.
                EXPECT_EQ(st.st_mode & 0777, overOld ? (0600 | (c.folder & 0044)) : c.expected);
                EXPECT_EQ(TestFolder::read(share.at(name)), r.bytes());
            }
        }
    }
}
