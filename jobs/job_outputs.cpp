#include "jobs/job_outputs.h"

#include "jobs/job_files.h"
#include "jobs/job_products.h"
#include "jobs/job_rules.h"
#include "platform/file_layer.h"
#include "platform/list_table.h"
#include "shell/main_window_state.h"
#include "shell/services.h"

#include <functional>
#include <map>

namespace vorn::jobs {

void JobOutputs::restore(const JobJournal& j) {
    platform::WindowState& w = svc_.window();
    win_.dtpJOB = platform::DateTime::fromMilliseconds(std::stoll("0" + j.jobDate));
    products_.showBoxLabels(j.labels);
    // The batches' tables show their rows; a job stopped before its first batch leaves their
    // texts as they are.
    for (const char* batch : {"008", "009"}) {
        const bool first = std::string_view(batch) == "008";
        platform::ListTable& cards = first ? w.lvwCAR8 : w.lvwCAR9;
        platform::ListTable& listing = first ? w.lvwREP8 : w.lvwREP9;
        print::showRows(cards, j.cards(batch));
        print::showRows(listing, j.listings(batch));
        if (const std::optional<print::BatchTexts>& texts = first ? j.texts008 : j.texts009)
            for (platform::ListTable* t : {&cards, &listing})
                print::showTexts(*t, *texts);
    }
    // The window's view of the inserter job; test mode keeps it as it is and writes no inserter
    // file.
    if (!j.testMode) {
        w.lstI40.clear();
        w.lstI40.setTag(j.inserterJob);
        inserterJob_ = j.inserterJob;
        for (const JournalDocument& d : j.documents)
            w.lstI40.add(d.inserter);
    }
}

// The GU file names the documents handed over: written whole, so its count is that of its
// lines; then the clean-up of an empty one and of the customers accepted through DU lists.
bool JobOutputs::writeGuFiles(const JobJournal& j) {
    bool ok = true;
    for (const char* batch : {"008", "009"}) {
        const bool first = std::string_view(batch) == "008";
        const std::string& file = first ? j.guFile008 : j.guFile009;
        records::GuFile gu(first ? j.gu008 : j.gu009, records::acceptanceFirm(j.firm), j.suffix,
                           win_.dtpJOB);
        for (const JournalDocument& d : j.documents)
            if (d.batch == batch)
                gu.addLine(d.guLine);
        if (!gu.write(svc_.files(), file)) {
            svc_.logWRITE(kWarn, kStars, "extractCSV: impossibile scrivere " + file);
            ok = false;
        }
    }
    for (const std::string* file : {&j.guFile008, &j.guFile009})
        records::guCleanUp(svc_.files(), *file, j.codAZIENDA);
    return ok;
}

// Every document's rows in the batch CSV and in the general CSV, each added where it is
// missing (a job taken up after a stop, or a row that could not be written).
bool JobOutputs::ensureCsvRows(const JobJournal& j) {
    platform::FileLayer& files = svc_.files();
    bool ok = true;
    const auto ensure = [&](records::CsvFileText& text, const JournalDocument& d,
                            const std::function<bool()>& header) {
        if (text.holds(d.csvLine))
            return;
        if (text.empty() && !header())
            ok = false;
        if (!text.append(d.csvLine))
            ok = false;
    };
    records::GeneralCsv general(files, j.generalCsv);
    records::CsvFileText generalText(files, j.generalCsv);
    std::map<std::string, records::CsvFileText> batchTexts;
    for (const JournalDocument& d : j.documents) {
        const std::string path =
            records::batchCsvPath(j.jobFolder + "\\" + d.batch + "\\", j.jobName, j.jobCode);
        auto it = batchTexts.find(path);
        if (it == batchTexts.end())
            it = batchTexts.emplace(path, records::CsvFileText(files, path)).first;
        ensure(it->second, d, [&] { return !j.newFile || it->second.appendBatchHeader(); });
        ensure(generalText, d, [&] {
            const bool opened = general.open();
            generalText.reread();
            return opened;
        });
    }
    if (!ok)
        svc_.logWRITE(kWarn, kStars, "extractCSV: righe CSV non scritte " + j.jobName);
    return ok;
}

// The listings and volumes of an earlier attempt carry the time of their day in their names:
// they go before the job's are made again, so no volume is handed off twice.
void JobOutputs::removeEarlierOutputs(const JobJournal& j) {
    platform::FileLayer& files = svc_.files();
    const std::string folder = j.jobFolder + "\\";
    for (const char* pattern :
         {"*_doc_008_*.pdf", "*_doc_009_*.pdf", "*_tabulato_008.*", "*_tabulato_009.*", "~*"})
        for (const std::string& name : files.fileNames(folder, pattern))
            files.removeFile(folder + name);
}

StepResult JobOutputs::write(const JobLedger& ledger) {
    const JobJournal& j = ledger.record();
    const std::string folder = j.jobFolder + "\\";
    bool ok = writeGuFiles(j);
    if (!ledger.csvRowsKnown())
        ok = ensureCsvRows(j) && ok;
    removeEarlierOutputs(j);
    op_.progress("creo il tabulato Excel");
    ok = products_.xlsASSEMBLA(folder, j.firm, j.numCOMMESSA, j.codAZIENDA, j.listings("008"),
                               j.listings("009")) &&
         ok;
    op_.progress("creo il PDF unico di tutte le buste");
    ok = products_.pdfASSEMBLA(folder, j.firm, j.numCOMMESSA, j.codAZIENDA, 1800) && ok;

    op_.progress("stampo le etichette per le scatole");
    if (takesBoxLabels(j.client, j.jobCode, j.tariff))
        ok = products_.pdfSTAMPA_ETICHETTA(j.labels, folder + j.jobName + "_eti" + ".pdf") && ok;
    for (const char* batch : {"008", "009"}) {
        const std::vector<print::CardRow> cards = j.cards(batch);
        op_.progress(std::string("stampo le cartoline a/r ") + batch);
        if (cards.empty())
            continue;
        const std::string file = folder + j.jobName + "_car_" + batch + ".pdf";
        if (marketPostcards(j.jobCode, j.tariff))
            ok = products_.pdfSTAMPA_CARTOLINA(cards, file) && ok;
        else if (smartPostcards(j.jobCode, j.tariff))
            ok = products_.pdfSTAMPA_CARTOLINA_SM(cards, file, j.tariff) && ok;
    }
    if (ok)
        return StepResult::done();
    svc_.logWRITE(kWarn, kStars,
                  "extractCSV: " + j.jobName +
                      " file del lavoro non scritti, commessa non inviata");
    return StepResult::failed(kResultOutputsFailed);
}

} // namespace vorn::jobs
