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
    static const std::string none;
    return i < fields_.size() ? fields_[i] : none;
}

std::string extendedRecord(const std::vector<std::string>& fields, std::string_view clsid,
                           std::string_view code) {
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
    file.why_ = why;
    return file;
}

MetadataFile MetadataFile::parse(std::string_view bytes) {
    MetadataFile file;
    std::vector<std::string> lines = splitLines(bytes, 2);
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
