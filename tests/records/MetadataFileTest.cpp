// The metadata file: its two lines read under the size limit and guarded, its record by named
// field, and the extended file the take-over writes, byte for byte and read back.
#include "records/metadata_file.h"

#include "records/text_lines.h"
#include "records_share.h"

#include <gtest/gtest.h>

using namespace vorn::records;
using vorn::platform::Refusal;
using vorn::test::TestFolder;

namespace {

// A record of `count` fields "f0", "f1", ...
std::vector<std::string> fieldsOf(size_t count) {
    std::vector<std::string> f;
    for (size_t i = 0; i < count; ++i)
        f.push_back("f" + std::to_string(i));
    return f;
}

std::string joined(const std::vector<std::string>& f) { return joinFields(f, f.size()); }

TEST(MetadataFile, ParsesItsTwoLines) {
    struct Case {
        const char* bytes;
        MetadataFile::Status status;
        const char* header;
        const char* record;
    };
    const Case cases[] = {
        {"n1;n2\r\nv1;v2\r\n\r\n", MetadataFile::Status::Read, "n1;n2", "v1;v2"},
        {"n1;n2\nv1;v2", MetadataFile::Status::Read, "n1;n2", "v1;v2"},
        {"n1\r\n\r\n", MetadataFile::Status::Read, "n1", ""},
        {"n1\r\n", MetadataFile::Status::NoRecord, "n1", ""},
        {"n1", MetadataFile::Status::NoRecord, "n1", ""},
        {"", MetadataFile::Status::NoRecord, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
        const MetadataFile file = MetadataFile::parse(c.bytes);
        EXPECT_EQ(file.status(), c.status);
        EXPECT_EQ(file.header(), c.header);
        EXPECT_EQ(file.recordLine(), c.record);
    }
}

TEST(MetadataFile, NamesTheFieldsOfItsRecord) {
    std::vector<std::string> f = fieldsOf(30);
    f[meta::kColour] = "1";
    f[meta::kDuplex] = "0";
    f[meta::kCover] = "yes"; // only "1" switches on
    const MetadataRecord r(joined(f));
    EXPECT_EQ(r.count(), 30u);
    EXPECT_TRUE(r.colour());
    EXPECT_FALSE(r.duplex());
    EXPECT_FALSE(r.cover());
    EXPECT_EQ(r.field(meta::kName), "f5");
    EXPECT_EQ(r.field(meta::kSenderCap), "f21");
    EXPECT_EQ(r.clsid(), "f28");
    EXPECT_EQ(r.trackCode(), "f29");
    EXPECT_EQ(r.field(30), "");
    EXPECT_TRUE(r.canBeTakenOver());

    const MetadataRecord shortOne("a;b");
    EXPECT_FALSE(shortOne.colour());
    EXPECT_EQ(shortOne.clsid(), "");
    EXPECT_FALSE(shortOne.canBeTakenOver());
    EXPECT_EQ(MetadataRecord("").count(), 0u);
}

TEST(MetadataFile, TheRecordsBlocksFoldAtTheTwoLineRule) {
    // Name and care-of, or the two address lines, joined by a blank and folded once after
    // the last word within 36 characters; a block always spans two lines.
    const struct {
        const char *first, *second, *block;
    } cases[] = {
        {"MARIO ROSSI", "", "MARIO ROSSI \xA7"},
        {"MARIO ROSSI", "PRESSO BIANCHI", "MARIO ROSSI PRESSO BIANCHI\xA7"},
        {"MARIO ROSSI", "PRESSO STUDIO LEGALE BIANCHI E ASSOCIATI",
         "MARIO ROSSI PRESSO STUDIO LEGALE\xA7"
         "BIANCHI E ASSOCIATI"},
        {"", "", " \xA7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.first) + "|" + c.second);
        MetadataRecord r;
        r.set(meta::kName, c.first);
        r.set(meta::kCareOf, c.second);
        r.set(meta::kAddress1, c.first);
        r.set(meta::kAddress2, c.second);
        EXPECT_EQ(r.nameBlock(), c.block);
        EXPECT_EQ(r.addressBlock(), c.block);
    }
    // Setting a field beyond the last extends the record with empty fields.
    MetadataRecord r("a;b");
    r.set(meta::kCompany, "oxel");
    EXPECT_EQ(r.count(), meta::kCompany + 1);
    EXPECT_EQ(r.field(1), "b");
    EXPECT_EQ(r.field(meta::kTitle), "");
    EXPECT_EQ(r.companyCode(), "ox");
    EXPECT_EQ(r.logoCode(), "OX");
    r.set(0, "z");
    EXPECT_EQ(r.count(), meta::kCompany + 1);
    EXPECT_EQ(r.field(0), "z");
}

TEST(MetadataFile, TheExtendedFileKeepsTwentyEightFieldsAndAddsClsidAndCode) {
    struct Case {
        size_t fields;
        size_t headerNames;
        std::string header; // of the extended file
        std::string record;
    };
    const std::string clsid = "0123ABCD-0000-1111-2222-333344445555";
    const std::vector<Case> cases = {
        // Exactly 28: the column names stay as they are, also when there are fewer of them.
        {28, 28, joined(fieldsOf(28)), joined(fieldsOf(28))},
        {28, 3, "f0;f1;f2", joined(fieldsOf(28))},
        // More than 28 (a record extended before): both cut to 28, names padded when fewer.
        {30, 30, joined(fieldsOf(28)), joined(fieldsOf(28))},
        {31, 2, "f0;f1" + std::string(26, ';'), joined(fieldsOf(28))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        const MetadataFile file = MetadataFile::parse(joined(fieldsOf(c.headerNames)) + "\r\n" +
                                                      joined(fieldsOf(c.fields)));
        const ExtendedMetadata ext = file.extended(clsid, "RM1234567890");
        EXPECT_EQ(ext.header, c.header + ";vorn_CLSID;vorn_TRACKCODE");
        EXPECT_EQ(ext.record, c.record + ";" + clsid + ";RM1234567890");
        EXPECT_EQ(ext.bytes(), ext.header + "\r\n" + ext.record + "\r\n\r\n\r\n\r\n\r\n\r\n");
        // Read back, the record names the CLSID and the code as fields 28 and 29.
        const MetadataRecord back = MetadataFile::parse(ext.bytes()).record();
        EXPECT_EQ(back.count(), meta::kFields);
        EXPECT_EQ(back.clsid(), clsid);
        EXPECT_EQ(back.trackCode(), "RM1234567890");
        // The production database's row: the 30 fields and two empty ones after them.
        std::vector<std::string> row = fieldsOf(28);
        row.insert(row.end(), {clsid, "RM1234567890", "", ""});
        EXPECT_EQ(ext.rowFields(30), row);
    }
    // Padded to the columns asked for.
    const ExtendedMetadata few{"h", "a;b"};
    EXPECT_EQ(few.rowFields(6), (std::vector<std::string>{"a", "b", "", "", "", ""}));
}

TEST(MetadataFile, ReadsUnderTheLimitAndRefusesWhatIsPlanted) {
    vorn::test::RecordsShare share;
    TestFolder::write(share.at("doc.txt"), "n\r\nr;1\r\n");
    TestFolder::write(share.at("big.txt"), "n\r\n" + std::string(3000, 'x'));
    share.plantLink("link.txt");
    share.plantFifo("fifo.txt");

    const MetadataFile ok = MetadataFile::read(share.files, "X:\\doc.txt", 1024);
    EXPECT_TRUE(ok.ok());
    EXPECT_EQ(ok.record().field(1), "1");

    const MetadataFile big = MetadataFile::read(share.files, "X:\\big.txt", 1024);
    EXPECT_EQ(big.status(), MetadataFile::Status::TooLarge);
    EXPECT_EQ(MetadataFile::read(share.files, "X:\\big.txt", 4096).status(),
              MetadataFile::Status::Read);

    const MetadataFile link = MetadataFile::read(share.files, "X:\\link.txt", 1024);
    EXPECT_EQ(link.status(), MetadataFile::Status::Refused);
    EXPECT_EQ(link.refusal(), Refusal::Link);
    EXPECT_EQ(MetadataFile::read(share.files, "X:\\fifo.txt", 1024).refusal(), Refusal::Fifo);
    EXPECT_EQ(MetadataFile::read(share.files, "X:\\none.txt", 1024).refusal(), Refusal::Missing);

    EXPECT_EQ(metadataLimit(0), 1024u);
    EXPECT_EQ(metadataLimit(64), 65536u);
}

TEST(MetadataFile, TheExtendedFileReplacesTheOldWholeAndNeverALink) {
    vorn::test::RecordsShare share;
    TestFolder::write(share.at("doc.txt"), "n0;n1\r\nv0;v1\r\n");
    const MetadataFile file = MetadataFile::read(share.files, "X:\\doc.txt", 1024);
    const ExtendedMetadata ext = file.extended("C", "K");
    ASSERT_EQ(MetadataFile::write(share.files, "X:\\doc.txt", ext), Refusal::None);
    EXPECT_EQ(TestFolder::read(share.at("doc.txt")),
              "n0;n1;vorn_CLSID;vorn_TRACKCODE\r\nv0;v1;C;K\r\n\r\n\r\n\r\n\r\n\r\n");

    share.plantLink("link.txt");
    EXPECT_EQ(MetadataFile::write(share.files, "X:\\link.txt", ext), Refusal::Link);
    EXPECT_EQ(TestFolder::read(share.outside), "kept");
}

} // namespace
