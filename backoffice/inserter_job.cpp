/*
 * Names an inserter job, lays out its fixed-width file and delivers it. i40ExpQUAD needs both
 * mounts first, writes the text once to a scratch file, and has dropCopy carry that file to the
 * share and to the log folder, where the optional tellers may stop a copy. i40FinishQUAD completes
 * a copy that was left under its scratch name. i40ExpQUAD reports failures only in the log, not to
 * its caller.
 */
#include "backoffice/inserter_job.h"

#include "platform/file_modes.h"
#include "platform/vb_format.h"
#include "platform/vb_text.h"
#include "shell/file_utils.h"

namespace vorn::backoffice {

namespace {

// One character per number: 1 is "A", 22 is "W" because "V" is skipped, 26 is "0", 31 is "5". A
// number outside 0 to 35 gives an empty string, which shortens the name.
std::string letter(int n) {
    if (n == 0)
        return std::string(1, kJafHourZero);
    if (n < 1 || n > 35)
        return "";
    return std::string(1, kJafAlphabet[n - 1]);
}

// The job name as the records carry it: upper case, ten columns.
std::string nameColumns(const std::string& jobName) {
    // Cut first, then pad, so the result is exactly ten columns and the fixed offsets after it
    // hold: "ab12" becomes "AB12" and six spaces.
    std::string n = vb::UCase(jobName).substr(0, 10);
    n.resize(10, ' ');
    return n;
}

} // namespace

std::string I40nomeJAF(const platform::DateTime& now, const std::string& orderNumber) {
    std::string order = "00000";
    std::string digits = vb::Trim(orderNumber);
    // Up to 18 digits fit a 64-bit integer, so std::stoll below cannot throw; longer text counts
    // as not numeric.
    bool numeric = !digits.empty() && digits.size() <= 18;
    for (char c : digits)
        numeric = numeric && c >= '0' && c <= '9';
    // The format sets a minimum width: 42 gives "00042", while 1234567 keeps its seven digits and
    // lengthens the name.
    if (numeric)
        order = vb::Format(static_cast<int64_t>(std::stoll(digits)), "00000");
    // The year's letter counts from 2021 ("A"); the hour 0 is mapped apart, the years are not.
    const int year = now.year() - 2020;
    // 15 March 2024, hour 0, order 42 gives "SDCOV00042". The year test keeps 2020 from taking the
    // "V" of hour 0.
    return "S" + (year >= 1 ? letter(year) : std::string()) + letter(now.month()) +
           letter(now.day()) + letter(now.hour()) + order;
}

int64_t sheetFigure(const std::string& text) { return static_cast<int64_t>(vb::Val(text)); }

std::string jafText(const std::string& jobName, const std::vector<int64_t>& items,
                    const platform::DateTime& written) {
    const std::string name = nameColumns(jobName);
    std::string out;
    out.reserve(kJafHeaderLength + 2 + items.size() * (kJafPieceLength + 2));

    std::string header(kJafHeaderLength, ' ');
    // Every replace here and in the piece records writes as many characters as it removes, so the
    // record length and later columns stay put.
    header.replace(0, 1, "H");
    header.replace(1, 10, name);
    header.replace(30, 19, vb::Format(written, "yyyy-mm-dd hh:mm:ss"));
    header.replace(49, 8, "OXEL Srl");
    header.replace(81, 3, "JOB");
    out += header;
    out += "\r\n";

    int64_t piece = 0;
    for (const int64_t value : items) {
        std::string rec(kJafPieceLength, ' ');
        rec.replace(0, 1, "B");
        rec.replace(1, 10, name);
        // Raised before it is written, so the first piece is 0000000001.
        rec.replace(11, 10, vb::Format(++piece, "0000000000"));
        // Of a longer number only its first three digits fit the three columns.
        rec.replace(53, 3, vb::Format(value < 0 ? 0 : value, "000").substr(0, 3));
        rec.replace(56, 28, std::string(28, '0'));
        rec.replace(584, 1, "0");
        out += rec;
        out += "\r\n";
    }
    return out;
}

std::string InserterJobFile::I40nomeJAF(const std::string& orderNumber) const {
    // The namespace is needed: the bare name would find this member instead of the free function.
    return backoffice::I40nomeJAF(svc_.clock().now(), orderNumber);
}

bool InserterJobFile::dropCopy(const std::string& from, const std::string& to,
                               const std::function<bool()>& whole) {
    if (!svc_.files().copyWhole(from, to, whole))
        return false;
    // The inserter takes it: readable by whoever may read its drop folder.
    const std::size_t cut = to.find_last_of("\\/");
    // The folder is passed with its final separator; a path without one skips the grant, and the
    // copy still counts as made.
    if (cut != std::string::npos)
        platform::grantLike(svc_.files(), to, to.substr(0, cut + 1));
    return true;
}

void InserterJobFile::i40ExpQUAD(const InserterJob& job,
                                 const std::function<bool(const std::string& drop)>& whole) {
    // Both copies are made, but `whole` hears only of the one in the share.
    i40ExpQUAD(job, JafDrop{true, true, whole, {}});
}

void InserterJobFile::i40ExpQUAD(const InserterJob& job, const JafDrop& copies) {
    const shell::Industria40Settings& s = settings_.i40;
    std::string drive = s.drive;
    svc_.logWRITE("    testPATH QUADIENT", ": ", "mount " + drive + "|" + s.quadient);
    if (!svc_.drives().mountTEST(drive, s.quadient, "", "", true)) {
        svc_.logWRITE("    QUADIENT", ": ", "AIMS RIP NOT FOUND (maybe power off)");
        return;
    }
    svc_.logWRITE("    logQUA", ": ", "mount " + s.i40UNIT + "|" + s.i40PATH);
    if (!svc_.drives().mountTEST(s.i40UNIT, s.i40PATH, "", "", true)) {
        svc_.logWRITE("    logQUA", ": ", "log path not found");
        return;
    }
    // A missing root only skips the log copy; the share still gets its file.
    const bool rootExists = shell::isTrue(svc_.folderEXISTS(s.i40ROOT));

    const std::string& name = job.name;
    const std::string scratch = svc_.tempPERC() + name + ".jaf";
    if (!svc_.files().writeAll(scratch, jafText(name, job.sheets, svc_.clock().now()))) {
        svc_.logWRITE("    QUADIENT", ": ", "impossibile scrivere [" + scratch + "]");
        // Clears whatever a failed write may have left behind.
        svc_.files().removeFile(scratch);
    } else {
        // Each copy is told whole under its scratch name before it takes its name.
        const auto teller = [](const std::function<bool(const std::string&)>& tell,
                               const std::string& path) {
            // An empty `tell` must stay an empty function, because a lambda around it would look
            // callable and throw when called. The wrapper holds references, so the path and teller
            // must outlive the dropCopy call.
            return tell ? std::function<bool()>([&tell, path] { return tell(path); })
                        : std::function<bool()>();
        };
        // No separator is added, so the configured path must end with one.
        const std::string drop = s.quadient + name + ".jaf";
        if (copies.share && !dropCopy(scratch, drop, teller(copies.shareWhole, drop)))
            svc_.logWRITE("    QUADIENT", ": ", "copia non riuscita [" + drop + "]");
        if (rootExists && copies.log) {
            const std::string copy = s.i40ROOT + s.quaIDIR + name + ".jaf";
            if (!dropCopy(scratch, copy, teller(copies.logWhole, copy)))
                svc_.logWRITE("    logQUA", ": ", "copia non riuscita [" + copy + "]");
        }
        // Both copies read the scratch file, so it goes only after them.
        svc_.files().removeFile(scratch);
    }
    svc_.drives().mapDRIVE(drive, s.quadient, false, "", "");
}

// `drop` is the final path, as the teller received it. When finishCopy returns false, nothing is
// granted or logged.
void InserterJobFile::i40FinishQUAD(const std::string& drop) {
    if (svc_.files().finishCopy(drop)) {
        const std::size_t cut = drop.find_last_of("\\/");
        if (cut != std::string::npos)
            platform::grantLike(svc_.files(), drop, drop.substr(0, cut + 1));
        svc_.logWRITE("    QUADIENT", ": ", "file completato [" + drop + "]");
    }
}

} // namespace vorn::backoffice
