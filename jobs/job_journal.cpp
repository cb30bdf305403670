/*
 * Keeps a job's progress as lines of text. createJournal writes the head in one go, later steps
 * each append a line through appendLine, and readJournal replays the lines in file order into a
 * JobJournal. The first field of a line is its kind, and letter case counts: "A" heads the box
 * labels, "a" is one of their rows. Writer and reader share eachField for the header names, and
 * fields() undoes what line() does, so a change on one side needs its match on the other.
 */
#include "jobs/job_journal.h"

#include "platform/checked.h"
#include "platform/file_layer.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace vorn::jobs {

namespace {

// Works in a single pass, so a backslash added here is not escaped again. The backslash itself
// must be escaped too: a path part such as \temp would otherwise read back as a tab followed by
// "emp".
std::string escape(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\n':
            out += "\\n";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Splits at the bare tabs and undoes escape in the same pass. The list starts with one empty
// field, so f[0] exists even for an empty line, and two tabs in a row give an empty field: D, tab,
// tab, 7 comes back as three fields with the middle one empty.
std::vector<std::string> fields(std::string_view line) {
    std::vector<std::string> out(1);
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '\t') {
            out.emplace_back();
        } else if (c == '\\' && i + 1 < line.size()) {
            // Consumes the character after the backslash, so it is not looked at a second time: an
            // escaped backslash before a t gives a backslash and a plain t, not a tab. A character
            // other than t, r or n stands for itself, which is how the escaped backslash comes
            // back.
            const char n = line[++i];
            out.back() += n == 't' ? '\t' : n == 'r' ? '\r' : n == 'n' ? '\n' : n;
        } else {
            // A lone backslash at the very end of the line also lands here and is kept as it is.
            out.back() += c;
        }
    }
    return out;
}

// The first part is the line's kind, on which readJournal branches. `more` takes the fields whose
// number depends on the data, such as the cells of a row.
std::string line(std::initializer_list<std::string_view> parts,
                 const std::vector<std::string>& more = {}) {
    std::string out;
    bool first = true;
    for (std::string_view p : parts) {
        // A flag rather than a test for empty text: an empty first field must still be followed by
        // its tab, or the later fields would shift by one.
        if (!first)
            out += '\t';
        out += escape(p);
        first = false;
    }
    // Each of these brings its own tab in front, which needs at least one entry in `parts`.
    for (const std::string& p : more)
        out += '\t' + escape(p);
    // Every tab, CR and LF inside a field is escaped: the line reads back as the fields given.
    VORN_ASSERT(out.find_first_of("\r\n") == std::string::npos &&
                fields(out).size() == parts.size() + more.size());
    return out + '\n';
}

// A number the journal wrote in decimal; 0 for a damaged field (no digits, or a value past the
// type's range).
template <class T> T number(const std::string& text) {
    T value{};
    // from_chars stops at the first character that does not fit, so "12x" gives 12. It accepts no
    // leading blank or plus sign, nor a minus sign for an unsigned type; such a field gives 0.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() ? value : T{};
}

// The box labels: their texts ("A"), then each row with its fields in the order of its cells
// ("a").
std::string labelLines(const print::BoxLabels& labels) {
    // The "A" line has to come first: reading it replaces the labels whole, rows included, so "a"
    // lines ahead of it would be lost.
    std::string out = line({"A", labels.customerText, labels.approvalCodes});
    for (const print::BoxLabelRow& r : labels.rows)
        out += line({"a"}, r.cells());
    return out;
}

// The window table an earlier build's "T" and "R" lines named, and what it stood for.
constexpr const char* kOldLabels = "lvwDATA";
// Two old tables lead to the same slot, so when a journal has a line for both, the later one wins.
// The pointer goes into `j` for the caller to assign through; null means a table that held no
// batch texts, and its line is skipped.
std::optional<print::BatchTexts>* oldBatchTexts(JobJournal& j, const std::string& table) {
    if (table == "lvwCAR8" || table == "lvwREP8")
        return &j.texts008;
    if (table == "lvwCAR9" || table == "lvwREP9")
        return &j.texts009;
    return nullptr;
}

// The one way a line is added after the head, so that all of them pass the same flag to the file
// layer.
bool appendLine(platform::FileLayer& files, const std::string& path, const std::string& text) {
    return files.append(path, text, true);
}

