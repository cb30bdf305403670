// The CSV rows by named column: where each column's value comes from in the record, what the
// two column-name lines call those columns, and the GU line of a record.
#include "records/csv_row.h"

#include "records/gu_file.h"
#include "records/metadata_file.h"

#include "records_share.h"

#include <gtest/gtest.h>

using namespace vorn::records;

namespace {

// A record whose field i is "m<i>"; the switches on.
std::vector<std::string> record() {
    std::vector<std::string> f;
    for (size_t i = 0; i < meta::kFields; ++i)
        f.push_back("m" + std::to_string(i));
    f[meta::kColour] = "1";
    f[meta::kDuplex] = "1";
    f[meta::kCover] = "2"; // not "1": off
    return f;
}

TEST(CsvRow, EachNamedColumnHoldsItsField) {
    const MetadataRecord r(record());
    const CsvRow row = csvFields({&r, 7, 3, "doc.pdf", "SM\\J\\008\\"});
    const std::pair<size_t, std::string> cells[] = {
        {csv::kTitle, "m4"},
        {csv::kNameBlock, "m5 m6\xA7"},
        {csv::kAddressBlock, "m7 m8\xA7"},
        {csv::kCapTown, "m9 m10 m11"},
        {csv::kExtraLine, ""},
        {csv::kPages, "7"},
        {csv::kPrintName, "000003_doc.pdf"},
        {csv::kSendDate, "m0"},
        {csv::kCareOf, "m6"},
        {csv::kClient, "m1"}, // the first two characters of the company field m15
        {csv::kTariff, "m14"},
        {csv::kClsid, "m28"},
        {csv::kTrack, "m29"},
        {csv::kProductTariff, "m14"},
        {csv::kColour, "1"},
        {csv::kDuplex, "1"},
        {csv::kCover, "0"},
        {csv::kBatchFolder, "SM\\J\\008\\"},
        {csv::kSenderTitle, "m16"},
        {csv::kSenderTitle + 5, "m21"},
        {csv::kSenderCountry, "m24"},
        {50, ""},
    };
    for (const auto& [column, value] : cells)
        EXPECT_EQ(row[column], value) << "column " << column;
}

TEST(CsvRow, BothColumnListsNameTheColumnsTheRowsFill) {
    const std::pair<size_t, const char*> common[] = {
        {csv::kPages, "TOT PAGINE"},           {csv::kPrintName, "NOME_PDF"},
        {csv::kSendDate, "DATA_SPED"},         {csv::kCareOf, "PRESSO"},
        {csv::kClient, "CODCOMPAGNIA"},        {csv::kTariff, "TARIFFA"},
        {csv::kClsid, "VORN_CLSID"},           {csv::kTrack, "VORN_TRACKCODE"},
        {csv::kProductTariff, "VORN_TARIFFA"}, {csv::kColour, "VORN_PRNCOLORE"},
        {csv::kDuplex, "VORN_PRNFRONTERETRO"}, {csv::kCover, "VORN_PRNFRONTESPIZIO"},
        {csv::kBatchFolder, "PATH_PDF"},
    };
    for (const auto& [column, name] : common) {
        EXPECT_STREQ(generalCsvColumns()[column], name);
        EXPECT_STREQ(batchCsvColumns()[column], name);
    }
    EXPECT_STREQ(batchCsvColumns()[csv::kSenderTitle], "mitt_TITOLO");
    EXPECT_STREQ(batchCsvColumns()[csv::kSenderCountry], "mitt_STATO");
    EXPECT_STREQ(generalCsvColumns()[csv::kSenderTitle], "VORN_USIFUTURI41");
    EXPECT_EQ(generalCsvHeader().rfind("VORN_USIFUTURI50"), generalCsvHeader().size() - 16);
    EXPECT_TRUE(batchCsvHeader().ends_with(";VORN_USIFUTURI59;VORN_USIFUTURI60"));
}

// A CSV file read back for a job taken up again: a row that stands in it is seen, one that does
// not is appended with its line end, and the column-name line goes first into an empty file.
TEST(CsvFileText, SeesTheRowsThatStandAndAppendsTheOthers) {
    vorn::test::RecordsShare share;
    vorn::test::TestFolder::write(share.at("b.csv"), "row1\r\nrow22\r\n");
    CsvFileText text(share.files, "X:\\b.csv");
    EXPECT_FALSE(text.empty());
    EXPECT_TRUE(text.holds("row1"));
    EXPECT_TRUE(text.holds("row22"));
    EXPECT_FALSE(text.holds("row2x"));
    EXPECT_FALSE(text.holds("row3"));
    ASSERT_TRUE(text.append("row3"));
    EXPECT_TRUE(text.holds("row3"));
    EXPECT_EQ(vorn::test::TestFolder::read(share.at("b.csv")), "row1\r\nrow22\r\nrow3\r\n");

    CsvFileText fresh(share.files, "X:\\new.csv");
    EXPECT_TRUE(fresh.empty());
    ASSERT_TRUE(fresh.appendBatchHeader());
    ASSERT_TRUE(fresh.append("row1"));
    EXPECT_EQ(vorn::test::TestFolder::read(share.at("new.csv")), batchCsvHeader() + "\r\nrow1\r\n");
    // Another writer's lines are seen once the file is read again.
    vorn::test::TestFolder::write(share.at("new.csv"), "other\r\n");
    EXPECT_FALSE(fresh.holds("other"));
    fresh.reread();
    EXPECT_TRUE(fresh.holds("other"));
    EXPECT_FALSE(fresh.holds("row1"));
}

TEST(GuFile, TheDocumentLineTakesItsFieldsByName) {
    std::vector<std::string> r = record();
    r[meta::kTown] = "MILANO|CENTRO";
    const std::string line = guDocumentLine(r, "R");
    EXPECT_EQ(line, "m29|R|MILANO CENTRO|m5|||||||m9|m7|||");
    // A short record leaves its missing fields empty.
    EXPECT_EQ(guDocumentLine(std::vector<std::string>{"a"}, "X"), "|X|||||||||||||");
}

} // namespace
