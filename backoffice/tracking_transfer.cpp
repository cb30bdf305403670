// Transfers of the outcome reports: the two downloads, the acceptance-file upload, the tracking
// log, the parsed-file backups and the temp-folder clean-up.
#include "backoffice/tracking.h"

#include "platform/codec.h"
#include "platform/net/sftp_client.h"
#include "platform/outside_text.h"
#include "platform/vb_format.h"
#include "platform/vb_text.h"

#include <algorithm>
#include <set>

namespace vorn::backoffice {

TrackingConfig trackingConfig(const shell::Settings& s, const std::string& peRC) {
    TrackingConfig c;
    c.peRC = peRC;
    c.pathTRACKING = s.general.pathTRACKING;
    c.pathTRACKING_temp = s.general.pathTRACKING_temp;
    c.pathTRACKING_log = s.general.pathTRACKING_log;
    c.pathFTP = s.general.pathFTP;
    c.vornBASE = s.general.vornBASE;
    const shell::SftpSettings& f = s.sftp;
    c.rm = {f.rmHOST, f.rmPORT, f.rmUSER, f.rmPSWD.reveal()};
    c.pt = {f.ptHOST, f.ptPORT, f.ptUSER, f.ptPSWD.reveal()};
    c.gu = {f.ptHOST, f.ptPORT, f.guUSER, f.guPSWD.reveal()};
    c.knownHOSTS = f.knownHOSTS;
    c.connectTimeoutMs = f.ConnectTimeoutMs > 0 ? f.ConnectTimeoutMs : 30000;
    c.idleTimeoutMs = f.IdleTimeoutMs > 0 ? f.IdleTimeoutMs : 30000;
    c.transferTimeoutMs = f.TransferTimeoutMs > 0 ? f.TransferTimeoutMs : 600000;
    c.maxUnzipBytes = int64_t{s.general.maxUNZIPMB > 0 ? s.general.maxUNZIPMB : 1024} << 20;
    const shell::PeerLimitSettings& l = s.limits;
    c.maxUnzipEntries = l.maxUNZIPFILES > 0 ? l.maxUNZIPFILES : 10000;
    c.maxUnzipTotalBytes =
        l.maxUNZIPTOTMB > 0 ? int64_t{l.maxUNZIPTOTMB} << 20 : c.maxUnzipBytes * 2;
    c.runTimeoutMs = l.RunTimeoutMs > 0 ? l.RunTimeoutMs : 600000;
    c.cmdAPRI = s.tools.cmdAPRI;
    return c;
}

bool isSafeRemoteName(const std::string& name) {
    if (name.empty() || name == "." || name == ".." || platform::hasControlBytes(name))
        return false;
    return name.find_first_of(std::string("/\\:\0", 4)) == std::string::npos;
}

Tracking::Tracking(TrackingConfig config, shell::Services& services, TrackingHost& host,
                   shell::SettingsHost& switches, ProductionDb& productionDb)
    : config_(std::move(config)), svc_(services), host_(host), switches_(switches),
      db_(productionDb) {}

void Tracking::logSFTP(const std::string& text) {
    const platform::DateTime now = svc_.clock().now();
    const std::string file =
        config_.pathTRACKING_log + vb::Format(now, "yyyymmdd") + "_VornServer_ZIRA.log";
    // The log folder may lie in the intake: a link or a FIFO at the day's log is not written
    // through. Its lines then go to the daily log, so that none is lost, after one line that
    // says why.
    const platform::Refusal why =
        svc_.files().appendGuarded(file, vb::Format(now, "yyyymmdd hhmmss") + "|" +
                                             platform::escapeControlBytes(text) + "\r\n");
    if (why == platform::Refusal::None)
        return;
    if (svc_.firstNotice("logSFTP|" + file + "|" + platform::refusalText(why)))
        svc_.logWRITE("    logSFTP|ERRORE", ": ",
                      "[" + platform::escapeControlBytes(file) + "] " + platform::refusalText(why) +
                          ": le righe del tracciamento vanno nel registro del giorno");
    svc_.logWRITE("    logSFTP", ": ", text);
}

void Tracking::noteRefused(const char* step, const std::string& path, platform::Refusal why) {
    if (why == platform::Refusal::None || why == platform::Refusal::Missing ||
        !svc_.firstNotice(std::string(step) + "|" + path + "|" + platform::refusalText(why)))
        return;
    svc_.logWRITE(std::string("    ") + step + "|REFUSED", ": ",
                  "[" + platform::escapeControlBytes(path) + "] " + platform::refusalText(why));
}

void Tracking::panel9(const std::string& text) { svc_.dialogs().setStatusText(9, text); }

long Tracking::runTimeLeftMs() const {
    if (!runEnd_)
        return config_.runTimeoutMs;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        *runEnd_ - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<long>(left.count()) : 0;
}

void Tracking::watchedBy(platform::net::SftpClient& sftp) const {
    const long left = std::max(1L, runTimeLeftMs());
    sftp.setConnectTimeoutMs(std::min(config_.connectTimeoutMs, left));
    sftp.setIdleTimeoutMs(std::min(config_.idleTimeoutMs, left));
    sftp.setTransferTimeoutMs(std::min(config_.transferTimeoutMs, left));
    sftp.setStopRequest(&svc_.stopRequest());
}

namespace {

// The watch's own limits end a step within 50 ms of the run's end: a step that ends with less
// than this left ended with the run's time, and none starts then.
constexpr long kRunSlackMs = 250;

// The run's time for the transfers set for one download when no run has set it, unset again at
// the end of that download.
class RunTime {
public:
    RunTime(std::optional<std::chrono::steady_clock::time_point>& end, long ms) : end_(end) {
        if (!end_) {
            end_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
            own_ = true;
        }
    }
    ~RunTime() {
        if (own_)
            end_.reset();
    }
    RunTime(const RunTime&) = delete;
    RunTime& operator=(const RunTime&) = delete;

private:
    std::optional<std::chrono::steady_clock::time_point>& end_;
    bool own_ = false;
};

} // namespace

TransferResult Tracking::trkSftpRACCMARKET() { return download(true, 0); }

TransferResult Tracking::trkSftpPOSTATIME(int daysBack) { return download(false, daysBack); }

TransferResult Tracking::download(bool rm, int daysBack) {
    const SftpEndpoint& ep = rm ? config_.rm : config_.pt;
    const std::string folder = rm ? kRemoteRM : kRemotePT;
    platform::ListTable& list = rm ? svc_.window().lvwRMs : svc_.window().lvwPTs;
    const std::string counter = rm ? "RC DOWN: " : "PT DOWN: ";
    TransferResult result;
    const RunTime runTime(runEnd_, config_.runTimeoutMs);
    platform::net::SftpClient sftp;
    // The error text of a step that the run's time ended, before or while it ran.
    const std::string spent = "the tracking run's time limit of " +
                              std::to_string((config_.runTimeoutMs + 999) / 1000) + " s is spent";
    auto failed = [&](const std::string& step) {
        result.ok = false;
        result.step = step;
        result.error =
            runTimeLeftMs() < kRunSlackMs
                ? spent
                : platform::escapeControlBytes(platform::utf8ToCp1252(sftp.lastErrorText()));
        svc_.logWRITE(rm ? "    sftpRACCMARKET|ERRORE" : "    sftpPOSTATIME|ERRORE", ": ",
                      step + " (" + result.error + ")");
        return result;
    };

    // The dates whose PT reports are wanted: today and the days before it.
    std::set<std::string> dates;
    if (!rm) {
        const platform::DateTime today = svc_.clock().today();
        for (int d = 0; d <= daysBack; ++d)
            dates.insert(vb::Format(today.addDays(-d), "yyyymmdd"));
    }

    list.clear();
    if (list.columns().empty())
        list.setColumns({"#", "path", "name", "type", "size", "date/time"});
    const auto knownHosts = svc_.files().native(config_.knownHOSTS);
    if (knownHosts)
        sftp.setKnownHostsFile(knownHosts->string());

    logSFTP("connect to SFTP");
    if (runTimeLeftMs() < kRunSlackMs)
        return failed("connect to SFTP");
    watchedBy(sftp);
    if (!sftp.connect(ep.host, ep.port)) {
        if (sftp.hostKeyRefused())
            logSFTP("host key refused [" + ep.host + ":" + std::to_string(ep.port) + "] " +
                    sftp.hostKeyFingerprint());
        return failed("connect to SFTP");
    }
    logSFTP("autenticate to SFTP");
    watchedBy(sftp);
    if (!sftp.authenticatePassword(ep.user, ep.password))
        return failed("autenticate to SFTP");
    logSFTP("initialize SFTP");
    watchedBy(sftp);
    if (!sftp.initializeSftp())
        return failed("initialize SFTP");
    logSFTP("open dir " + folder);
    watchedBy(sftp);
    const auto dir = sftp.openDir(folder);
    if (!dir)
        return failed("open dir " + folder);
    logSFTP("read dir " + folder);
    watchedBy(sftp);
    const auto listing = sftp.readDir(*dir);
    if (!listing)
        return failed("read dir " + folder);

    // The server's own "." and ".." are no reports. Every entry has its row, in the order of
    // the listing; the reports wanted are handled first, so that the names the run only lists
    // never spend the time of a report listed after them.
    std::vector<const platform::net::SftpEntry*> wanted, others;
    for (const platform::net::SftpEntry& e : *listing) {
        if (e.name == "." || e.name == "..")
            continue;
        const std::string name = platform::escapeControlBytes(platform::utf8ToCp1252(e.name));
        std::string when = vb::Mid(e.modifiedText, 6, 20);
        shell::monthNUM(when);
        list.add({vb::CStr(static_cast<int64_t>(list.count()) + 1), folder, name, e.type,
                  vb::Format(static_cast<int64_t>(e.size), "#,##0"), when});
        (rm || dates.count(vb::UCase(vb::Left(name, 8))) > 0 ? wanted : others).push_back(&e);
    }
    const int64_t count = static_cast<int64_t>(list.count());
    int64_t handled = 0;
    const auto progress = [&] {
        panel9(counter + vb::Format(++handled, "#,##0") + "/" + vb::Format(count, "#,##0"));
    };
    // The reports a run that ended at its time limit handled are not handled again before the
    // rest of the listing is: each run goes on where the one before stopped.
    std::set<std::string>& done = rm ? resume_->rm : resume_->pt;
    const auto leftLine = [&](std::size_t from) {
        std::size_t left = 0;
        for (std::size_t j = from; j < wanted.size(); ++j)
            left += done.count(wanted[j]->name) == 0;
        svc_.logWRITE(rm ? "    sftpRACCMARKET" : "    sftpPOSTATIME", ": ",
                      "restano " + vb::Format(static_cast<int64_t>(left), "#,##0") + " nomi di " +
                          folder + " da scaricare, la prossima corsa riprende da qui");
    };
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        const platform::net::SftpEntry& e = *wanted[i];
        if (done.count(e.name))
            continue;
        // A name with control bytes is never written as it stands, not even into a log line.
        const std::string name = platform::escapeControlBytes(platform::utf8ToCp1252(e.name));
        const std::string remote = folder + "/" + e.name;
        const std::string step = "handle of: [" + folder + "/" + name + "]";
        logSFTP(step);
        if (runTimeLeftMs() < kRunSlackMs) {
            leftLine(i);
            return failed(step);
        }
        if (!isSafeRemoteName(platform::utf8ToCp1252(e.name))) {
            // A name that would leave the temp folder: never written, the others go on.
            logSFTP("REFUSED name: [" + folder + "/" + name + "]");
        } else {
            // Every wait of the entry ends by the run's end at the latest.
            watchedBy(sftp);
            const auto file = sftp.openFileForReading(remote);
            if (!file) {
                if (runTimeLeftMs() < kRunSlackMs)
                    leftLine(i);
                return failed(step);
            }
            const std::string local = config_.pathTRACKING_temp + name;
            // The temp folder may lie in the intake: no download goes through a planted link.
            if (const platform::Refusal link = svc_.files().linkBelowRoot(local);
                link != platform::Refusal::None) {
                noteRefused("download", local, link);
                done.insert(e.name);
                progress();
                continue;
            }
            logSFTP("download in: [" + local + "]");
            const auto native = svc_.files().native(local);
            watchedBy(sftp);
            if (!native || !sftp.downloadFile(*file, *native) || !sftp.closeHandle(*file)) {
                if (runTimeLeftMs() < kRunSlackMs)
                    leftLine(i);
                return failed("download in: [" + local + "]");
            }
        }
        done.insert(e.name);
        progress();
    }
    // The whole listing is through: the next run starts from its first name again.
    done.clear();
    for (const platform::net::SftpEntry* e : others) {
        logSFTP("handle of: [" + folder + "/" +
                platform::escapeControlBytes(platform::utf8ToCp1252(e->name)) + "]");
        progress();
    }
    logSFTP("close SFTP");
    if (!sftp.closeHandle(*dir))
        return failed("close SFTP");
    return result;
}

