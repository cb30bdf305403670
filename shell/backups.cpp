/*
 * Copies the FTP folder tree to backup folders on worker threads, and packs or unpacks ZIP
 * archives on the caller's thread. backupALL and backupDAY check the folders, start a worker
 * through startCopy and return while it may still be running, so the automatic mode can come back
 * before the copy ends. A later pollCopies or finishCopies joins the worker, logs the counts and
 * mails the daily result. Each worker writes only to its own entry in copies_; logging and mail
 * stay with the thread that polls. zipFOLDER depends on a flag kept by the intake operation and
 * clears it after its attempt.
 */
#include "shell/backups.h"

#include "platform/codec.h"
#include "platform/net/zip_archive.h"
#include "platform/outside_text.h"
#include "platform/vb_format.h"
#include "platform/vb_text.h"
#include "shell/daily_log.h"
#include "shell/server_operations.h"
#include "shell/services.h"

#include <algorithm>
#include <stdexcept>

namespace vorn::shell {

namespace fs = std::filesystem;

namespace {

constexpr const char* kCrLf = "\r\n";

// The bars make an empty value or stray blanks visible in the log: "" is written as "||".
std::string framed(const std::string& value) { return "|" + value + "|"; }
const char* trueFalse(bool b) { return b ? "True" : "False"; }

// Takes the path by value because addBACKSLASH changes its argument in place; the caller's string,
// often a setting, stays as it was.
std::string withSeparator(std::string path) {
    addBACKSLASH(path);
    return path;
}

// Counts every failure but keeps only the first path: the post-increment yields 0 just once, so
// later errors raise the count and leave firstError alone.
void noteError(CopyOutcome& out, const fs::path& p) {
    if (out.errors++ == 0)
        out.firstError = p.string();
}

// Copies the content of src into dst, which must already exist, and calls itself for each
// subfolder. A failure on one entry is noted in out and the walk goes on with the next, so one
// unreadable file does not stop the backup.
void copyFolder(const fs::path& src, const fs::path& dst, CopyOutcome& out) {
    std::error_code ec;
    fs::directory_iterator it(src, ec);
    if (ec) {
        noteError(out, src);
        return;
    }
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) {
            noteError(out, src);
            return;
        }
        const fs::directory_entry& e = *it;
        const fs::path to = dst / e.path().filename();
        std::error_code sec;
        if (e.is_directory(sec)) {
            if (e.is_symlink(sec))
                continue; // a link to a folder is not followed (it could loop)
            // The subfolder has to exist before the recursion copies into it. If it cannot be
            // made, for instance because a file of that name is in the way, its whole subtree is
            // left out and counts as one error.
            if (!fs::is_directory(to, sec)) {
                if (fs::create_directory(to, sec))
                    ++out.folders;
                else {
                    noteError(out, to);
                    continue;
                }
            }
            copyFolder(e.path(), to, out);
            continue;
        }
        if (!e.is_regular_file(sec))
            continue; // sockets, pipes, dangling links: nothing to keep
        const auto sourceTime = fs::last_write_time(e.path(), sec);
        if (sec) {
            noteError(out, e.path());
            continue;
        }
        std::error_code tec;
        // An existing file is replaced only when the source is strictly newer. With a source of
        // 10:00, a target of 10:00 or 10:05 is skipped, while one of 09:50 is overwritten. If the
        // target's time cannot be read, the file is copied anyway.
        if (fs::exists(to, tec)) {
            const auto targetTime = fs::last_write_time(to, tec);
            if (!tec && targetTime >= sourceTime) {
                ++out.skipped;
                continue;
            }
        }
        if (platform::FileLayer::copyNative(e.path(), to, true))
            ++out.files;
        else
            noteError(out, to);
    }
}