// The header fields by name, for the reader and the writer alike.
template <typename J, typename F> void eachField(J& j, const F& f) {
    // The quoted names are the keys on the disk: if one changes, that field of a journal already
    // written is no longer found and stays empty. J is const for the writer and plain for the
    // reader, so one list serves for reading values out and for assigning them. The flags testMode
    // and newFile are not strings and are handled beside this list on both sides.
    f("tariff", j.tariff);
    f("client", j.client);
    f("reference", j.reference);
    f("jobCode", j.jobCode);
    f("firm", j.firm);
    f("suffix", j.suffix);
    f("letter", j.letter);
    f("codAZIENDA", j.codAZIENDA);
    f("numCOMMESSA", j.numCOMMESSA);
    f("jobAZIENDA", j.jobAZIENDA);
    f("jobName", j.jobName);
    f("jobFolder", j.jobFolder);
    f("tariffFolder", j.tariffFolder);
    f("backupJob", j.backupJob);
    f("generalCsv", j.generalCsv);
    f("jobDate", j.jobDate);
    f("gu008", j.gu008);
    f("gu009", j.gu009);
    f("guFile008", j.guFile008);
    f("guFile009", j.guFile009);
    f("inserterJob", j.inserterJob);
    f("order.customer", j.order.customer);
    f("order.sla", j.order.sla);
    f("order.operatore", j.order.operatore);
    f("order.descrizione", j.order.descrizione);
    f("order.lavoro", j.order.lavoro);
    f("print.idCommessa", j.print.idCommessa);
    f("print.operatore", j.print.operatore);
    f("print.note", j.print.note);
    f("print.unita", j.print.unita);
    f("print.tipoColore", j.print.tipoColore);
    f("print.colore", j.print.colore);
    f("print.soloFronte", j.print.soloFronte);
}

} // namespace

// Null when the pair of batch and position has no line yet. The pointer goes into the documents
// vector, so it must not be kept across the adding of a document.
const JournalDocument* JobJournal::document(const std::string& batch, size_t position) const {
    for (const JournalDocument& d : documents)
        if (d.batch == batch && d.position == position)
            return &d;
    return nullptr;
}

namespace {

// The pointer to member picks the card or the listing row, so both lists come from the same
// documents in the same order, and entry n of one belongs with entry n of the other.
template <class Row>
std::vector<Row> rowsOf(const std::vector<JournalDocument>& documents, const std::string& batch,
                        Row JournalDocument::*row) {
    std::vector<Row> rows;
    for (const JournalDocument& d : documents)
        if (d.batch == batch)
            rows.push_back(d.*row);
    return rows;
}

} // namespace

std::vector<print::CardRow> JobJournal::cards(const std::string& batch) const {
    return rowsOf(documents, batch, &JournalDocument::card);
}

std::vector<print::ListingRow> JobJournal::listings(const std::string& batch) const {
    return rowsOf(documents, batch, &JournalDocument::listing);
}

// createJournal takes the folder from this path by cutting at the last separator, and
// pendingJournals sorts by what follows the first underscore; both rely on this shape.
std::string journalPath(const std::string& peRC, const std::string& jobCode,
                        const std::string& jobName) {
    return peRC + kJournalFolder + "\\" + jobCode + "_" + jobName + kJournalExtension;
}

std::vector<std::string> pendingJournals(platform::FileLayer& files, const std::string& peRC) {
    const std::string folder = peRC + kJournalFolder + "\\";
    std::vector<std::string> names;
    for (const platform::FileInfo& f :
         files.list(folder, std::string("*") + kJournalExtension, platform::FileLayer::Kind::Files))
        names.push_back(f.name);
    // Job names begin with the date and time: oldest first, whatever the job code.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        // Leaves the job code out of the comparison: "Z_1.lavoro" sorts before "A_2.lavoro"
        // because "1.lavoro" is less than "2.lavoro". A name without an underscore is compared
        // whole.
        const auto tail = [](const std::string& n) {
            const size_t cut = n.find('_');
            return cut == std::string::npos ? n : n.substr(cut + 1);
        };
        // The full name settles equal tails, so the order does not depend on how the folder was
        // listed.
        return std::make_pair(tail(a), a) < std::make_pair(tail(b), b);
    });
    std::vector<std::string> out;
    for (const std::string& n : names)
        out.push_back(folder + n);
    return out;
}

// Only the header fields, the two flags and the labels are written. Documents, batch texts and
// stage marks already set in `j` do not reach the disk here; they have their own append calls.
bool createJournal(platform::FileLayer& files, const std::string& path, const JobJournal& j) {
    std::string text = line({"JOB", "1"});
    eachField(j, [&](const char* name, const std::string& value) {
        text += line({"H", name, value});
    });
    text += line({"H", "testMode", j.testMode ? "1" : "0"});
    text += line({"H", "newFile", j.newFile ? "1" : "0"});
    text += labelLines(j.labels);
    // The folder must exist before the file is put into it. A path without a separator has no
    // folder part, and the step is left out.
    const size_t cut = path.find_last_of("\\/");
    if (cut != std::string::npos && !files.createFolder(path.substr(0, cut)))
        return false;
    return files.replace(path, text);
}