std::string Tracking::trkSftpSENDGU(const std::string& localPath, const std::string& remoteName) {
    platform::net::SftpClient sftp;
    auto failed = [&](const std::string& step) {
        return step + "|" + platform::utf8ToCp1252(sftp.lastErrorText()) + "|";
    };
    watchedBy(sftp);
    if (const auto knownHosts = svc_.files().native(config_.knownHOSTS))
        sftp.setKnownHostsFile(knownHosts->string());

    logSFTP("[GU] connect to SFTP");
    if (!sftp.connect(config_.gu.host, config_.gu.port)) {
        if (sftp.hostKeyRefused())
            logSFTP("host key refused [" + config_.gu.host + ":" + std::to_string(config_.gu.port) +
                    "] " + sftp.hostKeyFingerprint());
        return failed("connect");
    }
    logSFTP("[GU] autenticate to SFTP");
    if (!sftp.authenticatePassword(config_.gu.user, config_.gu.password))
        return failed("autenticate");
    logSFTP("[GU] initialize SFTP");
    if (!sftp.initializeSftp())
        return failed("initialize");
    logSFTP(std::string("[GU] open dir ") + kRemoteGU);
    const auto dir = sftp.openDir(kRemoteGU);
    if (!dir)
        return failed("opendir");
    const auto local = svc_.files().native(localPath);
    if (!isSafeRemoteName(remoteName) || !local)
        return "upload|" + std::string(local ? "invalid remote name" : "invalid local path") + "|";
    if (!sftp.uploadFile(std::string(kRemoteGU) + "/" + platform::cp1252ToUtf8(remoteName), *local))
        return failed("upload");
    logSFTP("close SFTP");
    if (!sftp.closeHandle(*dir))
        return failed("");
    return "gOOd";
}

