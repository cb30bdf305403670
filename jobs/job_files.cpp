#include "jobs/job_files.h"

#include "platform/file_layer.h"
#include "platform/path_layer.h"
#include "platform/vb_format.h"
#include "platform/vb_text.h"

namespace vorn::jobs {

namespace {

const std::string& field(const std::vector<std::string>& record, size_t i) {
    static const std::string empty;
    return i < record.size() ? record[i] : empty;
}

std::string flag(const std::vector<std::string>& record, size_t i) {
    return field(record, i) == "1" ? "1" : "0";
}

// clang-format off
const std::array<const char*, 51> kGeneralColumns = {
    "COGNOMENOME", "INDIRIZZO", "CAP", "LOCALITA", "PROV", "TOT PAGINE", "NOME_PDF",
    "DATA_SPED", "KEY", "COGNOME_DEST", "NOME_DEST", "PRESSO", "COGNOME_CONTR", "NOME_CONTR",
    "COGNOMENOME_CONTR", "CFPIVA_CONTR", "COGNOME_ASS", "NOME_ASS", "COGNOMENOME_ASS",
    "CFPIVA_ASS", "CODCOMPAGNIA", "CODTIPOLETTERA", "POLIZZA", "CONVENZIONE", "TARIFFA",
    "PRODOTTO", "RAMO", "AGENZIA", "DATA_ACCETTAZIONE", "DATA_CONSEGNA", "ESITO_CONSEGNA",
    "CODICE_A_BARRE", "CAUSALE", "ANOMALIE", "VORN_CLSID", "VORN_TRACKCODE", "VORN_TARIFFA",
    "VORN_PRNCOLORE", "VORN_PRNFRONTERETRO", "VORN_PRNFRONTESPIZIO", "PATH_PDF",
    // The rows carry the sender in these columns, as the batch CSV's names say.
    "VORN_USIFUTURI41", "VORN_USIFUTURI42", "VORN_USIFUTURI43", "VORN_USIFUTURI44",
    "VORN_USIFUTURI45", "VORN_USIFUTURI46", "VORN_USIFUTURI47", "VORN_USIFUTURI48",
    "VORN_USIFUTURI49", "VORN_USIFUTURI50",
};

const std::array<const char*, 61> kBatchColumns = {
    "COGNOMENOME", "INDIRIZZO", "CAP", "LOCALITA", "PROV", "TOT PAGINE", "NOME_PDF",
    "DATA_SPED", "KEY", "COGNOME_DEST", "NOME_DEST", "PRESSO", "COGNOME_CONTR", "NOME_CONTR",
    "COGNOMENOME_CONTR", "CFPIVA_CONTR", "COGNOME_ASS", "NOME_ASS", "COGNOMENOME_ASS",
    "CFPIVA_ASS", "CODCOMPAGNIA", "CODTIPOLETTERA", "POLIZZA", "CONVENZIONE", "TARIFFA",
    "PRODOTTO", "RAMO", "AGENZIA", "DATA_ACCETTAZIONE", "DATA_CONSEGNA", "ESITO_CONSEGNA",
    "CODICE_A_BARRE", "CAUSALE", "ANOMALIE", "VORN_CLSID", "VORN_TRACKCODE", "VORN_TARIFFA",
    "VORN_PRNCOLORE", "VORN_PRNFRONTERETRO", "VORN_PRNFRONTESPIZIO", "PATH_PDF",
    "mitt_TITOLO", "mitt_NOME", "mitt_C/O", "mitt_INDIRIZZO", "mitt_FRAZIONE", "mitt_CAP",
    "mitt_LOCALITA", "mitt_PROVINCIA", "mitt_STATO", "VORN_USIFUTURI50",
    // Named columns the rows never reach: they end at field 50.
    "VORN_USIFUTURI51", "VORN_USIFUTURI52", "VORN_USIFUTURI53", "VORN_USIFUTURI54",
    "VORN_USIFUTURI55", "VORN_USIFUTURI56", "VORN_USIFUTURI57", "VORN_USIFUTURI58",
    "VORN_USIFUTURI59", "VORN_USIFUTURI60",
};
// clang-format on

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

std::string pipeSafe(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c == '|')
            c = ' ';
    return out;
}

// --- GU file ---------------------------------------------------------------------------------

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
    std::vector<std::string> f(15);
    f[0] = pipeSafe(field(record, meta::kTrack));
    f[1] = letter;
    f[2] = pipeSafe(field(record, meta::kTown));
    f[3] = pipeSafe(field(record, meta::kName));
    f[10] = pipeSafe(field(record, meta::kCap));
    f[11] = pipeSafe(field(record, meta::kAddress1));
    return vb::Join(f, "|");
}

bool guCleanUp(platform::FileLayer& files, const std::string& guFile, std::string_view company) {
    if (!files.isFile(guFile))
        return false;
    const std::optional<std::string> text = files.readAll(guFile);
    const bool headerOnly = text && vb::Split(*text, kCrLf).size() == 2;
    if (headerOnly || company == "NORV" || company == "VELM")
        return files.removeFile(guFile);
    return false;
}

// --- CSV files -------------------------------------------------------------------------------

