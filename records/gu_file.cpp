/*
 * Formats the lines and name of a batch's GU file, writes the file and removes it when it is not
 * to be kept. GuFile collects document lines in memory, and only write touches the disk, with the
 * first line built from the lines collected so far.
 */
#include "records/gu_file.h"

#include "platform/file_layer.h"
#include "platform/vb_format.h"
#include "platform/vb_text.h"

namespace vorn::records {

std::string pipeSafe(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c == '|')
            c = ' ';
    return out;
}

std::string acceptanceFirm(std::string_view firm) {
    return vb::equalsNoCase(firm, "QEMAR Gas & Luce S.p.A.") ? std::string("QEMAR")
                                                             : std::string(firm);
}

std::string guFileName(const platform::DateTime& jobDate, std::string_view firm,
                       std::string_view suffix, std::string_view guNumber) {
    return "VR_" + vb::Format(jobDate, "yyyymmdd") + "_" + std::string(firm) + std::string(suffix) +
           "_" + std::string(guNumber) + ".GU";
}

std::string guFirstLine(std::string_view guNumber, std::string_view firm, std::string_view suffix,
                        size_t documents, const platform::DateTime& jobDate) {
    return "R|" + std::string(guNumber) + "|" + std::string(firm) + std::string(suffix) + "|" +
           std::to_string(documents) + "|" + vb::Format(jobDate, "dd/mm/yyyy");
}

std::string guDocumentLine(const std::vector<std::string>& record, std::string_view letter) {
    // A record too short to hold the field gives an empty text.
    const auto field = [&](size_t i) { return pipeSafe(i < record.size() ? record[i] : ""); };
    // Fields not set below stay empty but keep their "|", so a line has 14 separators. The letter
    // does not pass through pipeSafe and must not hold a "|" itself.
    std::vector<std::string> f(15);
    f[0] = field(meta::kTrack);
    f[1] = letter;
    f[2] = field(meta::kTown);
    f[3] = field(meta::kName);
    f[10] = field(meta::kCap);
    f[11] = field(meta::kAddress1);
    return vb::Join(f, "|");
}

bool guCleanUp(platform::FileLayer& files, const std::string& guFile, std::string_view company) {
    if (!files.isFile(guFile))
        return false;
    const std::optional<std::string> text = files.readAll(guFile);
    // The first line ends in CR LF, so splitting gives two parts, the line and an empty rest; one
    // document line makes it three. A file that cannot be read does not count as header only.
    const bool headerOnly = text && vb::Split(*text, kCrLf).size() == 2;
    if (headerOnly || company == "NORV" || company == "VELM")
        return files.removeFile(guFile);
    return false;
}

std::string GuFile::bytes() const {
    // The count is taken at each call, so lines added after a write appear in the file only after
    // another write.
    std::string text = guFirstLine(guNumber_, firm_, suffix_, lines_.size(), jobDate_) + kCrLf;
    for (const std::string& line : lines_)
        text += line + kCrLf;
    return text;
}

bool GuFile::write(platform::FileLayer& files, const std::string& path) const {
    return files.replace(path, bytes());
}

} // namespace vorn::records
