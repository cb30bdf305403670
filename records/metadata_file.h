// The metadata file that comes with every customer PDF ("<name>.txt" beside "<name>.pdf"):
// line 1 the column names, line 2 the record, fields separated by ";" (never quoted). The
// take-over extends it: the record keeps its first 28 fields and gains the document's CLSID
// (field 28) and its tracking code (field 29); the column names gain "vorn_CLSID" and
// "vorn_TRACKCODE". Every reader of the file takes it from here, under the size limit of the
// intake (metaMAXKB), read guarded: the file lies where customers write.
#pragma once

#include "platform/file_layer.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::records {

// Field numbers of the record (recMETA).
namespace meta {
inline constexpr size_t kSendDate = 0;
inline constexpr size_t kSpare2 = 2;
inline constexpr size_t kTitle = 4;
inline constexpr size_t kName = 5;
inline constexpr size_t kCareOf = 6;
inline constexpr size_t kAddress1 = 7;
inline constexpr size_t kAddress2 = 8;
inline constexpr size_t kCap = 9;
inline constexpr size_t kTown = 10;
inline constexpr size_t kProvince = 11;
inline constexpr size_t kTariff = 14;
inline constexpr size_t kCompany = 15;
inline constexpr size_t kSenderTitle = 16;
inline constexpr size_t kSenderName = 17;
inline constexpr size_t kSenderCareOf = 18;
inline constexpr size_t kSenderAddress = 19;
inline constexpr size_t kSenderHamlet = 20;
inline constexpr size_t kSenderCap = 21;
inline constexpr size_t kSenderTown = 22;
inline constexpr size_t kSenderProvince = 23;
inline constexpr size_t kSenderCountry = 24;
inline constexpr size_t kColour = 25;
inline constexpr size_t kDuplex = 26;
inline constexpr size_t kCover = 27;
inline constexpr size_t kClsid = 28;
inline constexpr size_t kTrack = 29;
// The fields of an extended record.
inline constexpr size_t kFields = 30;
// The fields a record needs to be taken over, and keeps then.
inline constexpr size_t kTakenOverFields = 28;
} // namespace meta

// The largest metadata file the intake reads: metaMAXKB KiB, 1 KiB at the least.
inline size_t metadataLimit(int metaMAXKB) {
    return static_cast<size_t>(metaMAXKB < 1 ? 1 : metaMAXKB) * 1024;
}

// The first `count` fields joined by ";" (missing ones empty).
std::string joinFields(const std::vector<std::string>& fields, size_t count);
// A record's fields as the take-over writes them: the first 28 (all, when there are fewer),
// then ";" + CLSID + ";" + code (MetadataRecord::extended).
std::string extendedRecord(const std::vector<std::string>& fields, std::string_view clsid,
                           std::string_view code);

// accAPO: a text of more than 36 characters cut to 80 and folded once with "§" after the last
// word that keeps the first part within 36 characters.
std::string accAPO(std::string_view text);
// accAPO of the text, with "§" appended when it holds none (the block always spans two lines).
std::string twoLineBlock(std::string_view text);

// A record (line 2 of the file), by field number; a field beyond the last reads as "", with the
// texts the products take from it by name: the CSV row, the cover page, the postcard and the
// listing all take the same blocks from here.
class MetadataRecord {
public:
    MetadataRecord() = default;
    explicit MetadataRecord(std::string_view line);
    explicit MetadataRecord(std::vector<std::string> fields) : fields_(std::move(fields)) {}

    size_t count() const { return fields_.size(); }
    const std::string& field(size_t i) const;
    const std::vector<std::string>& fields() const { return fields_; }
    // A switch field: "1" is on, anything else off.
    bool flag(size_t i) const { return field(i) == "1"; }
    bool colour() const { return flag(meta::kColour); }
    bool duplex() const { return flag(meta::kDuplex); }
    bool cover() const { return flag(meta::kCover); }
    const std::string& clsid() const { return field(meta::kClsid); }
    const std::string& trackCode() const { return field(meta::kTrack); }
    // Sets field `i`; a field beyond the last extends the record with empty fields.
    void set(size_t i, std::string value);

    // Field 2 trimmed (docRIFERIMENTO).
    std::string reference() const;
    const std::string& title() const { return field(meta::kTitle); }
    const std::string& careOf() const { return field(meta::kCareOf); }
    // The recipient's name and care-of line, and the two address lines, each a two-line block.
    std::string nameBlock() const;
    std::string addressBlock() const;
    // CAP, town and province.
    std::string capTown() const;
    // The company code: the first two characters of field 15.
    std::string companyCode() const;
    // The logo code of a cover page: the company code in capitals.
    std::string logoCode() const;
    const std::string& tariff() const { return field(meta::kTariff); }
    // The sender as the postcard's return block: title, name block, address block, CAP town
    // province, joined by "§".
    std::string senderBlock() const;
    // Enough fields to be taken over (meta::kTakenOverFields).
    bool canBeTakenOver() const { return fields_.size() >= meta::kTakenOverFields; }
    // The record as the take-over writes it: its first 28 fields (all, when it has fewer),
    // then ";" + CLSID + ";" + code.
    std::string extended(std::string_view clsid, std::string_view code) const;

private:
    std::vector<std::string> fields_;
};

// A metadata file after its take-over: the column names and the record, then five empty lines.
struct ExtendedMetadata {
    std::string header;
    std::string record;
    std::string bytes() const;
    // The record by field for the production database's row: its fields and two empty ones
    // after them, at least `columns` in all.
    std::vector<std::string> rowFields(size_t columns) const;
};

// A metadata file as read: its first two lines.
class MetadataFile {
public:
    enum class Status {
        Read,     // both lines
        NoRecord, // read, but no second line
        TooLarge, // more bytes than the limit: not read
        Refused,  // a link, a FIFO ... at the name (refusal()), or not readable at all
    };

    // Reads the file guarded, when it holds at most `limit` bytes.
    static MetadataFile read(const platform::FileLayer& files, std::string_view path, size_t limit);
    // The same over bytes already read.
    static MetadataFile parse(std::string_view bytes);

    Status status() const { return status_; }
    bool ok() const { return status_ == Status::Read; }
    // What the guarded open found (Refusal::None for a regular file).
    platform::Refusal refusal() const { return why_; }
    const std::string& header() const { return header_; }
    // Line 2 as it stands.
    const std::string& recordLine() const { return record_; }
    MetadataRecord record() const { return MetadataRecord(record_); }

    // The file after the take-over of its record with this CLSID and code: the column names
    // cut to 28 when the record has more, + ";vorn_CLSID;vorn_TRACKCODE", and the extended
    // record.
    ExtendedMetadata extended(std::string_view clsid, std::string_view code) const;
    // Replaces the file whole by the extended one (the file layer's guarded replacing write:
    // the old file or the new, never a part; a link or a FIFO at the name is refused).
    static platform::Refusal write(platform::FileLayer& files, std::string_view path,
                                   const ExtendedMetadata& extended);

private:
    Status status_ = Status::Refused;
    platform::Refusal why_ = platform::Refusal::None;
    std::string header_;
    std::string record_;
};

} // namespace vorn::records
