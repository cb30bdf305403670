#include "jobs/takeover.h"

#include "jobs/code_pools_db.h"
#include "jobs/code_pools_file.h"
#include "jobs/intake_host.h"
#include "platform/vb_format.h"
#include "platform/vb_text.h"
#include "print/page_count.h"
#include "shell/services.h"

namespace vorn::jobs {

namespace {

constexpr const char* kAttention = "ATTENZIONE";
constexpr const char* kStars = " ******************** ";
constexpr size_t kRecordFields = 28;

using S = CodeSource;
// One row per token, in the order of the tests: a test whose tokens are all absent leaves the
// decision to the next one, so the first token found in this order decides.
const std::vector<CodeRule> kRules = {
    {"_PT_", S::Status, "dopo la postalizzazione"},
    {"_PR_", S::Status, "dopo la postalizzazione"},
    {"_JA_JO_", S::Market, ""},
    {"_JK_JO_", S::Market, ""},
    {"_PE_", S::Status, "posta estera non tracciabile"},
    {"_RS_", S::Insurer, ""},
    {"_AR_", S::Insurer, ""},
    {"_SM_", S::Smart, ""},
    {"_KA_", S::Smart, ""},
    {"_KB_", S::Smart, ""},
    {"_KC_", S::Smart, ""},
    {"_KD_", S::Smart, ""},
    {"_Z1_", S::Partner, "Z1"},
    {"_Z2_", S::Partner, "Z2"},
    {"_Z3_", S::Partner, "Z3"},
    {"_Z4_", S::Partner, "Z4"},
    {"_Z5_", S::Partner, "Z5"},
    {"_PS_", S::Status, "posta non tracciabile"},
    {"_QA_", S::Utility, ""},
    {"_QR_", S::Utility, ""},
    {"_Z7_", S::Partner, "Z7"},
    {"_Z8_", S::Partner, "Z8"},
    {"_Z9_", S::Partner, "Z9"},
    {"_ZA_", S::Partner, "ZA"},
    {"_ZB_", S::Partner, "ZB"},
    {"_XM_XV_", S::XalVudo, ""},
    {"_SR_XV_", S::XalVudo, ""},
    {"_PC_", S::Status, "posta non tracciata"},
    {"_V1_", S::Energy, ""},
    {"_V2_", S::Energy, ""},
};

std::string takeFrom(const DbPoolLinks::Take& take, int pages, const std::string& time,
                     const std::string& pdf) {
    return take ? take(pages, time, pdf) : std::string(kCodeFailed);
}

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

} // namespace

std::vector<std::string> splitTextLines(std::string_view content, size_t maxLines) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t i = 0; i < content.size() && lines.size() < maxLines; ++i) {
        if (content[i] != '\r' && content[i] != '\n')
            continue;
        lines.emplace_back(content.substr(start, i - start));
        if (content[i] == '\r' && i + 1 < content.size() && content[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < content.size() && lines.size() < maxLines)
        lines.emplace_back(content.substr(start));
    return lines;
}

DbPoolLinks dbPoolLinks(CodePoolsDb& pools) {
    DbPoolLinks l;
    l.codTrackNEW = [&pools](int p, const std::string& t, const std::string& f) {
        return pools.codTrackNEW(p, t, f);
    };
    l.codTrackNEW_SM = [&pools](int p, const std::string& t, const std::string& f) {
        return pools.codTrackNEW_SM(p, t, f);
    };
    l.codTrackNEW_QE = [&pools](int p, const std::string& t, const std::string& f) {
        return pools.codTrackNEW_QE(p, t, f);
    };
    l.codTrackNEW_VM = [&pools](int p, const std::string& t, const std::string& f) {
        return pools.codTrackNEW_VM(p, t, f);
    };
    return l;
}

const std::vector<CodeRule>& codeRules() {
    return kRules;
}

const CodeRule* chooseRule(std::string_view fullPath) {
    const std::string upper = vb::UCase(fullPath);
    for (const CodeRule& r : kRules)
        if (upper.find(r.token) != std::string::npos)
            return &r;
    return nullptr;
}

bool isPoolFailure(std::string_view answer) {
    return answer.empty() || answer == kCodeFailed || answer == kLengthError ||
           answer.front() == '*' || answer.starts_with("ERR");
}

TakeOver::TakeOver(shell::Services& services, const Settings& settings, IntakeHost& host,
                   FilePools& filePools, DbPoolLinks dbPools)
    : services_(services), settings_(settings), host_(host), filePools_(filePools),
      dbPools_(std::move(dbPools)) {}

std::string TakeOver::takeCode(const CodeRule& rule, int pages, const std::string& time,
                               const std::string& pdf, std::string& poolName) {
    switch (rule.source) {
    case S::None:
        return "";
    case S::Status:
        return rule.value;
    case S::XalVudo:
        return FilePools::codTrackNEW_XV(pages, time, pdf);
    case S::Market:
        poolName = "codTrackNEW_JO";
        return filePools_.codTrackNEW_JO(pages, time, pdf);
    case S::Partner: {
        const PartnerPool* p = filePools_.partner(rule.value);
        poolName = std::string("codTrackNEW_ZI ") + (p ? p->name : rule.value);
        return filePools_.takePartner(rule.value, pdf);
    }
    case S::Insurer:
        poolName = "codTrackNEW";
        return takeFrom(dbPools_.codTrackNEW, pages, time, pdf);
    case S::Smart:
        poolName = "codTrackNEW_SM";
        return takeFrom(dbPools_.codTrackNEW_SM, pages, time, pdf);
    case S::Utility:
        poolName = "codTrackNEW_QE";
        return takeFrom(dbPools_.codTrackNEW_QE, pages, time, pdf);
    case S::Energy:
        poolName = "codTrackNEW_VM";
        return takeFrom(dbPools_.codTrackNEW_VM, pages, time, pdf);
    }
    return "";
}

void TakeOver::refuse(const std::string& metaName, const std::string& why) {
    services_.logWRITE(kAttention, kStars,
                       "leggiFILES_Make001: " + metaName + " NON PRESO IN CARICO, " + why);
}

// The file replaced as a whole: the bytes go to a temporary file beside it, which then takes
// its place, so a reader never finds half a file.
bool TakeOver::replace(const std::string& path, const std::string& content) {
    const std::string temp = path + ".tmp";
    platform::FileLayer& files = services_.files();
    if (files.writeAll(temp, content) && files.rename(temp, path))
        return true;
    files.removeFile(temp);
    return false;
}

TakeOverResult TakeOver::leggiFILES_Make001(const std::string& metaName, std::optional<int> pages) {
    TakeOverResult result;
    const std::string& pathFTP = settings_.general.pathFTP;
    // 1. Paths.
    const std::string metaPath = pathFTP + metaName;
    const std::string docName = vb::Left(metaName, std::max<int64_t>(0, vb::Len(metaName) - 4));
    const std::string clsid = vb::Left(docName, 36);
    const std::string receipt = pathFTP + clsid + ".001";
    const std::string pdf =
        vb::Left(metaPath, std::max<int64_t>(0, vb::Len(metaPath) - 4)) + ".pdf";

    // The record first: a record that cannot carry the code takes none.
    const auto content = services_.files().readAll(metaPath);
    std::vector<std::string> lines =
        content ? splitTextLines(*content, 2) : std::vector<std::string>();
    if (lines.size() < 2) {
        refuse(metaName, "file dei metadati illeggibile");
        return result;
    }
    std::vector<std::string> names = vb::Split(lines[0], ";");
    std::vector<std::string> fields = vb::Split(lines[1], ";");
    if (fields.size() < kRecordFields) {
        refuse(metaName, "il record ha " + std::to_string(fields.size()) + " campi invece di " +
                             std::to_string(kRecordFields));
        return result;
    }

    // 2.-4. Time, pages, code.
    const std::string time = vb::Format(services_.clock().now(), "dd-mm-yyyy hh:mm:ss");
    const int pageCount = pages ? *pages : print::pdf_getPAGES(services_, settings_.tools, pdf);
    std::string code;
    if (const CodeRule* rule = chooseRule(metaPath)) {
        std::string poolName;
        code = takeCode(*rule, pageCount, time, pdf, poolName);
        if (!poolName.empty()) {
            if (isPoolFailure(code)) {
                refuse(metaName,
                       "nessun codice di tracciamento da " + poolName + " (|" + code + "|)");
                if (alerted_.insert(poolName).second)
                    host_.mailSEND_ALERT(
                        "MANCANO CODICI DI TRACCIAMENTO",
                        poolName + ": NESSUN CODICE DI TRACCIAMENTO DISPONIBILE (|" + code +
                            "|), I DOCUMENTI NON VENGONO PRESI IN CARICO! (" + metaName + ")");
                return result;
            }
            alerted_.erase(poolName);
        }
    }

    // 6.-7. The metadata cut to 28 fields (the column names too, padded when they are fewer)
    // and extended.
    std::string line1 = lines[0];
    std::string line2 = lines[1];
    if (fields.size() > kRecordFields) {
        line1 = joinFields(names, kRecordFields);
        line2 = joinFields(fields, kRecordFields);
    }
    line1 += ";vorn_CLSID;vorn_TRACKCODE";
    line2 += ";" + clsid + ";" + code;
    if (!replace(metaPath, line1 + "\r\n" + line2 + "\r\n\r\n\r\n\r\n\r\n\r\n")) {
        refuse(metaName, "impossibile riscrivere il file dei metadati (codice |" + code + "|)");
        return result;
    }
    // 5. The receipt, last: from now on the document counts as taken over.
    if (!replace(receipt, time + "\r\n" + code + "\r\nPRESO IN CARICO\r\n\r\n\r\n\r\n\r\n\r\n")) {
        refuse(metaName,
               "impossibile scrivere la ricevuta " + receipt + " (codice |" + code + "|)");
        return result;
    }
    // 8.
    host_.wipWARN("creo il file 001 con la risposta per i client Vorn |" + code + "|", true);
    result.takenOver = true;
    result.code = code;
    return result;
}

} // namespace vorn::jobs