const std::array<const char*, 51>& generalCsvColumns() { return kGeneralColumns; }
const std::array<const char*, 61>& batchCsvColumns() { return kBatchColumns; }
std::string generalCsvHeader() { return joinNames(kGeneralColumns); }
std::string batchCsvHeader() { return joinNames(kBatchColumns); }

std::string generalCsvPath(std::string_view outputRoot, bool xlsName) {
    return std::string(outputRoot) + kGeneralCsvName + (xlsName ? ".xls" : ".csv");
}

std::string batchCsvPath(std::string_view batchFolder, std::string_view jobName,
                         std::string_view jobCode) {
    return std::string(batchFolder) + std::string(jobName) + "_" + std::string(jobCode) + "_" +
           "VornSeRVer.CSV";
}

std::string batchFolderRelative(std::string_view tariffFolder, std::string_view jobName,
                                std::string_view batch) {
    return std::string(tariffFolder) + "\\" + std::string(jobName) + "\\" + std::string(batch) +
           "\\";
}

std::string accAPO(std::string_view text) {
    if (text.size() <= 36)
        return std::string(text);
    const std::string h = vb::Left(text, 80);
    const std::vector<std::string> words = vb::Split(h, " ");
    std::string a = words.empty() ? std::string() : words[0];
    for (size_t k = 1; k < words.size(); ++k) {
        if (a.size() + 1 + words[k].size() > 36)
            return a + "§" + h.substr(a.size() + 1);
        a += " " + words[k];
    }
    return a;
}

std::string twoLineBlock(std::string_view text) {
    std::string s = accAPO(text);
    if (s.find('\xA7') == std::string::npos)
        s += "§";
    return s;
}

CsvRow csvFields(const CsvDocument& doc) {
    static const std::vector<std::string> none;
    const std::vector<std::string>& r = doc.record ? *doc.record : none;
    CsvRow f;
    f[0] = field(r, meta::kTitle);
    f[1] = twoLineBlock(field(r, meta::kName) + " " + field(r, meta::kCareOf));
    f[2] = twoLineBlock(field(r, meta::kAddress1) + " " + field(r, meta::kAddress2));
    f[3] = field(r, meta::kCap) + " " + field(r, meta::kTown) + " " + field(r, meta::kProvince);
    f[5] = std::to_string(doc.pageTotal);
    f[6] = vb::Format(static_cast<int64_t>(doc.position), "000000") + "_" + doc.pdfName;
    f[7] = field(r, meta::kSendDate);
    f[11] = field(r, meta::kCareOf);
    f[20] = vb::Left(field(r, meta::kCompany), 2);
    f[24] = field(r, meta::kTariff);
    f[34] = field(r, meta::kClsid);
    f[35] = field(r, meta::kTrack);
    f[36] = field(r, meta::kTariff);
    f[37] = flag(r, meta::kColour);
    f[38] = flag(r, meta::kDuplex);
    f[39] = flag(r, meta::kCover);
    f[40] = doc.batchFolder;
    for (size_t k = 0; k <= meta::kSenderCountry - meta::kSenderTitle; ++k)
        f[41 + k] = field(r, meta::kSenderTitle + k);
    return f;
}

std::string csvLine(const CsvRow& row) {
    std::string out;
    for (size_t i = 0; i < row.size(); ++i) {
        if (i)
            out += ';';
        out += row[i];
    }
    return out;
}

// --- writing ---------------------------------------------------------------------------------

bool LineFile::create() { return files_->writeAll(path_, ""); }

bool LineFile::exists() const { return files_->isFile(path_); }

bool LineFile::hold() {
    const std::optional<std::filesystem::path> native = files_->native(path_);
    return native && held_.open(*native);
}

bool LineFile::appendLine(std::string_view line) {
    std::string bytes(line);
    bytes += kCrLf;
    return held_.isOpen() ? held_.append(bytes) : files_->append(path_, bytes);
}

bool GuFile::begin(std::string_view firstLine) {
    return file_.create() && file_.appendLine(firstLine);
}

bool GuFile::addDocument(const std::vector<std::string>& record, std::string_view letter) {
    return file_.appendLine(guDocumentLine(record, letter));
}

bool GeneralCsv::open(bool* headerWritten) {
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
    if (first && newFile_ && !file_.appendLine(batchCsvHeader()))
        return false;
    ++rows_;
    return file_.appendLine(line);
}

bool FolderNames::open(const platform::FileLayer& files, std::string_view folder) {
    folder_.reset();
    names_.clear();
    std::optional<std::filesystem::path> native = files.native(folder);
    if (!native || !files.isFolder(folder))
        return false;
    for (const platform::FileInfo& f : files.list(folder, "*", platform::FileLayer::Kind::All))
        add(f.name);
    folder_ = std::move(native);
    return true;
}

std::optional<std::filesystem::path> FolderNames::target(std::string_view name) const {
    if (!folder_)
        return std::nullopt;
    const auto it = names_.find(vb::UCase(name));
    return *folder_ /
           platform::PathLayer::toNative(it != names_.end() ? std::string_view(it->second) : name);
}

void FolderNames::add(std::string_view name) {
    // Of two names that differ only in letter case the folder lookup takes the lesser.
    auto [it, added] = names_.try_emplace(vb::UCase(name), name);
    if (!added && name < std::string_view(it->second))
        it->second = std::string(name);
}

} // namespace vorn::jobs