// For a single value the last line wins, documents and label rows add up, and a stage mark once
// set is not cleared by a later line. A line of unknown kind or with too few fields is passed over
// and reading goes on.
std::optional<JobJournal> readJournal(const platform::FileLayer& files, const std::string& path) {
    const std::optional<std::string> text = files.readAll(path);
    // rfind from position 0 can match only at the very start, so this is a prefix test.
    if (!text || text->rfind("JOB\t", 0) != 0)
        return std::nullopt;
    JobJournal j;
    size_t at = 0;
    while (at < text->size()) {
        const size_t end = text->find('\n', at);
        if (end == std::string::npos)
            break; // a line cut short
        const std::vector<std::string> f = fields(std::string_view(*text).substr(at, end - at));
        at = end + 1;
        const std::string& kind = f[0];
        if (kind == "H" && f.size() >= 3) {
            if (f[1] == "testMode")
                j.testMode = f[2] == "1";
            else if (f[1] == "newFile")
                j.newFile = f[2] == "1";
            else
                eachField(j, [&](const char* name, std::string& value) {
                    if (f[1] == name)
                        value = f[2];
                });
        } else if (kind == "A" && f.size() >= 3) {
            j.labels = {f[1], f[2], {}};
        } else if (kind == "a") {
            j.labels.rows.push_back(
                print::BoxLabelRow::fromCells(std::vector<std::string>(f.begin() + 1, f.end())));
        } else if (kind == "B" && f.size() >= 4 && (f[1] == "008" || f[1] == "009")) {
            // texts() takes any batch but "008" as "009", hence the check of the name in the
            // condition: without it a damaged name would overwrite the texts of 009.
            j.texts(f[1]) = print::BatchTexts{f[2], f[3]};
        } else if (kind == "T" && f.size() >= 4) {
            // An earlier build's image of a window table: the labels' or a batch's texts.
            if (f[1] == kOldLabels)
                j.labels = {f[2], f[3], {}};
            else if (std::optional<print::BatchTexts>* texts = oldBatchTexts(j, f[1]))
                *texts = print::BatchTexts{f[2], f[3]};
        } else if (kind == "R" && f.size() >= 3 && f[1] == kOldLabels) {
            // One of its rows (after the row's key): only the labels' table had rows.
            j.labels.rows.push_back(
                print::BoxLabelRow::fromCells(std::vector<std::string>(f.begin() + 3, f.end())));
        } else if (kind == "D" && f.size() >= 11) {
            // Field 0 is the kind, so the ten fixed fields are 1 to 10, in the order
            // journalDocument writes them.
            JournalDocument d;
            d.batch = f[1];
            d.position = number<size_t>(f[2]);
            d.pdfName = f[3];
            d.metaName = f[4];
            d.clsid = f[5];
            d.cover = f[6] == "1";
            d.pageTotal = number<int>(f[7]);
            d.guLine = f[8];
            d.csvLine = f[9];
            d.inserter = f[10];
            // Then the card row's cell count and cells, and the listing row's cells.
            if (f.size() >= 12) {
                // With a count of 2 in a line of 17 fields, the card takes fields 12 and 13 and
                // the listing 14 to 16. The min keeps a damaged count inside the line: a count of
                // 9 with five cells left gives the card all five and the listing none.
                const size_t cards = number<size_t>(f[11]);
                const auto from = f.begin() + 12;
                const auto to = from + static_cast<std::ptrdiff_t>(std::min(cards, f.size() - 12));
                d.card = print::CardRow::fromCells(std::vector<std::string>(from, to));
                d.listing = print::ListingRow::fromCells(std::vector<std::string>(to, f.end()));
            }
            j.documents.push_back(std::move(d));
        } else if (kind == "C") {
            // Stage lines from here on. The bare ones need no field beyond the kind; those with a
            // name keep the last name written.
            j.closed = true;
        } else if (kind == "W") {
            j.warned = true;
        } else if (kind == "S" && f.size() >= 2) {
            j.copying = f[1];
        } else if (kind == "K" && f.size() >= 2) {
            j.copied = f[1];
        } else if (kind == "X") {
            j.sent = true;
        } else if (kind == "I") {
            j.inserterBegun = true;
        } else if (kind == "J" && f.size() >= 2) {
            j.inserterWhole = f[1];
        } else if (kind == "Q" && f.size() >= 2) {
            j.inserterLog = f[1];
        } else if (kind == "i") {
            j.inserterDone = true;
        } else if (kind == "P") {
            j.registrationBegun = true;
        } else if (kind == "p") {
            j.registrationDone = true;
        } else if (kind == "V") {
            j.checkBegun = true;
        } else if (kind == "v") {
            j.checkGiven = true;
        } else if (kind == "N") {
            j.announceBegun = true;
        } else if (kind == "L") {
            j.announced = true;
        } else if (kind == "E") {
            j.ended = true;
        }
    }
    // A job cannot be taken up without its name and folder, so the answer is the same as for a
    // missing file. Other header fields may come back empty.
    if (j.jobName.empty() || j.jobFolder.empty())
        return std::nullopt;
    return j;
}