// The files of `folder` that match the pattern (and, with `recurse`, those of its subfolders,
// each subfolder also as a folder entry) under `prefix` + their names.
bool appendFiles(Services& svc, platform::net::ZipArchive& zip, const std::string& folder,
                 const std::string& pattern, bool recurse, const std::string& prefix) {
    // A missing folder, a name without a native path or a failed add ends the whole walk with
    // false, and the callers then return before writeAndClose. A folder without matching files
    // adds nothing and still answers true.
    platform::FileLayer& files = svc.files();
    if (!files.isFolder(folder))
        return false;
    const std::string base = withSeparator(folder);
    for (const platform::FileInfo& f :
         files.list(base, pattern, platform::FileLayer::Kind::Files)) {
        const auto native = files.native(base + f.name);
        const std::string entry = prefix + platform::PathLayer::toNative(f.name).string();
        if (!native || !zip.addFile(*native, entry))
            return false;
    }
    if (!recurse)
        return true;
    // The pattern filters files only: subfolders are listed with "*", so each gets its entry even
    // when nothing in it matches. The prefix grows with the depth and uses "/" as ZIP names do:
    // folder "a" holding "b" gives "a/", "a/b/" and then "a/b/x.txt".
    for (const platform::FileInfo& d : files.list(base, "*", platform::FileLayer::Kind::Folders)) {
        const std::string entry = prefix + platform::PathLayer::toNative(d.name).string() + "/";
        if (!zip.addFolder(entry) || !appendFiles(svc, zip, base + d.name, pattern, true, entry))
            return false;
    }
    return true;
}

void logArguments(Services& svc, const char* category, const std::string& zipFile,
                  const std::string& folder, const std::string& pattern, bool flag) {
    svc.logWRITE(category, ": ", "AVVIO");
    svc.logWRITE("    doVE", ": ", framed(zipFile));
    svc.logWRITE("    coSA", ": ", framed(folder));
    svc.logWRITE("    coME", ": ", framed(pattern));
    svc.logWRITE("    withFOLDERS", ": ", framed(trueFalse(flag)));
}

} // namespace

// Makes target a superset of source: files are added or refreshed, and nothing that exists only in
// target is deleted. Failures come back in the outcome instead of as an error code, so callers
// must look at ok() or errors.
CopyOutcome mirrorTree(const fs::path& source, const fs::path& target) {
    CopyOutcome out;
    std::error_code ec;
    if (!fs::is_directory(source, ec)) {
        noteError(out, source);
        return out;
    }
    if (!fs::is_directory(target, ec)) {
        if (fs::create_directories(target, ec))
            ++out.folders;
        // Asks the disk again instead of relying on create_directories, which also answers false
        // when there was nothing to create. Several missing levels made in one call count as one
        // folder.
        if (!fs::is_directory(target, ec)) {
            noteError(out, target);
            return out;
        }
    }
    copyFolder(source, target, out);
    return out;
}

// --- zip helpers ---

bool zippaDIR(Services& svc, const std::string& zipFile, const std::string& folder,
              const std::string& pattern, bool withFolders) {
    logArguments(svc, "clkMANAGER|zippaDIR", zipFile, folder, pattern, withFolders);
    platform::net::ZipArchive zip;
    const auto native = svc.files().native(zipFile);
    if (!native || !zip.create(*native)) {
        svc.logWRITE("    NewZip", ": ", "FINE|ERRORE");
        return false;
    }
    if (!appendFiles(svc, zip, folder, pattern, withFolders, "")) {
        svc.logWRITE("    AppendFiles", ": ", "FINE|ERRORE");
        return false;
    }
    // The archive counts as made only once this succeeds; adding the entries without an error is
    // not enough.
    if (!zip.writeAndClose()) {
        svc.logWRITE("    WriteZipAndClose", ": ", "FINE|ERRORE");
        return false;
    }
    svc.logWRITE("clkMANAGER|zippaDIR", ": ", "FINE");
    return true;
}

