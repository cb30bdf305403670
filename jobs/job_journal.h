// The journal of a job run: a small file in the program folder's "____lavori\" that makes a job
// a unit that can be finished after any interruption (a kill, a failed hand-off, an output that
// could not be written).
//
// It is written before the job's first document (everything the closing steps need that is not
// in the files: names, folders, GU numbers, order, the box labels), then the texts of the
// batches' postcard and listing tables as each batch sets them, then one line for each
// document once its print file, its production-database row and its .002 exist (the document's
// point of no return: from there on the job finishes it), then one line per closing stage:
// outputs written, hand-off announced as failed, copy begun under its scratch name, copy whole,
// handed off, inserter file begun, whole in the inserter's share under its scratch name, its
// copy among the production logs whole under its scratch name, and done, print registration
// begun, its "to check" notice begun and given, registration done, a resumed job's log line and
// mail begun and given, and last (only when the file cannot be removed) the job done. A job
// whose journal is gone, or ends with its done line, is finished; start-up and every run finish
// the jobs whose journal is still there (JobBuilder::resumeJobs).
//
// Lines are tab-separated fields ending in LF; a tab, CR, LF or backslash inside a field is
// written as \t, \r, \n, \\. A last line cut short by a kill has no LF and is ignored. Journals
// of earlier builds held the box labels and the batch texts as images of the window's tables
// ("T" and "R" lines): they are read as well.
#pragma once

#include "jobs/job_products.h"
#include "print/job_rows.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace vorn::platform {
class FileLayer;
}

namespace vorn::jobs {

// The folder of the journals below the program folder.
inline constexpr const char* kJournalFolder = "____lavori";
inline constexpr const char* kJournalExtension = ".lavoro";

// One document past its point of no return.
struct JournalDocument {
    std::string batch; // "008" or "009"
    size_t position = 0;
    std::string pdfName, metaName, clsid;
    bool cover = false;
    int pageTotal = 0;
    std::string guLine, csvLine, inserter; // inserter: the lstI40 figure
    print::CardRow card;
    print::ListingRow listing;
};

struct JobJournal {
    // --- written before the first document ---
    std::string tariff, client, reference, jobCode, firm, suffix, letter;
    std::string codAZIENDA, numCOMMESSA, jobAZIENDA;
    std::string jobName, jobFolder, tariffFolder, backupJob, generalCsv;
    std::string jobDate; // dtpJOB, "dd/mm/yyyy"
    bool testMode = false, newFile = true;
    std::string gu008, gu009, guFile008, guFile009;
    std::string inserterJob; // lstI40's tag
    OrderRecord order;
    PrintRecord print;
    print::BoxLabels labels;
    // --- appended ---
    // The texts of each batch's postcard and listing tables as the batches set them (last wins);
    // none before the first batch.
    std::optional<print::BatchTexts> texts008, texts009;
    std::vector<JournalDocument> documents;
    bool closed = false; // the closing outputs are written
    bool warned = false; // the failed hand-off has had its box and mail
    std::string copying; // the hot-folder name of a copy begun
    std::string copied;  // the hot-folder name of a copy that is whole (under its scratch name)
    bool sent = false;   // handed off
    bool inserterBegun = false, inserterDone = false; // the inserter file
    std::string inserterWhole; // its path text in the share, once whole under its scratch name
    std::string inserterLog;   // its copy among the production logs, once whole so
    bool registrationBegun = false, registrationDone = false; // the print registration
    // The notice of a registration begun and not confirmed ("da verificare"): begun, given.
    bool checkBegun = false, checkGiven = false;
    // A resumed job's log line and mail: begun, given.
    bool announceBegun = false, announced = false;
    bool ended = false; // done: a journal that could not be removed

    const JournalDocument* document(const std::string& batch, size_t position) const;
    // The rows of a batch's documents, in the order of their lines.
    std::vector<print::CardRow> cards(const std::string& batch) const;
    std::vector<print::ListingRow> listings(const std::string& batch) const;
    std::optional<print::BatchTexts>& texts(const std::string& batch) {
        return batch == "008" ? texts008 : texts009;
    }
};

// The journal file of a job (path text): peRC + "____lavori\" + job code + "_" + job name +
// ".lavoro".
std::string journalPath(const std::string& peRC, const std::string& jobCode,
                        const std::string& jobName);
// The journals waiting in the program folder (path texts), oldest name first.
std::vector<std::string> pendingJournals(platform::FileLayer& files, const std::string& peRC);

// Writes the first part durably (the folder is made when missing); false when it cannot.
bool createJournal(platform::FileLayer& files, const std::string& path, const JobJournal& j);
// The journal read back; nullopt when the file is missing or has no job in it.
std::optional<JobJournal> readJournal(const platform::FileLayer& files, const std::string& path);

// One line appended durably; false when it could not be written.
bool journalBatch(platform::FileLayer& files, const std::string& path, const std::string& batch,
                  const print::BatchTexts& texts);
bool journalDocument(platform::FileLayer& files, const std::string& path, const JournalDocument& d);
bool journalClosed(platform::FileLayer& files, const std::string& path);
bool journalWarned(platform::FileLayer& files, const std::string& path);
bool journalCopying(platform::FileLayer& files, const std::string& path, const std::string& name);
bool journalCopied(platform::FileLayer& files, const std::string& path, const std::string& name);
bool journalSent(platform::FileLayer& files, const std::string& path);
bool journalInserter(platform::FileLayer& files, const std::string& path, bool done);
bool journalInserterWhole(platform::FileLayer& files, const std::string& path,
                          const std::string& drop);
bool journalInserterLog(platform::FileLayer& files, const std::string& path,
                        const std::string& copy);
bool journalRegistration(platform::FileLayer& files, const std::string& path, bool done);
bool journalCheckNotice(platform::FileLayer& files, const std::string& path, bool given);
bool journalAnnounced(platform::FileLayer& files, const std::string& path, bool given);

// The journal of a finished job removed; one that cannot be removed gets its done line, so that
// no start-up takes the job up again (`marked`: it has that line already). Answers whether the
// file was removed.
bool endJournal(platform::FileLayer& files, const std::string& path, bool marked = false);

// The metadata names (upper case) of the documents past their point of no return in the jobs
// not finished yet: those documents belong to their job, and no other job builds them.
std::set<std::string> documentsOfUnfinishedJobs(platform::FileLayer& files,
                                                const std::string& peRC);

} // namespace vorn::jobs
