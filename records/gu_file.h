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

// The GU file of one batch: created (replacing one of its name) with its first line.
class GuFile {
public:
    GuFile(platform::FileLayer& files, std::string path) : file_(files, std::move(path)) {}
    bool begin(std::string_view firstLine);
    bool addDocument(const std::vector<std::string>& record, std::string_view letter);
    const std::string& path() const { return file_.path(); }

private:
    LineFile file_;
};

} // namespace vorn::records
