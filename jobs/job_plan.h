// The plan of a job: what the job makes of its documents before any file is touched. The
// batches a document goes into, the names of the job and its folders, the box a document takes,
// and the rows each document gives the job's files and tables (CSV, GU, postcard, listing), as
// values with named fields made from the document's typed record. Nothing here reads or writes
// a file; the builder writes what the plan gives.
#pragma once

#include "jobs/job_files.h"
#include "jobs/job_rules.h"
#include "platform/datetime.h"
#include "print/job_rows.h"
#include "records/waiting_document.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::jobs {

// A document's metadata record (recMETA, fields 0 to 29), with the fields and blocks the job
// and its cover page take from it by name.
using DocumentRecord = records::MetadataRecord;

// A waiting document as the intake scan listed it (its names, basin key, page count, receipts and
// the record line the scan read). The record line is split into a DocumentRecord only when the
// document is built: a job's waiting documents keep one text each.
using WaitingDocument = records::WaitingDocument;
// The PDF name and the CLSID follow from the metadata file name.
WaitingDocument waitingDocument(std::string metaName, std::string basinKey, int pages);

// The batch of a document: "008" up to 16 pages, "009" beyond.
inline constexpr int kSmallBatchPages = 16;
const char* batchOf(int pages);

// The job's name and the folders it names: the name is the minute's stamp, the order number
// and the company code; the job folder lies in the tariff folder, the backup job folder in the
// job code's backup folder.
struct JobNames {
    std::string jobName, jobFolder, backupJob;
};
JobNames jobNames(const platform::DateTime& now, std::string_view numCOMMESSA,
                  std::string_view codAZIENDA, std::string_view tariffFolder,
                  std::string_view backupCode);
// Job folder + "\" + batch + "\".
std::string batchFolder(std::string_view jobFolder, std::string_view batch);
// A document's print file name in its batch folder: its place "000000" + "_" + its PDF name.
std::string printName(size_t position, std::string_view pdfName);
// What a GU number is reserved for: the job (its tariff, client and reference) and the batch.
std::string guTake(std::string_view tariff, std::string_view client, std::string_view reference,
                   std::string_view batch);

// The boxes of a batch: each document takes the next place, and a new box when the box in use
// is full (or none is open yet).
struct BoxCount {
    size_t place = 0, number = 0;
    // The box text of the next document: the zone (the basin key's first two characters), its
    // place and its box; the counters move on.
    std::string next(std::string_view basinKey, size_t perBox);
};
// Documents per box: the setting, or 250 when it is not a positive number.
size_t boxSize(int bustePerSCATOLA);

// What the rows of a document take from its job and batch.
struct RowContext {
    std::string batchFolder; // CSV field 40 (batchFolderRelative)
    std::string letter;      // the GU product letter
    CardConstants card;      // the postcard constants in force
    std::string approval;    // omoLOTTO of the batch
    std::string firmText;    // etiCMP
    platform::DateTime jobDate;
};

// Where a document stands in its batch.
struct DocumentPlace {
    size_t position = 0; // from 1
    int pageTotal = 0;   // with cover pages and duplex padding
    std::string pdfName;
    std::string boxText;
};

// The rows of one document.
struct DocumentRows {
    records::CsvRow csv;
    std::string guLine;
    print::CardRow card;
    print::ListingRow listing;
};
DocumentRows documentRows(const DocumentRecord& record, const DocumentPlace& place,
                          const RowContext& context);

} // namespace vorn::jobs