bool zippaFILE(Services& svc, const std::string& zipFile, const std::string& folder,
               const std::string& pattern, bool relativeNames, bool newArchive) {
    logArguments(svc, "clkMANAGER|zippaFILE", zipFile, folder, pattern, relativeNames);
    platform::net::ZipArchive zip;
    const auto native = svc.files().native(zipFile);
    // With newArchive the file is created, otherwise an existing archive is opened and extended.
    // The native path is tested first because both calls dereference it.
    const bool opened = native && (newArchive ? zip.create(*native) : zip.open(*native));
    if (!opened) {
        svc.logWRITE("    zippaFILE|OpenZip/NewZip", ": ", "FINE|ERRORE");
        return false;
    }
    // Entries are named relative to the folder either way (the base folder and the folder of
    // the pattern are the same one), so no folder names go into the archive.
    if (!appendFiles(svc, zip, folder, pattern, false, "")) {
        svc.logWRITE("    zippaFILE|AppendFiles", ": ", "FINE|ERRORE");
        return false;
    }
    if (!zip.writeAndClose()) {
        svc.logWRITE("    zippaFILE|WriteZipAndClose", ": ", "FINE|ERRORE");
        return false;
    }
    svc.logWRITE("clkMANAGER|zippaFILE", ": ", "FINE");
    return true;
}

bool unzippaFILE(Services& svc, const std::string& zipFile, const std::string& folder,
                 int64_t maxEntryBytes) {
    platform::net::ExtractLimits limits;
    // Only the size limit per entry is replaced; the other limits keep the defaults of
    // ExtractLimits.
    limits.maxEntryBytes = maxEntryBytes;
    return unzippaFILE(svc, zipFile, folder, limits);
}

bool unzippaFILE(Services& svc, const std::string& zipFile, const std::string& folder,
                 const platform::net::ExtractLimits& limits) {
    platform::net::ZipArchive zip;
    const auto archive = svc.files().native(zipFile);
    if (!archive || !zip.open(*archive))
        return false;
    // The result of createFolder is not looked at here; if the folder is still missing, the
    // outcome is decided by the native path and the extraction below.
    if (!svc.files().isFolder(folder))
        svc.files().createFolder(folder);
    const auto target = svc.files().native(folder);
    if (!target)
        return false;
    const platform::net::ExtractResult r = zip.extractTo(*target, limits);
    // Entries of an archive from outside that would leave the target folder, or whose names
    // hold control bytes (logged escaped, so that a name stays one line).
    for (const std::string& name : r.refused)
        svc.logWRITE("    unzippaFILE|REFUSED", ": ",
                     framed(platform::escapeControlBytes(platform::utf8ToCp1252(name))) +
                         framed(zipFile));
    if (r.extracted < 0)
        svc.logWRITE("    unzippaFILE|ERRORE", ": ",
                     framed(platform::escapeControlBytes(platform::utf8ToCp1252(zip.lastError()))) +
                         framed(zipFile));
    // A negative count is the error signal. Zero extracted entries is a success, and refused
    // entries are logged above without turning the answer into false.
    return r.extracted >= 0;
}

// --- Backups ---

Backups::Backups(Services& services, const Settings& settings, AutoMode& mode,
                 ServerOperations& operations)
    : svc_(services), settings_(settings), mode_(mode), ops_(operations) {
    // The members below dereference these three without a test of their own, so a missing one is
    // stopped here and not in the middle of a backup.
    if (!ops_.notices || !ops_.links || !ops_.intake)
        throw std::logic_error("Backups: the notices, links and intake operations come first");
}

// The flag lives in the intake operation and no copy is kept here, so a change made there is seen
// at the next call.
bool Backups::daZIPPARE() const { return ops_.intake->getDaZIPPARE(); }

void Backups::setDaZIPPARE(bool on) { ops_.intake->setDaZIPPARE(on); }

// Waits for the running copies: destroying a joinable std::thread ends the program, and each
// worker still writes through a pointer into copies_. Nothing is reported from here, so
// finishCopies has to be called earlier if the results are wanted in the log and the mail.
Backups::~Backups() {
    for (auto& c : copies_)
        if (c->worker.joinable())
            c->worker.join();
}

// Builds text for the log only; the copying itself is done by mirrorTree. The switches describe
// much the same behaviour: /e keeps empty folders, /c goes on after errors and /d copies only
// newer files.
std::string Backups::xcopyLine(const std::string& source, const std::string& target) {
    return "xcopy \"" + source + "\" \"" + target + "\" /s /e /v /c /h /y /d";
}

