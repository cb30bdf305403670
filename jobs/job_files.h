// The plain-text files of a job that readers outside the server take: the postal acceptance
// file (GU file) of each batch, the general CSV of the output root (one row per shipped
// document across all jobs) and the batch CSV of each batch folder. All three are Windows-1252
// text with CR LF line ends, written line by line as the documents are built; CSV fields are
// joined by ";" and never quoted or escaped, so a field that holds ";" shifts the later ones.
//
// The GU file is read by the postal operator field by field, so a "|" inside a metadata field
// would move every later field of its line: the GU lines (and the DU lines, du_lists.h) write a
// blank in its place.
#pragma once

#include "platform/appending_file.h"
#include "platform/datetime.h"

#include <array>
#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::platform {
class FileLayer;
}

namespace vorn::jobs {

// Field numbers of the metadata record recMETA.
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
inline constexpr size_t kSenderCap = 21;
inline constexpr size_t kSenderTown = 22;
inline constexpr size_t kSenderProvince = 23;
inline constexpr size_t kSenderCountry = 24;
inline constexpr size_t kColour = 25;
inline constexpr size_t kDuplex = 26;
inline constexpr size_t kCover = 27;
inline constexpr size_t kClsid = 28;
inline constexpr size_t kTrack = 29;
inline constexpr size_t kFields = 30;
} // namespace meta

inline constexpr const char* kCrLf = "\r\n";

// A field for a "|"-separated line read by the postal operator: every "|" becomes a blank.
std::string pipeSafe(std::string_view field);

// --- GU file ---------------------------------------------------------------------------------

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
// (fifteen fields), from the record's fields 29, 10, 5, 9 and 7.
std::string guDocumentLine(const std::vector<std::string>& record, std::string_view letter);

// The GU clean-up at the end of a build: the file is deleted when it holds only its first line,
// and in any case for the companies accepted through the DU lists ("NORV", "VELM"). Answers
// whether the file was deleted; a missing file is left alone.
bool guCleanUp(platform::FileLayer& files, const std::string& guFile, std::string_view company);

// --- CSV files -------------------------------------------------------------------------------

inline constexpr size_t kCsvFields = 51;
using CsvRow = std::array<std::string, kCsvFields>;

// The column names: the general CSV names 51 columns, the batch CSV 61 (their first 41 agree).
const std::array<const char*, 51>& generalCsvColumns();
const std::array<const char*, 61>& batchCsvColumns();
// The column-name lines (names joined by ";", without the line end).
std::string generalCsvHeader();
std::string batchCsvHeader();

inline constexpr const char* kGeneralCsvName = "VornServerZIRA_DaStampare_CsvGenerale";
// Output root + "VornServerZIRA_DaStampare_CsvGenerale.csv" (".xls" with the switch
// logGeneraleCSV_UsaXLSX: the content is the same text).
std::string generalCsvPath(std::string_view outputRoot, bool xlsName);
// Batch folder + job name + "_" + job code + "_VornSeRVer.CSV".
std::string batchCsvPath(std::string_view batchFolder, std::string_view jobName,
                         std::string_view jobCode);
// CSV field 40: tariff folder + "\" + job name + "\" + batch ("008", "009") + "\".
std::string batchFolderRelative(std::string_view tariffFolder, std::string_view jobName,
                                std::string_view batch);

// accAPO: a text of more than 36 characters cut to 80 and folded once with "§" after the last
// word that keeps the first part within 36 characters.
std::string accAPO(std::string_view text);
// accAPO of the text, with "§" appended when it holds none (the block always spans two lines).
std::string twoLineBlock(std::string_view text);

// What a document's CSV row needs beside its record.
struct CsvDocument {
    const std::vector<std::string>* record = nullptr; // recMETA, fields 0 to 29
    int pageTotal = 0;       // field 5: pages with cover pages and duplex padding
    size_t position = 0;     // place in the batch, from 1 (field 6)
    std::string pdfName;     // the document's PDF name (field 6)
    std::string batchFolder; // field 40, batchFolderRelative
};
// The 51 fields of the row: fields 0 to 4 the recipient block, 5 pages, 6 the print file name,
// 7 the send date, 11 the care-of line, 20 the client code, 24 and 36 the tariff, 34 the CLSID,
// 35 the code, 37 to 39 the print flags, 40 the batch folder, 41 to 49 the sender.
CsvRow csvFields(const CsvDocument& doc);
// The row as one line (without its line end).
std::string csvLine(const CsvRow& row);

// --- writing ---------------------------------------------------------------------------------

// A text file written a line at a time, each line followed by CR LF; every write is one append
// that either lands whole or not at all. A file the writer holds (hold()) stays open for its
// lines until release() or the end of the object; otherwise each line opens it again.
class LineFile {
public:
    LineFile(platform::FileLayer& files, std::string path)
        : files_(&files), path_(std::move(path)) {}

    const std::string& path() const { return path_; }
    // Replaces any file of the name with an empty one.
    bool create();
    bool exists() const;
    // Opens the file (created when missing) for the lines to come; false when it cannot be, and
    // the lines then open it one at a time.
    bool hold();
    void release() { held_.close(); }
    bool appendLine(std::string_view line);

private:
    platform::FileLayer* files_;
    std::string path_;
    platform::AppendingFile held_;
};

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

// The general CSV of an output root, opened at every job and held open for the job's rows: a
// file that does not exist yet starts with the column-name line.
class GeneralCsv {
public:
    GeneralCsv(platform::FileLayer& files, std::string path) : file_(files, std::move(path)) {}
    // Answers false when the file cannot be written. `headerWritten` tells whether it was new.
    bool open(bool* headerWritten = nullptr);
    bool addRow(const CsvRow& row) { return addLine(csvLine(row)); }
    // A row already joined (csvLine).
    bool addLine(std::string_view line) { return file_.appendLine(line); }
    const std::string& path() const { return file_.path(); }

private:
    LineFile file_;
};

// The batch CSV: at its first document, when the new-file flag is set, the column-name line is
// appended before the row (the file is appended to, never replaced). It is held open from its
// first row to the end of the object.
class BatchCsv {
public:
    BatchCsv(platform::FileLayer& files, std::string path, bool newFile)
        : file_(files, std::move(path)), newFile_(newFile) {}
    bool addRow(const CsvRow& row) { return addLine(csvLine(row), rows_ == 0); }
    // A row already joined (csvLine); `first` tells whether it is the batch's first document's,
    // which the column-name line goes before.
    bool addLine(std::string_view line, bool first);
    const std::string& path() const { return file_.path(); }

private:
    LineFile file_;
    bool newFile_;
    size_t rows_ = 0;
};

// The names in a folder the job fills itself (its backup job folder), listed once and kept up to
// date by the job's own moves into it: the name a file goes to is found in whatever letter case
// it has there without listing the folder at every document, as the folder grows with the job.
class FolderNames {
public:
    // Lists the folder; false when it cannot be resolved or listed.
    bool open(const platform::FileLayer& files, std::string_view folder);
    bool isOpen() const { return folder_.has_value(); }
    // The native path a file of this name takes in the folder: the name there in another letter
    // case, else the name as written.
    std::optional<std::filesystem::path> target(std::string_view name) const;
    // A name the job has just put into the folder.
    void add(std::string_view name);

private:
    std::optional<std::filesystem::path> folder_;
    std::map<std::string, std::string, std::less<>> names_; // in capitals -> as in the folder
};

} // namespace vorn::jobs
