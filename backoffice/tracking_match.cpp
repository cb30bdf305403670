// Matching of the parsed outcomes to the documents' receipts, and the import of the timed-mail
// codes of the "Lavorati" folder.
#include "backoffice/tracking.h"

#include "backoffice/production_db.h"
#include "platform/outside_text.h"
#include "platform/vb_text.h"
#include "records/receipt.h"
#include "records/text_lines.h"

#include <cctype>
#include <type_traits>
#include <unordered_map>

namespace vorn::backoffice {

namespace {

// The outcomes of a parsed file, one per line that is not empty.
template <class Outcome>
std::vector<Outcome> parsedOutcomes(const std::vector<std::string>& lines) {
    std::vector<Outcome> out;
    for (const std::string& line : lines) {
        if (line.empty())
            continue;
        // The choice is made at compile time, so each instantiation holds only the parser that
        // returns its own type.
        if constexpr (std::is_same_v<Outcome, RegisteredOutcome>)
            out.push_back(registeredOutcome(line));
        else
            out.push_back(timedOutcome(line));
    }
    return out;
}

// lvwTRK's columns of an outcome.
std::vector<std::string> trkCells(const RegisteredOutcome& o) {
    return {o.kind, o.code, o.date, o.status, o.cause};
}
std::vector<std::string> trkCells(const TimedOutcome& o) {
    return {o.code, o.date, o.statusCode, o.description, o.detail};
}

// The first outcome of each code: the same one a search from the top finds, without walking the
// list for every receipt.
template <class Outcome>
std::unordered_map<std::string, const Outcome*> firstOutcomes(const std::vector<Outcome>& list) {
    // The map holds pointers into list, so the list must outlive it and must not grow or be
    // reordered meanwhile.
    std::unordered_map<std::string, const Outcome*> first;
    first.reserve(list.size());
    for (const Outcome& o : list)
        first.emplace(o.code, &o);
    return first;
}

} // namespace

// The refusal state goes to noteRefused after each read, also when it is None. The result has at
// least wanted entries, padded with empty ones; with 0 it keeps the length that was read.
std::vector<std::string> Tracking::lines(const std::string& path, size_t wanted) {
    platform::Refusal why = platform::Refusal::None;
    std::vector<std::string> out = records::TextLines::readGuarded(svc_.files(), path, why).take();
    noteRefused("trkREAD", path, why);
    if (out.size() < wanted)
        out.resize(wanted);
    return out;
}

records::TextLines Tracking::receiptLines(const std::string& path) {
    platform::Refusal why = platform::Refusal::None;
    bool tooLarge = false;
    records::TextLines out = records::Receipt::read(svc_.files(), path, why, tooLarge);
    noteRefused("trkREAD", path, why);
    // The size notice has its own key, made of the path and "size", so it is counted apart from
    // other notices on the same path.
    if (tooLarge && svc_.firstNotice("trkREAD|" + path + "|size"))
        svc_.logWRITE("    trkREAD|REFUSED", ": ",
                      "[" + platform::escapeControlBytes(path) + "] oltre " +
                          std::to_string(records::kReceiptLimit) + " byte: non una ricevuta");
    return out;
}

void Tracking::receipt(const std::string& path, const records::Receipt& receipt) {
    // The write happens while the arguments are evaluated; its result is what noteRefused
    // receives.
    noteRefused("trkRECEIPT", path, receipt.write(svc_.files(), path));
}

// Accepts the bare form of 8-4-4-4-12 hex digits in either case, without braces: 32 digits and 4
// dashes make the 36 characters.
bool isClsid(const std::string& text) {
    if (text.size() != 36)
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        // The cast is needed because isxdigit is undefined for a negative char, which a byte above
        // 127 can be.
        if (dash ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i])))
            return false;
    }
    return true;
}

// The shared walk of both matchings. For each taken-over receipt codeOf finds the code to look up,
// given the receipt's name and its path without ending; onMatch then stores the outcome found for
// it. An empty code means that the receipt does not take part, and a code without an outcome
// leaves its files untouched.
template <class Outcome>
void Tracking::matchReceipts(const std::string& parsedName, const ReceiptCode& codeOf,
                             const OutcomeMatch<Outcome>& onMatch) {
    platform::FileLayer& files = svc_.files();
    const std::string parsed = config_.pathTRACKING + parsedName;
    // Without the folder, or with a missing or empty parsed file, this ends before lvwTRK is
    // cleared, so the list keeps its rows.
    if (!files.isFolder(config_.pathTRACKING) || files.size(parsed).value_or(0) == 0)
        return;
    platform::Dialogs& ui = svc_.dialogs();
    platform::BusyCursor busy(ui);
    const std::vector<platform::FileInfo> receipts =
        files.list(config_.pathFTP, std::string("*") + records::kTakenOverEnding);
    const std::vector<Outcome> outcomes = parsedOutcomes<Outcome>(lines(parsed, 0));
    platform::ListTable& trk = svc_.window().lvwTRK;
    trk.clear();
    for (const Outcome& o : outcomes)
        trk.add(trkCells(o));
    // Points into outcomes, which stays unchanged until the loop below has ended.
    const auto first = firstOutcomes(outcomes);
    const int n = static_cast<int>(receipts.size());
    host_.progress(0, n, 0);
    for (int i = 0; i < n; ++i) {
        host_.progress(0, n, i);
        ui.processEvents();
        const std::string& name = receipts[i].name;
        const std::string clsid = records::receiptClsid(name);
        // The common stem of a document's receipt files; the callbacks append the ending they
        // need.
        const std::string base = config_.pathFTP + clsid;
        const std::string code = codeOf(name, base);
        if (code.empty())
            continue;
        const auto found = first.find(code);
        if (found != first.end())
            onMatch(clsid, base, *found->second);
    }
}

