/*
 * Derives the texts a job is built from: the names of the job and its folders, the box texts, and
 * the rows of each document. documentRows comes last, since it takes the page total, PDF name and
 * box text as finished values and works out none of them. BoxCount alone carries state from one
 * document to the next, so its next() has to run once per document, in print order.
 */
#include "jobs/job_plan.h"

#include "platform/vb_format.h"
#include "platform/vb_text.h"

namespace vorn::jobs {

// --- batches, names, boxes -------------------------------------------------------------------

WaitingDocument waitingDocument(std::string metaName, std::string basinKey, int pages) {
    WaitingDocument d;
    // Three characters are cut and the dot stays, so the metadata name must end in a three-letter
    // extension. Both names are taken before metaName is moved from.
    d.pdfName = vb::Left(metaName, vb::Len(metaName) - 3) + "pdf";
    d.clsid = vb::Left(d.pdfName, 36);
    d.metaName = std::move(metaName);
    d.basinKey = std::move(basinKey);
    d.pages = pages;
    return d;
}

const char* batchOf(int pages) { return pages <= kSmallBatchPages ? "008" : "009"; }

JobNames jobNames(const platform::DateTime& now, std::string_view numCOMMESSA,
                  std::string_view codAZIENDA, std::string_view tariffFolder,
                  std::string_view backupCode) {
    JobNames n;
    // The stamp stops at the minute: order 123 of company AB at 14:07 on 5 March 2024 gives
    // "20240305_1407_123_AB", and a second such job in that minute would get the same name and
    // folders.
    n.jobName = vb::Format(now, "yyyymmdd_hhmm") + "_" + std::string(numCOMMESSA) + "_" +
                std::string(codAZIENDA);
    n.jobFolder = std::string(tariffFolder) + "\\" + n.jobName;
    n.backupJob = std::string(backupCode) + "\\" + n.jobName;
    return n;
}

std::string batchFolder(std::string_view jobFolder, std::string_view batch) {
    return std::string(jobFolder) + "\\" + std::string(batch) + "\\";
}

std::string printName(size_t position, std::string_view pdfName) {
    // The zero padding keeps a folder sorted by name in print order: place 12 gives "000012_".
    return vb::Format(static_cast<int64_t>(position), "000000") + "_" + std::string(pdfName);
}

std::string guTake(std::string_view tariff, std::string_view client, std::string_view reference,
                   std::string_view batch) {
    return "GU|" + std::string(tariff) + "|" + std::string(client) + "|" + std::string(reference) +
           "|" + std::string(batch);
}

std::string BoxCount::next(std::string_view basinKey, size_t perBox) {
    // `place` is the last place given out, so a full box is noticed only when the next document
    // comes. With two per box the texts run "1 - 1", "2 - 1", "1 - 2". A change of zone opens no
    // new box.
    if (place == 0 || place >= perBox) {
        place = 0;
        ++number;
    }
    ++place;
    return vb::Left(basinKey, 2) + " " + std::to_string(place) + " - " + std::to_string(number);
}

size_t boxSize(int bustePerSCATOLA) {
    return bustePerSCATOLA > 0 ? static_cast<size_t>(bustePerSCATOLA) : 250;
}

// --- the rows of a document ------------------------------------------------------------------

DocumentRows documentRows(const DocumentRecord& r, const DocumentPlace& place,
                          const RowContext& c) {
    records::CsvDocument cd;
    cd.record = &r;
    cd.pageTotal = place.pageTotal;
    cd.position = place.position;
    cd.pdfName = place.pdfName;
    cd.batchFolder = c.batchFolder;

    DocumentRows rows;
    rows.csv = records::csvFields(cd);
    rows.guLine = records::guDocumentLine(r.fields(), c.letter);

    const std::string position = vb::Format(static_cast<int64_t>(place.position), "000000");
    const std::string title = r.title();
    const std::string nameBlock = r.nameBlock();
    const std::string addressBlock = r.addressBlock();
    const std::string capTown = r.capTown();
    // The address has a fifth line, always empty.
    const std::string extraLine;

    print::CardRow& card = rows.card;
    card.position = position;
    // Each separator is written even when its block is empty, so the recipient always has five
    // parts and ends with the separator.
    card.recipient = title + "§" + nameBlock + "§" + addressBlock + "§" + capTown + "§" + extraLine;
    card.boxText = place.boxText;
    card.serviceText = c.card.serviceText;
    card.approval = c.approval;
    card.trackCode = r.trackCode();
    card.dataMatrix = cardDataMatrix(c.card, r.fields(), place.position, c.approval, r.trackCode());
    card.trackText = r.trackCode();
    card.firmText = c.firmText;
    card.jobDate = vb::Format(c.jobDate, "dd/mm/yyyy");
    card.sender = r.senderBlock();
    card.reference = r.reference();

    // Filled by order, not by name: the values must follow the order of ListingRow's fields.
    rows.listing = print::ListingRow{position,  place.boxText, r.trackCode(), title,
                                     nameBlock, addressBlock,  capTown,       extraLine};
    return rows;
}

} // namespace vorn::jobs