// An empty answer means that no production-log root is known. backupDAY tests for it, because
// appending the folder name to an empty root would give a relative path.
std::string Backups::dailyRoot() const {
    const std::string root = ops_.links->productionLogRoot();
    if (root.empty())
        return "";
    return withSeparator(root) + settings_.i40.vornIDIR;
}

// Queues one copy. When either path has no native form, no thread is started: the entry is stored
// as already done with one error, so pollCopies reports it the same way as a copy that ran.
void Backups::startCopy(Kind kind, const std::string& sourceFolder, const std::string& target) {
    auto copy = std::make_unique<Copy>();
    copy->kind = kind;
    copy->target = target;
    const auto from = svc_.files().native(sourceFolder);
    const auto to = svc_.files().native(target);
    Copy* c = copy.get();
    if (!from || !to) {
        noteError(c->outcome, platform::PathLayer::toNative(from ? target : sourceFolder));
        c->done = true;
    } else {
        // The lambda holds the raw Copy pointer, which stays valid because copies_ owns the object
        // through a unique_ptr and is not emptied before a join. The paths are captured by value,
        // as the locals are gone when the thread runs. done is set last, after the outcome is
        // complete.
        c->worker = std::thread([c, src = *from, dst = *to] {
            c->outcome = mirrorTree(src, dst);
            c->done = true;
        });
    }
    copies_.push_back(std::move(copy));
}

// Finished copies that still await their report are not counted, so zero does not mean that
// pollCopies has nothing left to do.
size_t Backups::copiesRunning() const {
    return static_cast<size_t>(
        std::count_if(copies_.begin(), copies_.end(), [](const auto& c) { return !c->done; }));
}

// Reports and removes the finished copies without waiting for the others. With three copies of
// which the second is still running, the first and third are reported, the answer is 2 and the
// second stays for a later call. The join comes before report, so the worker has ended when its
// outcome is read.
size_t Backups::pollCopies() {
    size_t reported = 0;
    for (auto it = copies_.begin(); it != copies_.end();) {
        Copy& c = **it;
        if (!c.done) {
            ++it;
            continue;
        }
        if (c.worker.joinable())
            c.worker.join();
        report(c);
        ++reported;
        it = copies_.erase(it);
    }
    return reported;
}

// Blocks until every worker has ended; all entries are then done, and the one pass of pollCopies
// reports and removes them all.
size_t Backups::finishCopies() {
    for (auto& c : copies_)
        if (c->worker.joinable())
            c->worker.join();
    return pollCopies();
}

// Writes one log line such as "COPIA OK|D:\bak\|files 12|skipped 3|folders 1|errors 0|", and a
// second line with the first failing path if there were errors.
void Backups::report(Copy& c) {
    const CopyOutcome& o = c.outcome;
    const char* category = c.kind == Kind::Full ? "backupALL" : "backupDAY";
    std::string line = framed(c.target) + "files " + std::to_string(o.files) + "|skipped " +
                       std::to_string(o.skipped) + "|folders " + std::to_string(o.folders) +
                       "|errors " + std::to_string(o.errors) + "|";
    svc_.logWRITE(category, ": ", (o.ok() ? "COPIA OK" : "COPIA CON ERRORI") + line);
    if (!o.ok())
        svc_.logWRITE("    **ERROR** " + std::string(category), ": ",
                      framed(platform::PathLayer::fromNative(o.firstError)));
    // Only the daily backup sends a mail, on success as well as on failure; a full copy ends with
    // its log lines.
    if (c.kind != Kind::Daily)
        return;
    std::string text = o.ok() ? "daily backup done!" : "daily backup FAILED!";
    text += kCrLf;
    text += "target: " + c.target + kCrLf + "copied files: " + std::to_string(o.files) +
            ", errors: " + std::to_string(o.errors);
    if (!o.ok())
        text +=
            std::string(kCrLf) + "first error: " + platform::PathLayer::fromNative(o.firstError);
    dailyMail(text);
}