void Tracking::trkVerRACCMARKET() {
    platform::FileLayer& files = svc_.files();
    matchReceipts<RegisteredOutcome>(
        kParsedRM,
        [&](const std::string& name, const std::string&) {
            // The code is the second line, since line counts from 0, of the taken-over receipt
            // itself. Only 12 characters can equal the code cut by registeredOutcome, so another
            // length is turned into "" and skipped.
            std::string code = receiptLines(config_.pathFTP + name).line(1);
            return code.size() == 12 ? code : std::string();
        },
        [&](const std::string& clsid, const std::string& base, const RegisteredOutcome& o) {
            // A posted receipt that is already there is kept; the outcome receipt below is written
            // again at each match.
            if (!files.isFile(base + records::kPostedEnding))
                receipt(base + records::kPostedEnding, records::Receipt::postedNotPresent(o.code));
            receipt(base + records::kOutcomeEnding,
                    records::Receipt::outcomeRegistered(o.date, o.status, o.cause));
            // Only a date of 8 characters is converted for the database; another length is passed
            // on as it stands. The outcome receipt above takes the report's own form.
            db_.dbTrackUPDATE(
                clsid, o.date.size() == 8 ? records::Receipt::registeredDate(o.date) : o.date,
                o.status, o.cause);
        });
}

void Tracking::trkVerPOSTATIME() {
    platform::FileLayer& files = svc_.files();
    matchReceipts<TimedOutcome>(
        kParsedPT,
        [&](const std::string&, const std::string& base) {
            // The timed-mail code comes from the posted receipt, which trkLoad2DCOMM writes, so a
            // document without one cannot be matched yet.
            if (!files.isFile(base + records::kPostedEnding))
                return std::string();
            std::string code = receiptLines(base + records::kPostedEnding).line(1);
            // The 72-character length separates these codes from the 12-character registered ones;
            // other lengths are skipped.
            return code.size() == 72 ? code : std::string();
        },
        [&](const std::string& clsid, const std::string& base, const TimedOutcome& o) {
            receipt(base + records::kOutcomeEnding,
                    records::Receipt::outcomeTimed(o.date, o.statusCode, o.description, o.detail));
            // The database gets one status built from code and description, while the receipt
            // takes the two separately.
            db_.dbTrackUPDATE(clsid, o.date,
                              records::Receipt::timedStatus(o.statusCode, o.description), o.detail);
        });
}

void Tracking::trkLoad2DCOMM() {
    platform::FileLayer& files = svc_.files();
    std::string folder = config_.vornBASE;
    // Either kind of slash counts as an ending, so "C:\base" and "C:\base\" both lead to
    // "C:\base\Lavorati".
    if (!folder.empty() && folder.back() != '\\' && folder.back() != '/')
        folder += '\\';
    folder += "Lavorati";
    if (!files.isFolder(folder))
        return;
    const std::vector<platform::FileInfo> list = files.list(folder, "*.txt");
    if (list.empty())
        return;
    platform::Dialogs& ui = svc_.dialogs();
    platform::BusyCursor busy(ui);
    for (const platform::FileInfo& f : list) {
        const std::string path = folder + "\\" + f.name;
        for (const std::string& line : lines(path, 0)) {
            if (line.empty())
                continue;
            const std::vector<std::string> fields = vb::Split(line, ";");
            // A line needs CLSID, date and code in this order; further fields are ignored, and a
            // shorter line is passed over without a log entry.
            if (fields.size() < 3)
                continue;
            const std::string& clsid = fields[0];
            const std::string& date = fields[1];
            const std::string& code = fields[2];
            // The CLSID names the receipt files: nothing but the GUID form may do so.
            if (!isClsid(clsid)) {
                // Only this line is dropped; the rest of the file is still imported.
                svc_.logWRITE("    trkLoad2DCOMM", ": ",
                              "CLSID non valido [" + clsid + "] in [" + path + "]");
                continue;
            }
            const std::string base = config_.pathFTP + clsid;
            // A document that already has its outcome is finished for the import, and its posted
            // receipt is left as it is.
            if (files.isFile(base + records::kOutcomeEnding))
                continue;
            // An existing posted receipt passes its first line on to the new one, so importing a
            // document again replaces the code but not that line. The date of the imported line
            // counts only when there is no posted receipt.
            std::string first;
            if (files.isFile(base + records::kPostedEnding))
                first = receiptLines(base + records::kPostedEnding).line(0);
            else
                first = records::Receipt::timedPostingDate(date);
            receipt(base + records::kPostedEnding, records::Receipt::postedTimed(first, code));
        }
        // "a.txt" becomes "a.txt.OLD", which the "*.txt" listing no longer picks up, so the next
        // import does not read it again.
        files.rename(path, path + ".OLD");
    }
}

} // namespace vorn::backoffice
