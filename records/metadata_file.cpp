/*
 * Cuts a customer's record into numbered fields, composes the text blocks the products print from
 * them, and extends the file by two columns at take-over. Bytes go through parse() into a header
 * and a record line; record() splits that line anew at each call, and extended() builds the new
 * header and record that write() puts in the file's place. A short record raises no error on the
 * way, since fields beyond its last read as empty: ok() and canBeTakenOver() are what tell a
 * usable one.
 */
#include "records/metadata_file.h"

#include "platform/vb_text.h"
#include "records/text_lines.h"

namespace vorn::records {

std::string joinFields(const std::vector<std::string>& fields, size_t count) {
    std::string out;
    for (size_t i = 0; i < count; ++i) {
        if (i)
            out += ';';
        if (i < fields.size())
            out += fields[i];
    }
    return out;
}

MetadataRecord::MetadataRecord(std::string_view line) : fields_(vb::Split(line, ";")) {}

const std::string& MetadataRecord::field(size_t i) const {
    // The result is a reference, so a missing field needs a string that outlives the call.
    static const std::string none;
    return i < fields_.size() ? fields_[i] : none;
}

void MetadataRecord::set(size_t i, std::string value) {
    if (i >= fields_.size())
        fields_.resize(i + 1);
    fields_[i] = std::move(value);
}

std::string accAPO(std::string_view text) {
    if (text.size() <= 36)
        return std::string(text);
    const std::string h = vb::Left(text, 80);
    const std::vector<std::string> words = vb::Split(h, " ");
    std::string a = words.empty() ? std::string() : words[0];
    for (size_t k = 1; k < words.size(); ++k) {
        // The 1 is the blank before the word. Words of 20, 15 and 10 characters: 20 + 1 + 15 = 36
        // still fits, 36 + 1 + 10 = 47 does not, so the sign takes the place of the blank at index
        // 36 and the rest starts at 37.
        if (a.size() + 1 + words[k].size() > 36)
            return a + "\xA7" + h.substr(a.size() + 1);
        a += " " + words[k];
    }
    // Reached only when the 80 characters hold no blank: the text comes back cut but not folded.
    return a;
}

std::string twoLineBlock(std::string_view text) {
    std::string s = accAPO(text);
    // Covers both texts that accAPO() leaves unfolded: one of at most 36 characters and a long one
    // without a blank.
    if (s.find('\xA7') == std::string::npos)
        s += "\xA7";
    return s;
}

std::string MetadataRecord::reference() const { return vb::Trim(field(meta::kSpare2)); }

std::string MetadataRecord::nameBlock() const {
    return twoLineBlock(field(meta::kName) + " " + field(meta::kCareOf));
}

std::string MetadataRecord::addressBlock() const {
    return twoLineBlock(field(meta::kAddress1) + " " + field(meta::kAddress2));
}

std::string MetadataRecord::capTown() const {
    return field(meta::kCap) + " " + field(meta::kTown) + " " + field(meta::kProvince);
}

std::string MetadataRecord::companyCode() const { return vb::Left(field(meta::kCompany), 2); }

std::string MetadataRecord::logoCode() const { return vb::UCase(companyCode()); }

std::string MetadataRecord::senderBlock() const {
    // The sender's name and address follow its title: fields 17 and 18, then 19 and 20.
    return field(meta::kSenderTitle) + "\xA7" +
           twoLineBlock(field(meta::kSenderName) + " " + field(meta::kSenderCareOf)) + "\xA7" +
           twoLineBlock(field(meta::kSenderAddress) + " " + field(meta::kSenderHamlet)) + "\xA7" +
           field(meta::kSenderCap) + " " + field(meta::kSenderTown) + " " +
           field(meta::kSenderProvince);
}

std::string extendedRecord(const std::vector<std::string>& fields, std::string_view clsid,
                           std::string_view code) {
    // A record that was extended before loses its old CLSID and code here, so extending it again
    // replaces them. A shorter record is not padded: with 10 fields the CLSID becomes field 10.
    std::string line = joinFields(fields, std::min(fields.size(), meta::kTakenOverFields));
    line.append(";").append(clsid).append(";").append(code);
    return line;
}

std::string MetadataRecord::extended(std::string_view clsid, std::string_view code) const {
    return extendedRecord(fields_, clsid, code);
}

std::string ExtendedMetadata::bytes() const {
    return joinLines({header, record, "", "", "", "", ""});
}

std::vector<std::string> ExtendedMetadata::rowFields(size_t columns) const {
    std::vector<std::string> row = vb::Split(record + ";;", ";");
    // Only ever grows the row: a record of 30 fields gives 32, which stay 32 when fewer columns
    // are asked for.
    if (row.size() < columns)
        row.resize(columns);
    return row;
}

MetadataFile MetadataFile::read(const platform::FileLayer& files, std::string_view path,
                                size_t limit) {
    bool tooLarge = false;
    platform::Refusal why = platform::Refusal::None;
    const std::optional<std::string> bytes = files.readGuarded(path, limit, tooLarge, why);
    MetadataFile file;
    if (bytes)
        file = parse(*bytes);
    else
        file.status_ = tooLarge ? Status::TooLarge : Status::Refused;
    // Set last, because parse() returns a new object whose refusal is None.
    file.why_ = why;
    return file;
}

MetadataFile MetadataFile::parse(std::string_view bytes) {
    MetadataFile file;
    std::vector<std::string> lines = splitLines(bytes, 2);
    // A blank second line still counts as read, with an empty record that canBeTakenOver() then
    // turns down.
    file.status_ = lines.size() == 2 ? Status::Read : Status::NoRecord;
    if (!lines.empty())
        file.header_ = std::move(lines[0]);
    if (lines.size() == 2)
        file.record_ = std::move(lines[1]);
    return file;
}

ExtendedMetadata MetadataFile::extended(std::string_view clsid, std::string_view code) const {
    const MetadataRecord fields = record();
    ExtendedMetadata out;
    out.header = header_;
    // The names are cut, or padded with empty ones, to 28 so that the two new names stand over
    // fields 28 and 29, where the extended record has its CLSID and code.
    if (fields.count() > meta::kTakenOverFields)
        out.header = joinFields(vb::Split(header_, ";"), meta::kTakenOverFields);
    out.header += ";vorn_CLSID;vorn_TRACKCODE";
    out.record = fields.extended(clsid, code);
    return out;
}

platform::Refusal MetadataFile::write(platform::FileLayer& files, std::string_view path,
                                      const ExtendedMetadata& extended) {
    return files.replaceGuarded(path, extended.bytes());
}

} // namespace vorn::records
