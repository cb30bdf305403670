// The job's plan: names, batches, boxes and the rows of a document, all without a file.
#include "jobs/job_plan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vorn;
using namespace vorn::jobs;

namespace {

// A record of 30 fields: a recipient with a care-of line, a sender, a cover and duplex flag.
std::vector<std::string> sampleFields() {
    // The vector starts as meta::kFields empty strings, so a field not set below reads as "" and
    // still keeps its place between the separators joined() writes.
    std::vector<std::string> f(meta::kFields);
    f[meta::kSendDate] = "16/12/2025";
    // The blanks around the value exercise trimming: reference() and the last card cell are both
    // expected as "RIF7".
    f[meta::kSpare2] = "  RIF7 ";
    f[meta::kTitle] = "Sig.";
    f[meta::kName] = "MARIO ROSSI";
    f[meta::kCareOf] = "PRESSO BIANCHI";
    f[meta::kAddress1] = "VIA ROMA 7";
    f[meta::kCap] = "20121";
    f[meta::kTown] = "MILANO";
    f[meta::kProvince] = "MI";
    f[meta::kTariff] = "RS";
    // From this one value companyCode() must give "ox" and logoCode() "OX": the first two letters
    // as written, then in upper case.
    f[meta::kCompany] = "ox-extra";
    f[meta::kSenderTitle] = "Spett.";
    f[meta::kSenderName] = "OXEL SRL";
    // The index skips a field, which stays empty; empty parts of the sender show up as doubled §
    // marks in the expected senderBlock().
    f[meta::kSenderName + 2] = "VIA VERDI 2";
    f[meta::kSenderCap] = "10121";
    f[meta::kSenderTown] = "TORINO";
    f[meta::kSenderProvince] = "TO";
    f[meta::kColour] = "0";
    f[meta::kDuplex] = "1";
    f[meta::kCover] = "1";
    f[meta::kClsid] = "B0000000-0000-0000-0000-000000000007";
    f[meta::kTrack] = "987654321097";
    return f;
}

// Puts ";" before each field but the first, so n fields give n - 1 separators. Nothing is escaped:
// a sample value holding ";" would be read back as two fields.
std::string joined(const std::vector<std::string>& f) {
    std::string line;
    for (size_t i = 0; i < f.size(); ++i)
        line += (i ? ";" : "") + f[i];
    return line;
}

} // namespace

TEST(JobPlan, TheRecordNamesItsFields) {
    const DocumentRecord r = DocumentRecord(joined(sampleFields()));
    EXPECT_FALSE(r.colour());
    EXPECT_TRUE(r.duplex());
    EXPECT_TRUE(r.cover());
    EXPECT_EQ(r.reference(), "RIF7");
    EXPECT_EQ(r.title(), "Sig.");
    EXPECT_EQ(r.nameBlock(), "MARIO ROSSI PRESSO BIANCHI§");
    EXPECT_EQ(r.addressBlock(), "VIA ROMA 7 §");
    EXPECT_EQ(r.capTown(), "20121 MILANO MI");
    EXPECT_EQ(r.companyCode(), "ox");
    EXPECT_EQ(r.logoCode(), "OX");
    EXPECT_EQ(r.tariff(), "RS");
    EXPECT_EQ(r.clsid(), "B0000000-0000-0000-0000-000000000007");
    EXPECT_EQ(r.trackCode(), "987654321097");
    EXPECT_EQ(r.senderBlock(), "Spett.§OXEL SRL §§VIA VERDI 2 §§10121 TORINO TO");
    // A short record answers "" beyond its end, never out of range.
    const DocumentRecord shortOne = DocumentRecord("a;b");
    EXPECT_EQ(shortOne.trackCode(), "");
    // A missing flag counts as off.
    EXPECT_FALSE(shortOne.cover());
}

TEST(JobPlan, WaitingDocumentsBatchesAndNames) {
    const WaitingDocument d = waitingDocument(
        "B0000000-0000-0000-0000-000000000001_20251216070000_PE_OX_lettera.txt", "EU|0164", 17);
    EXPECT_EQ(d.pdfName, "B0000000-0000-0000-0000-000000000001_20251216070000_PE_OX_lettera.pdf");
    EXPECT_EQ(d.clsid, "B0000000-0000-0000-0000-000000000001");
    EXPECT_EQ(d.pages, 17);

    // The limit lies between 16 and 17 pages: 16 is still "008", 17 is already "009". A count of 0
    // falls into "008" as well.
    const struct {
        int pages;
        const char* batch;
    } batches[] = {{0, "008"}, {1, "008"}, {16, "008"}, {17, "009"}, {900, "009"}};
    // EXPECT_STREQ compares the characters; EXPECT_EQ on two char pointers would compare
    // addresses.
    for (const auto& c : batches)
        EXPECT_STREQ(batchOf(c.pages), c.batch) << c.pages;

    // The time in the name stops at the minute, so two jobs with the same code and customer in one
    // minute would get the same name.
    const JobNames n = jobNames(platform::DateTime::ymd(2025, 12, 16, 7, 2, 0), "00001234", "OXEL",
                                "W:\\out\\PE", "X:\\qmz_ftp\\_backup\\OX");
    EXPECT_EQ(n.jobName, "20251216_0702_00001234_OXEL");
    EXPECT_EQ(n.jobFolder, "W:\\out\\PE\\20251216_0702_00001234_OXEL");
    EXPECT_EQ(n.backupJob, "X:\\qmz_ftp\\_backup\\OX\\20251216_0702_00001234_OXEL");
    // The batch folder ends in a backslash, unlike the job folder, so a file name can be appended
    // directly.
    EXPECT_EQ(batchFolder(n.jobFolder, "009"), n.jobFolder + "\\009\\");
    EXPECT_EQ(printName(12, "a.pdf"), "000012_a.pdf");
    // The empty third argument keeps its place between two bars, so the batch stays the fifth
    // field.
    EXPECT_EQ(guTake("PE", "OX", "", "008"), "GU|PE|OX||008");
}