// May be appended again for the same batch; the reader keeps the later texts.
bool journalBatch(platform::FileLayer& files, const std::string& path, const std::string& batch,
                  const print::BatchTexts& texts) {
    return appendLine(files, path, line({"B", batch, texts.customer, texts.approval}));
}

// Both rows go into one tail of cells, so the card's cell count is written ahead of them; without
// it the reader could not tell where the listing begins.
bool journalDocument(platform::FileLayer& files, const std::string& path,
                     const JournalDocument& d) {
    const std::vector<std::string> card = d.card.cells(), listing = d.listing.cells();
    std::vector<std::string> more{std::to_string(card.size())};
    more.insert(more.end(), card.begin(), card.end());
    more.insert(more.end(), listing.begin(), listing.end());
    return appendLine(
        files, path,
        line({"D", d.batch, std::to_string(d.position), d.pdfName, d.metaName, d.clsid,
              d.cover ? "1" : "0", std::to_string(d.pageTotal), d.guLine, d.csvLine, d.inserter},
             more));
}

bool journalClosed(platform::FileLayer& files, const std::string& path) {
    return appendLine(files, path, line({"C"}));
}
bool journalWarned(platform::FileLayer& files, const std::string& path) {
    return appendLine(files, path, line({"W"}));
}
bool journalCopying(platform::FileLayer& files, const std::string& path, const std::string& name) {
    return appendLine(files, path, line({"S", name}));
}
bool journalCopied(platform::FileLayer& files, const std::string& path, const std::string& name) {
    return appendLine(files, path, line({"K", name}));
}
bool journalSent(platform::FileLayer& files, const std::string& path) {
    return appendLine(files, path, line({"X"}));
}
// Begun and done are two separate lines, so a journal with "I" and no "i" shows that the stop came
// in between.
bool journalInserter(platform::FileLayer& files, const std::string& path, bool done) {
    return appendLine(files, path, line({done ? "i" : "I"}));
}
bool journalInserterWhole(platform::FileLayer& files, const std::string& path,
                          const std::string& drop) {
    return appendLine(files, path, line({"J", drop}));
}
bool journalInserterLog(platform::FileLayer& files, const std::string& path,
                        const std::string& copy) {
    return appendLine(files, path, line({"Q", copy}));
}
bool journalRegistration(platform::FileLayer& files, const std::string& path, bool done) {
    return appendLine(files, path, line({done ? "p" : "P"}));
}
bool journalCheckNotice(platform::FileLayer& files, const std::string& path, bool given) {
    return appendLine(files, path, line({given ? "v" : "V"}));
}
// This pair is "N" for begun and "L" for given, not one letter in two cases as in the pairs above.
bool journalAnnounced(platform::FileLayer& files, const std::string& path, bool given) {
    return appendLine(files, path, line({given ? "L" : "N"}));
}

bool endJournal(platform::FileLayer& files, const std::string& path, bool marked) {
    // A removal that fails still counts when the file is no longer there.
    if (files.removeFile(path) || !files.exists(path))
        return true;
    // A journal that already has its done line does not get a second one at each new attempt. The
    // answer stays false either way, since it tells about the file and not about the line.
    if (!marked)
        appendLine(files, path, line({"E"}));
    return false;
}

// A journal that cannot be read back, or has its done line, adds no names.
std::set<std::string> documentsOfUnfinishedJobs(platform::FileLayer& files,
                                                const std::string& peRC) {
    std::set<std::string> names;
    for (const std::string& path : pendingJournals(files, peRC))
        if (const std::optional<JobJournal> j = readJournal(files, path); j && !j->ended)
            for (const JournalDocument& d : j->documents) {
                // Callers have to look names up in upper case as well. The cast to unsigned char
                // is needed because toupper is undefined for negative values other than EOF, which
                // a plain char may hold for accented letters.
                std::string upper = d.metaName;
                for (char& c : upper)
                    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                names.insert(std::move(upper));
            }
    return names;
}

} // namespace vorn::jobs
