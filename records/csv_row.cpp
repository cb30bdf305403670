/*
 * Builds the rows and column-name lines of the two job CSV files and appends them to disk.
 * csvFields turns a document and its metadata record into a fixed array of fields, csvLine joins
 * it, and GeneralCsv or BatchCsv appends the result, putting the column names first where they are
 * due. CsvFileText keeps a copy of a file's text in memory, so that a resumed job can ask whether
 * a row is already there before appending it. Columns are known only by position, so the name
 * tables and the csv:: indexes must change together.
 */
#include "records/csv_row.h"

#include "platform/file_layer.h"
#include "platform/vb_format.h"
#include "records/metadata_file.h"

namespace vorn::records {

namespace {

// clang-format off
// The 41 columns both files name alike, then what each names after them.
constexpr std::array<const char*, 41> kCommonColumns = {
    "COGNOMENOME", "INDIRIZZO", "CAP", "LOCALITA", "PROV", "TOT PAGINE", "NOME_PDF",
    "DATA_SPED", "KEY", "COGNOME_DEST", "NOME_DEST", "PRESSO", "COGNOME_CONTR", "NOME_CONTR",
    "COGNOMENOME_CONTR", "CFPIVA_CONTR", "COGNOME_ASS", "NOME_ASS", "COGNOMENOME_ASS",
    "CFPIVA_ASS", "CODCOMPAGNIA", "CODTIPOLETTERA", "POLIZZA", "CONVENZIONE", "TARIFFA",
    "PRODOTTO", "RAMO", "AGENZIA", "DATA_ACCETTAZIONE", "DATA_CONSEGNA", "ESITO_CONSEGNA",
    "CODICE_A_BARRE", "CAUSALE", "ANOMALIE", "VORN_CLSID", "VORN_TRACKCODE", "VORN_TARIFFA",
    "VORN_PRNCOLORE", "VORN_PRNFRONTERETRO", "VORN_PRNFRONTESPIZIO", "PATH_PDF",
};
// The rows carry the sender in these columns, as the batch CSV's names say.
constexpr std::array<const char*, 10> kGeneralTail = {
    "VORN_USIFUTURI41", "VORN_USIFUTURI42", "VORN_USIFUTURI43", "VORN_USIFUTURI44",
    "VORN_USIFUTURI45", "VORN_USIFUTURI46", "VORN_USIFUTURI47", "VORN_USIFUTURI48",
    "VORN_USIFUTURI49", "VORN_USIFUTURI50",
};
// Entry i names column 41 + i: "mitt_TITOLO" is column 41, "mitt_STATO" column 49
// (csv::kSenderCountry), and "VORN_USIFUTURI50" column 50, the last one a row has.
constexpr std::array<const char*, 20> kBatchTail = {
    "mitt_TITOLO", "mitt_NOME", "mitt_C/O", "mitt_INDIRIZZO", "mitt_FRAZIONE", "mitt_CAP",
    "mitt_LOCALITA", "mitt_PROVINCIA", "mitt_STATO", "VORN_USIFUTURI50",
    // Named columns the rows never reach: they end at field 50.
    "VORN_USIFUTURI51", "VORN_USIFUTURI52", "VORN_USIFUTURI53", "VORN_USIFUTURI54",
    "VORN_USIFUTURI55", "VORN_USIFUTURI56", "VORN_USIFUTURI57", "VORN_USIFUTURI58",
    "VORN_USIFUTURI59", "VORN_USIFUTURI60",
};
// clang-format on

template <size_t A, size_t B>
constexpr std::array<const char*, A + B> concat(const std::array<const char*, A>& a,
                                                const std::array<const char*, B>& b) {
    // The braces set every pointer to null first; a constexpr function could not leave the array
    // uninitialised before C++20.
    std::array<const char*, A + B> out{};
    for (size_t i = 0; i < A; ++i)
        out[i] = a[i];
    for (size_t i = 0; i < B; ++i)
        out[A + i] = b[i];
    return out;
}

constexpr std::array<const char*, 51> kGeneralColumns = concat(kCommonColumns, kGeneralTail);
constexpr std::array<const char*, 61> kBatchColumns = concat(kCommonColumns, kBatchTail);
// Stops the build when a column is added to the general names but not to the row, or the other way
// round. The batch names are longer than a row, so they have no such check.
static_assert(kGeneralColumns.size() == kCsvFields);

template <size_t N> std::string joinNames(const std::array<const char*, N>& names) {
    std::string out;
    for (size_t i = 0; i < N; ++i) {
        if (i)
            out += ';';
        out += names[i];
    }
    return out;
}

} // namespace

const std::array<const char*, 51>& generalCsvColumns() { return kGeneralColumns; }
const std::array<const char*, 61>& batchCsvColumns() { return kBatchColumns; }
std::string generalCsvHeader() { return joinNames(kGeneralColumns); }
std::string batchCsvHeader() { return joinNames(kBatchColumns); }

// No separator is added, so the output root must already end with one. The same holds for the
// batch folder in batchCsvPath.
std::string generalCsvPath(std::string_view outputRoot, bool xlsName) {
    return std::string(outputRoot) + kGeneralCsvName + (xlsName ? ".xls" : ".csv");
}

std::string batchCsvPath(std::string_view batchFolder, std::string_view jobName,
                         std::string_view jobCode) {
    return std::string(batchFolder) + std::string(jobName) + "_" + std::string(jobCode) + "_" +
           "VornSeRVer.CSV";
}

// The tariff folder comes without a closing separator: "T", "J" and "008" give "T\J\008\".
std::string batchFolderRelative(std::string_view tariffFolder, std::string_view jobName,
                                std::string_view batch) {
    return std::string(tariffFolder) + "\\" + std::string(jobName) + "\\" + std::string(batch) +
           "\\";
}

CsvRow csvFields(const CsvDocument& doc) {
    static const MetadataRecord none;
    // A document without a record reads from an empty one, so the row still gets its page total,
    // print name and batch folder.
    const MetadataRecord& r = doc.record ? *doc.record : none;
    const auto flag = [&](bool on) { return on ? "1" : "0"; };
    // Every field starts as an empty string, and the columns not assigned below stay that way.
    CsvRow f;
    f[csv::kTitle] = r.title();
    f[csv::kNameBlock] = r.nameBlock();
    f[csv::kAddressBlock] = r.addressBlock();
    f[csv::kCapTown] = r.capTown();
    f[csv::kPages] = std::to_string(doc.pageTotal);
    // Position 12 with "a.pdf" gives "000012_a.pdf".
    f[csv::kPrintName] =
        vb::Format(static_cast<int64_t>(doc.position), "000000") + "_" + doc.pdfName;
    f[csv::kSendDate] = r.field(meta::kSendDate);
    f[csv::kCareOf] = r.careOf();
    f[csv::kClient] = r.companyCode();
    f[csv::kTariff] = r.tariff();
    f[csv::kClsid] = r.clsid();
    f[csv::kTrack] = r.trackCode();
    f[csv::kProductTariff] = r.tariff();
    f[csv::kColour] = flag(r.colour());
    f[csv::kDuplex] = flag(r.duplex());
    f[csv::kCover] = flag(r.cover());
    f[csv::kBatchFolder] = doc.batchFolder;
    // Copies the sender's fields as one run, the last included. This needs the meta:: numbers to
    // be consecutive, in the same order as the columns, and to span exactly nine fields, so that
    // the run ends at column 49.
    for (size_t k = 0; k <= meta::kSenderCountry - meta::kSenderTitle; ++k)
        f[csv::kSenderTitle + k] = r.field(meta::kSenderTitle + k);
    return f;
}

// Empty fields keep their separators, so a row has 50 of them however little is filled in.
std::string csvLine(const CsvRow& row) {
    std::string out;
    for (size_t i = 0; i < row.size(); ++i) {
        if (i)
            out += ';';
        out += row[i];
    }
    return out;
}

bool GeneralCsv::open(bool* headerWritten) {
    // Asked before anything is written, because the header line below would itself make the file
    // exist. A file that was already there gets no second header.
    const bool existed = file_.exists();
    if (headerWritten)
        *headerWritten = !existed;
    file_.hold();
    if (existed)
        return true;
    return file_.appendLine(generalCsvHeader());
}

bool BatchCsv::addLine(std::string_view line, bool first) {
    if (rows_ == 0)
        file_.hold();
    // `first` comes from the caller and `rows_` counts this object's rows only; the two can differ
    // when rows are passed in already joined. If the header fails, `rows_` stays 0 and addRow
    // tries it again with the next row.
    if (first && newFile_ && !file_.appendLine(batchCsvHeader()))
        return false;
    // Counted before the append: the header step is over by now, so a row that fails to be written
    // does not make addRow write the header twice.
    ++rows_;
    return file_.appendLine(line);
}

// Keeps a pointer to the file layer, which must outlive this object.
CsvFileText::CsvFileText(platform::FileLayer& files, std::string path)
    : files_(&files), path_(std::move(path)) {
    reread();
}

// The line end is part of the search, so a last row cut off before its CR LF does not count as
// present.
bool CsvFileText::holds(std::string_view line) const {
    return text_.find(std::string(line) + kCrLf) != std::string::npos;
}

bool CsvFileText::append(std::string_view line) {
    const std::string bytes = std::string(line) + kCrLf;
    if (!files_->append(path_, bytes))
        return false;
    // The copy grows only after the disk write succeeded, so `holds` does not report a row that
    // failed to be written.
    text_ += bytes;
    return true;
}

// A file that cannot be read counts as empty text.
void CsvFileText::reread() { text_ = files_->readAll(path_).value_or(""); }

} // namespace vorn::records
