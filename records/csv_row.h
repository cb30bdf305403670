// The CSV files of a job that readers outside the server take: the general CSV of the output
// root (one row per shipped document across all jobs) and the batch CSV of each batch folder.
// Windows-1252 text with CR LF line ends, written line by line as the documents are built;
// fields are joined by ";" and never quoted or escaped, so a field that holds ";" shifts the
// later ones.
#pragma once

#include "records/line_file.h"
#include "records/metadata_file.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::records {

inline constexpr size_t kCsvFields = 51;
using CsvRow = std::array<std::string, kCsvFields>;

// What a row holds in each column (csvFields). The column-name lines name the columns as the
// readers of the files know them, which is not always what the rows carry there: the recipient
// block fills the columns named "COGNOMENOME" to "PROV", the sender those named
// "VORN_USIFUTURI41" to "49" (the general CSV) or "mitt_TITOLO" to "mitt_STATO" (the batch CSV).
namespace csv {
inline constexpr size_t kTitle = 0;        // metadata title
inline constexpr size_t kNameBlock = 1;    // name and care-of, on two lines ("§")
inline constexpr size_t kAddressBlock = 2; // the two address lines, on two lines ("§")
inline constexpr size_t kCapTown = 3;      // CAP, town, province
inline constexpr size_t kExtraLine = 4;    // never filled
inline constexpr size_t kPages = 5;        // pages with cover pages and duplex padding
inline constexpr size_t kPrintName = 6;    // "000001_" + PDF name
inline constexpr size_t kSendDate = 7;
inline constexpr size_t kCareOf = 11;
inline constexpr size_t kClient = 20; // first two characters of the company field
inline constexpr size_t kTariff = 24;
inline constexpr size_t kClsid = 34;
inline constexpr size_t kTrack = 35;
inline constexpr size_t kProductTariff = 36; // the tariff again
inline constexpr size_t kColour = 37;        // "1" or "0"
inline constexpr size_t kDuplex = 38;
inline constexpr size_t kCover = 39;
inline constexpr size_t kBatchFolder = 40; // batchFolderRelative
inline constexpr size_t kSenderTitle = 41; // the sender's nine fields, 41 to 49
inline constexpr size_t kSenderCountry = 49;
} // namespace csv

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

// What a document's CSV row needs beside its record.
struct CsvDocument {
    const MetadataRecord* record = nullptr; // recMETA, fields 0 to 29
    int pageTotal = 0;                      // csv::kPages
    size_t position = 0;                    // place in the batch, from 1
    std::string pdfName;                    // the document's PDF name
    std::string batchFolder;                // csv::kBatchFolder
};
// The 51 fields of the row (see csv::).
CsvRow csvFields(const CsvDocument& doc);
// The row as one line (without its line end).
std::string csvLine(const CsvRow& row);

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

// A CSV file read back whole, for a job taken up after a stop: it tells whether a row already
// stands in the file and appends the rows that do not, each with its line end, the text taking
// what was written.
class CsvFileText {
public:
    CsvFileText(platform::FileLayer& files, std::string path);
    bool empty() const { return text_.empty(); }
    // Whether the row (csvLine, without its line end) stands in the file with its line end.
    bool holds(std::string_view line) const;
    // Appends the row; false when it could not be written.
    bool append(std::string_view line);
    // Appends the batch CSV's column-name line.
    bool appendBatchHeader() { return append(batchCsvHeader()); }
    // Reads the file again, after another writer added to it.
    void reread();

private:
    platform::FileLayer* files_;
    std::string path_;
    std::string text_;
};

} // namespace vorn::records
