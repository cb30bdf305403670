#include "jobs/takeover.h"

#include "backoffice/mail_send.h"

#include "jobs/code_pools_db.h"
#include "jobs/code_pools_file.h"
#include "jobs/intake_host.h"
#include "platform/checked.h"
#include "platform/file_layer.h"
#include "platform/file_modes.h"
#include "platform/outside_text.h"
#include "platform/vb_format.h"
#include "platform/vb_text.h"
#include "print/page_count.h"
#include "records/metadata_file.h"
#include "records/receipt.h"
#include "shell/services.h"

namespace vorn::jobs {

namespace {

constexpr const char* kAttention = "ATTENZIONE";
using shell::kStars;

using S = CodeSource;

} // namespace

std::string takenOverRecord(const std::vector<std::string>& fields, std::string_view clsid,
                            std::string_view code) {
    return records::extendedRecord(fields, clsid, code);
}

TakeOver::TakeOver(shell::Services& services, const shell::Settings& settings, IntakeHost& host,
                   backoffice::MailNotices& mail, FilePools& filePools, DbCodePools& dbPools)
    : services_(services), settings_(settings), host_(host), mail_(mail), filePools_(filePools),
      dbPools_(dbPools) {}

std::string TakeOver::takeCode(const CodeRule& rule, int pages, const std::string& time,
                               const std::string& pdf, std::string& poolName,
                               std::string& poolLabel) {
    switch (rule.source) {
    case S::None:
        return "";
    case S::Status:
        return rule.value;
    case S::XalVudo:
        return FilePools::codTrackNEW_XV(pages, time, pdf);
    case S::Market:
        poolName = "codTrackNEW_JO";
        poolLabel = "pool MARKET JOLB (____trk_MARKET_JO)";
        return filePools_.codTrackNEW_JO(pages, time, pdf);
    case S::Partner: {
        const PartnerPool* p = filePools_.partner(rule.value);
        poolName = std::string("codTrackNEW_ZI ") + (p ? p->name : rule.value);
        poolLabel = std::string("pool PARTNER ") + (p ? p->name : rule.value);
        return filePools_.takePartner(rule.value, pdf);
    }
    case S::Insurer:
        poolName = "codTrackNEW";
        poolLabel = "pool NORVESTA (database)";
        return dbPools_.codTrackNEW(pages, time, pdf);
    case S::Smart:
        poolName = "codTrackNEW_SM";
        poolLabel = "pool SMART (database)";
        return dbPools_.codTrackNEW_SM(pages, time, pdf);
    case S::Utility:
        poolName = "codTrackNEW_QE";
        poolLabel = "pool QEMAR (database)";
        return dbPools_.codTrackNEW_QE(pages, time, pdf);
    case S::Energy:
        poolName = "codTrackNEW_VM";
        poolLabel = "pool VELDRA (database DU)";
        return dbPools_.codTrackNEW_VM(pages, time, pdf);
    }
    return "";
}

void TakeOver::refuse(const std::string& metaName, const std::string& why) {
    // Once per document and reason: a document that waits is tried again at every tick.
    if (!refused_[metaName].insert(why).second)
        return;
    services_.logWRITE(kAttention, kStars,
                       "leggiFILES_Make001: " + metaName + " NON PRESO IN CARICO, " + why);
}

void TakeOver::reportBadRows(const std::string& poolLabel) {
    // The value is the peer's: control bytes escaped, and only its start when it is long.
    constexpr std::size_t kShown = 40;
    for (const BadPoolRow& bad : dbPools_.takeBadRows()) {
        std::string value = platform::escapeControlBytes(bad.value.substr(0, kShown));
        if (bad.value.size() > kShown)
            value += "...";
        const std::string text =
            bad.id.empty()
                ? poolLabel + ": la colonna " + bad.pool + " è di tipo " + value +
                      ", che non contiene codici di tracciamento: nessun codice preso"
                : poolLabel + ": la riga id " + platform::escapeControlBytes(bad.id) +
                      " della tabella " + bad.pool + " non contiene un codice valido (|" + value +
                      "|): lasciata nella tabella e saltata, va tolta";
        services_.logWRITE(kAttention, kStars, "leggiFILES_Make001: " + text);
        mail_.mailSEND_ALERT("CODICE DI TRACCIAMENTO NON VALIDO NEL POOL", text);
    }
}

void TakeOver::stuck(const std::string& metaName, const std::string& why) {
    refuse(metaName, why);
    if (stuckMailed_.insert(metaName).second)
        mail_.mailSEND_ALERT("DOCUMENTO NON PRESO IN CARICO",
                             metaName + ": " + why +
                                 ". IL DOCUMENTO ASPETTA CON IL SUO CODICE, NESSUN ALTRO CODICE "
                                 "VIENE USATO.");
}

void TakeOver::forget(const std::string& metaName) {
    refused_.erase(metaName);
    stuckMailed_.erase(metaName);
}

TakeOverResult TakeOver::leggiFILES_Make001(const std::string& metaName, std::optional<int> pages) {
    TakeOverResult result;
    const std::string& pathFTP = settings_.general.pathFTP;
    // Paths.
    const std::string metaPath = pathFTP + metaName;
    const std::string docName = vb::Left(metaName, std::max<int64_t>(0, vb::Len(metaName) - 4));
    const std::string clsid = vb::Left(docName, 36);
    const std::string receipt =
        records::receiptPath(pathFTP, clsid, records::ReceiptKind::TakenOver);
    const std::string pdf =
        vb::Left(metaPath, std::max<int64_t>(0, vb::Len(metaPath) - 4)) + ".pdf";

    // The record first: a record that cannot carry the code takes none.
    // Both files are the customer's: a link or a FIFO at either name is refused before a code
    // is taken, and never followed or waited on.
    const records::MetadataFile file =
        records::MetadataFile::read(services_.files(), metaPath, metaFileLimit(settings_.general));
    if (platform::isPlanted(file.refusal())) {
        refuse(metaName,
               std::string("file dei metadati: ") + platform::refusalText(file.refusal()));
        return result;
    }
    if (const platform::Refusal pdfWhy = services_.files().checkGuarded(pdf);
        platform::isPlanted(pdfWhy)) {
        refuse(metaName, std::string("PDF: ") + platform::refusalText(pdfWhy));
        return result;
    }
    if (file.status() == records::MetadataFile::Status::TooLarge) {
        refuse(metaName, "file dei metadati oltre il limite (metaMAXKB)");
        return result;
    }
    if (!file.ok()) {
        refuse(metaName, "file dei metadati illeggibile");
        return result;
    }
    const records::MetadataRecord record = file.record();
    if (!record.canBeTakenOver()) {
        refuse(metaName, "il record ha " + std::to_string(record.count()) + " campi invece di " +
                             std::to_string(records::meta::kTakenOverFields));
        return result;
    }

    // Time, pages, code. A code taken for this PDF by a take-over that could not finish
    // is given again, never a new one.
    const std::string time = vb::Format(services_.clock().now(), "dd-mm-yyyy hh:mm:ss");
    const int pageCount = pages ? *pages : print::pdf_getPAGES(services_, settings_.tools, pdf);
    const std::string& key = pdf;
    std::string code;
    if (const CodeRule* rule = chooseRule(metaPath)) {
        std::string poolName, poolLabel;
        if (auto held = reserved_.find(key); held != reserved_.end())
            code = held->second;
        else {
            code = takeCode(*rule, pageCount, time, pdf, poolName, poolLabel);
            reportBadRows(poolLabel);
        }
        if (!poolName.empty()) {
            if (isPoolFailure(code)) {
                refuse(metaName,
                       "nessun codice di tracciamento dal " + poolLabel + " (|" + code + "|)");
                if (alerted_.insert(poolName).second)
                    mail_.mailSEND_ALERT(
                        "MANCANO CODICI DI TRACCIAMENTO",
                        poolLabel + ": NESSUN CODICE DI TRACCIAMENTO DISPONIBILE (|" + code +
                            "|), I DOCUMENTI NON VENGONO PRESI IN CARICO! (" + metaName + ")");
                return result;
            }
            alerted_.erase(poolName);
            reserved_[key] = code;
        }
    }

    // A code a pool gave for this PDF stays held for it until its receipt is written, so that a
    // document that waits never uses up codes.
    VORN_ASSERT(reserved_.count(key) == 0 || reserved_.at(key) == code);

    // The metadata cut to 28 fields (the column names too, padded when they are fewer)
    // and extended.
    const records::ExtendedMetadata extended = file.extended(clsid, code);
    if (records::MetadataFile::write(services_.files(), metaPath, extended) !=
        platform::Refusal::None) {
        stuck(metaName, "impossibile riscrivere il file dei metadati (codice |" + code + "|)");
        return result;
    }
    // The production-database row before the receipt: a document with a receipt always has
    // its row, also after a crash between the two (the row is keyed by the CLSID, so writing
    // it again at the next attempt only updates it).
    if (rowWriter_) {
        if (!rowWriter_(extended.rowFields(30), pageCount)) {
            result.rowMissing = true;
            return result;
        }
    }
    // The receipt, last: from now on the document counts as taken over.
    if (records::Receipt::takenOver(time, code).write(services_.files(), receipt) !=
        platform::Refusal::None) {
        stuck(metaName, "impossibile scrivere la ricevuta " + receipt + " (codice |" + code + "|)");
        return result;
    }
    reserved_.erase(key);
    dbPools_.release(pdf);
    forget(metaName);
    // The take-over shown in the progress line.
    host_.wipWARN("creo il file 001 con la risposta per i client Vorn |" + code + "|", true);
    result.takenOver = true;
    result.code = code;
    return result;
}

} // namespace vorn::jobs