void Backups::dailyMail(const std::string& outcomeText) {
    ops_.notices->mailSEND_WARNING("[DAILY BACKUP]",
                                   std::string("Vorn Server ZIRA") + kCrLf + outcomeText,
                                   settings_.notifiche.mailWNG);
}

// With confirm false no question is asked. The question comes before the LongOperation, so
// answering No leaves the mode untouched. The target is the same folder on each run, so a repeated
// backup copies only what is new or newer.
void Backups::backupALL(bool confirm) {
    svc_.logWRITE("backupALL", ": ", "AVVIO");
    const std::string& bakDIR = settings_.backup.bakDIR;
    if (confirm && svc_.dialogs().msgBox("Vuoi effettuare ora la copia dei dati in" +
                                             std::string(kCrLf) + "[" + bakDIR + "]",
                                         platform::Buttons::YesNo, platform::Icon::Question,
                                         "Backup orario") != platform::Answer::Yes)
        return;
    platform::Dialogs& d = svc_.dialogs();
    platform::BusyCursor busy(d);
    bool finished = false;
    {
        // The inner block ends this guard, and so restores the mode, before the busy cursor is
        // released and the closing line is logged.
        AutoMode::LongOperation guard(mode_);
        const std::string pathFTP = withSeparator(settings_.general.pathFTP);
        svc_.logWRITE("    pathFTP", ": ", framed(pathFTP));
        if (svc_.files().isFolder(pathFTP)) {
            const std::string source = pathFTP + "*.*";
            svc_.logWRITE("    bakDataFOLDER", ": ", framed(bakDIR));
            const std::string target = withSeparator(bakDIR);
            if (!svc_.files().isFolder(target))
                svc_.files().createFolder(target);
            svc_.logWRITE("    shell", ": ", framed(xcopyLine(source, target)));
            // The folder is tested again because the creation above may have failed; without it no
            // copy is started and only the error is logged.
            if (svc_.files().isFolder(target))
                startCopy(Kind::Full, pathFTP, target);
            else
                svc_.logWRITE("    **ERROR** backupALL", ": ", framed(target));
            // Set in both cases, so the closing "FINE" says that the request was handled, not that
            // the files are copied. Without the FTP folder that line is missing.
            finished = true;
        }
    }
    busy.end();
    if (finished)
        svc_.logWRITE("backupALL", ": ", "FINE");
}

void Backups::backupDAY(bool confirm) {
    svc_.logWRITE("backupDAY", ": ", "AVVIO");
    // Taken before the question, so the stamp shows when the backup was asked for, however long
    // the box stays open.
    const platform::DateTime now = svc_.clock().now();
    const std::string root = dailyRoot();
    std::string stamp;
    if (confirm) {
        // At 14:07:09 on 5 March 2024 a confirmed backup gets "20240305_140709" and an automatic
        // one "20240305_AUTO". A confirmed run therefore gets a folder of its own, while a second
        // automatic run on the same day goes into the existing one and copies only newer files.
        stamp = vb::Format(now, "yyyymmdd_hhmmss");
        if (svc_.dialogs().msgBox("Vuoi effettuare ora il backup su" + std::string(kCrLf) + kCrLf +
                                      "[" + root + "] ?",
                                  platform::Buttons::YesNo, platform::Icon::Question,
                                  "Backup giornaliero") != platform::Answer::Yes)
            return;
    } else {
        stamp = vb::Format(now, "yyyymmdd") + "_AUTO";
    }
    platform::Dialogs& d = svc_.dialogs();
    platform::BusyCursor busy(d);
    bool finished = false;
    {
        AutoMode::LongOperation guard(mode_);
        svc_.logWRITE("    datTIME", ": ", framed(stamp));
        const std::string pathFTP = withSeparator(settings_.general.pathFTP);
        if (svc_.files().isFolder(pathFTP)) {
            svc_.logWRITE("    pathFTP", ": ", framed(pathFTP + "*.*"));
            svc_.logWRITE("    bakDayPATH", ": ", framed(settings_.backup.bakDayPATH));
            // Without a production-log root there is nowhere to put the copy: the target is
            // reported as unavailable instead of landing in a folder relative to the program.
            const std::string target = root.empty() ? "" : withSeparator(root) + stamp + "\\";
            if (!target.empty()) {
                // The root is made first, since the stamped folder lies inside it.
                if (!svc_.files().isFolder(root))
                    svc_.files().createFolder(root);
                if (!svc_.files().isFolder(target))
                    svc_.files().createFolder(target);
            }
            svc_.logWRITE("    dstPATH", ": ", framed(target));
            svc_.logWRITE("    shell", ": ", framed(xcopyLine(pathFTP + "*.*", target)));
            if (!target.empty() && svc_.files().isFolder(target)) {
                startCopy(Kind::Daily, pathFTP, target);
            } else {
                svc_.logWRITE("    **ERROR** backupDAY", ": ", framed(target));
                // No copy was started, so report will not run for this backup; the failure mail
                // has to go out from here.
                dailyMail("daily backup FAILED!" + std::string(kCrLf) +
                          "target folder not available: [" + target + "]");
            }
            finished = true;
        }
    }
    busy.end();
    if (finished)
        svc_.logWRITE("backupDAY", ": ", "FINE");
}

