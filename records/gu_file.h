// The postal acceptance file (GU file) of each batch of a job: a first line for the batch, then
// one line per document, fields joined by "|", Windows-1252 text with CR LF line ends.
//
// The GU file is read by the postal operator field by field, so a "|" inside a metadata field
// would move every later field of its line: the GU lines (and the DU lines of the jobs) write a
// blank in its place.
#pragma once

#include "platform/datetime.h"
#include "records/line_file.h"
#include "records/metadata_file.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::records {

// A field for a "|"-separated line read by the postal operator: every "|" becomes a blank.
std::string pipeSafe(std::string_view field);

// The acceptance firm: the firm, except that "QEMAR Gas & Luce S.p.A." (letter case ignored)
// is written "QEMAR".
std::string acceptanceFirm(std::string_view firm);
// "VR_" + job date "yyyymmdd" + "_" + firm + suffix + "_" + GU number + ".GU" (firm as given:
// pass acceptanceFirm of the job's firm).
std::string guFileName(const platform::DateTime& jobDate, std::string_view firm,
                       std::string_view suffix, std::string_view guNumber);
// Line 1: "R|" + GU number + "|" + firm + suffix + "|" + documents + "|" + "dd/mm/yyyy".
std::string guFirstLine(std::string_view guNumber, std::string_view firm, std::string_view suffix,
                        size_t documents, const platform::DateTime& jobDate);
// A document's line: code | product letter | town | name | 6 empty | CAP | address | 3 empty
// (fifteen fields), from the record's tracking code, town, name, CAP and first address line
// (MetadataRecord::fields() for a record read by name).
std::string guDocumentLine(const std::vector<std::string>& record, std::string_view letter);

// The GU clean-up at the end of a build: the file is deleted when it holds only its first line,
// and in any case for the companies accepted through the DU lists ("NORV", "VELM"). Answers
// whether the file was deleted; a missing file is left alone.
bool guCleanUp(platform::FileLayer& files, const std::string& guFile, std::string_view company);

// The GU file of one batch: its first line with the count of the documents it names, then one
// line per document (guDocumentLine), written whole with the file layer's replacing write, so
// that the file on disk is the old one or the new one, never a part, and its count is always
// that of its lines.
class GuFile {
public:
    GuFile(std::string guNumber, std::string firm, std::string suffix,
           const platform::DateTime& jobDate)
        : guNumber_(std::move(guNumber)), firm_(std::move(firm)), suffix_(std::move(suffix)),
          jobDate_(jobDate) {}

    // A document's line as guDocumentLine made it.
    void addLine(std::string line) { lines_.push_back(std::move(line)); }
    void addDocument(const std::vector<std::string>& record, std::string_view letter) {
        addLine(guDocumentLine(record, letter));
    }
    size_t documents() const { return lines_.size(); }
    // The file's content: the first line and the document lines, each ending in CR LF.
    std::string bytes() const;
    // Replaces the file at the path text whole; false when it could not be written (the old
    // file, if any, is then as it was).
    bool write(platform::FileLayer& files, const std::string& path) const;

private:
    std::string guNumber_, firm_, suffix_;
    platform::DateTime jobDate_;
    std::vector<std::string> lines_;
};

} // namespace vorn::records