void Tracking::trackBAKSFTP() {
    platform::FileLayer& files = svc_.files();
    const platform::DateTime now = svc_.clock().now();
    const std::string stamp = vb::Format(now, "yyyymmdd") + "_" + vb::Format(now, "hhmmss");
    auto backup = [&](const std::string& folder) {
        if (!files.isFolder(folder))
            files.createFolder(folder);
        const std::string pt = config_.pathTRACKING + kParsedPT;
        const std::string rmFile = config_.pathTRACKING + kParsedRM;
        if (files.isFile(pt))
            files.copyFile(pt, folder + "\\PT_" + stamp + ".PARSED", true);
        if (files.isFile(rmFile))
            files.copyFile(rmFile, folder + "\\RM_" + stamp + ".PARSED", true);
    };
    backup(config_.peRC + "_PT_SFTP_FullBackup");
    if (shell::isTrue(svc_.folderEXISTS("d:\\")))
        backup("d:\\_PT_SFTP_FullBackup");
}

void Tracking::trkKillTEMP() {
    platform::FileLayer& files = svc_.files();
    for (const platform::FileInfo& f : files.list(config_.pathTRACKING_temp, "*"))
        files.removeFile(config_.pathTRACKING_temp + f.name);
}

} // namespace vorn::backoffice