TEST(JobPlan, BoxesFillAndOpenTheNext) {
    EXPECT_EQ(boxSize(3), 3u);
    // A size of zero or less falls back to 250.
    EXPECT_EQ(boxSize(0), 250u);
    EXPECT_EQ(boxSize(-5), 250u);
    BoxCount boxes;
    std::vector<std::string> texts;
    // Each text is the basin's code, the place in the box, then the box number. With three to a
    // box, EU fills box 1, three NO fill box 2, and the fourth NO opens box 3 at place 1.
    for (const char* basin : {"EU|1", "EU|1", "EU|1", "NO|2", "NO|2", "NO|2", "NO|2"})
        texts.push_back(boxes.next(basin, 3));
    EXPECT_EQ(texts, (std::vector<std::string>{"EU 1 - 1", "EU 2 - 1", "EU 3 - 1", "NO 1 - 2",
                                               "NO 2 - 2", "NO 3 - 2", "NO 1 - 3"}));
    // A document taken back gives its place back: the count is a value.
    const BoxCount before = boxes;
    // This call takes "NO 2 - 3"; once the copy is put back, the next call must get that same
    // place again.
    boxes.next("NO|2", 3);
    boxes = before;
    EXPECT_EQ(boxes.next("NO|2", 3), "NO 2 - 3");
}

TEST(JobPlan, TheRowsOfADocumentAgreeWithItsCsvRow) {
    const DocumentRecord r(sampleFields());
    RowContext context;
    context.batchFolder = "PE\\20251216_0702_00001234_OXEL\\008\\";
    context.letter = "R";
    context.card = CardConstants{"1C", "30001234", "00777", "RACCOMANDATA RK"};
    context.approval = "DCP/00123/2025";
    context.firmText = "VORN ZIRA";
    context.jobDate = platform::DateTime::ymd(2025, 12, 16);
    // The 3 is the position, padded to "000003" in the CSV file name, the card and the listing;
    // the 6 goes unpadded into csv[5].
    const DocumentRows rows = documentRows(r, DocumentPlace{3, 6, "doc.pdf", "EU 3 - 1"}, context);

    const records::CsvRow& csv = rows.csv;
    EXPECT_EQ(csv[5], "6");
    EXPECT_EQ(csv[6], "000003_doc.pdf");
    EXPECT_EQ(csv[40], context.batchFolder);
    EXPECT_EQ(rows.guLine, "987654321097|R|MILANO|MARIO ROSSI|||||||20121|VIA ROMA 7|||");

    const std::vector<std::string> card = rows.card.cells();
    // A wrong cell count ends the test here, before the indexes up to 11 are read.
    ASSERT_EQ(card.size(), 12u);
    EXPECT_EQ(card[0], "000003");
    EXPECT_EQ(card[1], csv[0] + "§" + csv[1] + "§" + csv[2] + "§" + csv[3] + "§" + csv[4]);
    EXPECT_EQ(card[2], "EU 3 - 1");
    EXPECT_EQ(card[3], "RACCOMANDATA RK");
    EXPECT_EQ(card[4], context.approval);
    EXPECT_EQ(card[5], csv[35]);
    // The expected value comes from the same function, so this checks which inputs reach the card,
    // not the encoding itself.
    EXPECT_EQ(card[6], cardDataMatrix(context.card, r.fields(), 3, context.approval, csv[35]));
    EXPECT_EQ(card[7], csv[35]);
    EXPECT_EQ(card[8], "VORN ZIRA");
    EXPECT_EQ(card[9], "16/12/2025");
    EXPECT_EQ(card[10], r.senderBlock());
    EXPECT_EQ(card[11], "RIF7");

    // Box text, csv[35] and csv[2] carry a leading apostrophe in the listing; the other five cells
    // stand bare.
    EXPECT_EQ(rows.listing.cells(),
              (std::vector<std::string>{"000003", "'EU 3 - 1", "'" + csv[35], csv[0], csv[1],
                                        "'" + csv[2], csv[3], csv[4]}));
}