void Backups::progress(const std::string& text) {
    wipADD(svc_.window().lisWIP, text, true, svc_.clock(), svc_.dialogs());
}

// Runs when the flag is set or when forced, and packs the archive before it returns, unlike the
// copies above. The early returns leave the flag as it was, so a later call can still do the work.
void Backups::zipFOLDER(bool forced) {
    svc_.logWRITE("zipFOLDER", ": ", "AVVIO");
    const bool listed = daZIPPARE();
    svc_.logWRITE("    daZIPPARE", ": ", framed(trueFalse(listed)));
    svc_.logWRITE("    foRZA", ": ", framed(trueFalse(forced)));
    if (!listed && !forced)
        return;
    const std::string pathFTP = withSeparator(settings_.general.pathFTP);
    if (!svc_.files().isFolder(pathFTP))
        return;
    platform::Dialogs& d = svc_.dialogs();
    platform::BusyCursor busy(d);
    const platform::DateTime now = svc_.clock().now();
    // At 14:07:09 on 5 March 2024 the name is "BAK_20240305_140709_VornSERVER_FTP.zip"; the time
    // in it keeps several archives of one day apart.
    const std::string name = "BAK_" + vb::Format(now, "yyyymmdd") + "_" +
                             vb::Format(now, "hhmmss") + "_" + "VornSERVER_FTP.zip";
    const std::string zipDir = withSeparator(settings_.backup.bakZipDIR);
    progress("AVVIO Backup COMPRESSO");
    progress("  backup di: " + pathFTP);
    progress("  backup in: " + zipDir);
    progress("  backup su: " + name);
    svc_.logWRITE("    pathFTP", ": ", framed(pathFTP));
    svc_.logWRITE("    bakZipFOLDER", ": ", framed(zipDir));
    svc_.logWRITE("    zNAME", ": ", framed(name));
    // The archive folder is made when missing, as the backups make theirs.
    if (!svc_.files().isFolder(zipDir))
        svc_.files().createFolder(zipDir);
    // The last argument turns recursion off: only files directly in the FTP folder are packed, and
    // its subfolders are left to the tree copies.
    if (zippaDIR(svc_, zipDir + name, pathFTP, "*.*", false)) {
        svc_.logWRITE("    ", "BakZIP Orario: ", "ok!");
        progress("  backup OK");
    } else {
        progress("  backup NON RIUSCITO");
    }
    progress("FINE Backup COMPRESSO");
    busy.end();
    svc_.logWRITE("zipFOLDER", ": ", "FINE");
    // Reached after a failed archive too, so the next unforced call does nothing until the flag is
    // set again.
    setDaZIPPARE(false);
}

} // namespace vorn::shell
