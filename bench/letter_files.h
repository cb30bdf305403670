// The file-system work the letters of a job run need, with the same care as the job builder and
// no PDF work at all: the floor a job run is measured against. Per letter: a duplex letter's
// source replaced by its padded copy (written, flushed, renamed, folder flushed); the print file
// written the same way; the ".002" receipt written; a cover-sheet letter's PDF and metadata
// renamed into the backup folder and its ".001" and ".002" removed, another letter's PDF removed
// and its metadata renamed; the CSV row appended to the batch and the general CSV; one
// production-database row committed (write-ahead log, full sync). After the letters: every
// print file read back for the volume and copied to the hot folder.
#pragma once

#include "bench/io_counts.h"
#include "platform/db/sqlite_db.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace vorn::bench {

// One letter, by the sizes of its files.
struct FloorLetter {
    size_t sourceBytes = 16194;
    size_t paddedBytes = 0; // the duplex-padded source; 0: not padded
    size_t printBytes = 40498;
    bool cover = true;
};

struct FloorResult {
    double cpuSeconds = 0;
    double userSeconds = 0;
    double wallSeconds = 0;
    IoCounts io; // the file calls of the measured part
};

// The process's CPU time in user mode (the program's own work) and in the kernel (the file
// system's), in seconds.
struct CpuTimes {
    double user = 0, system = 0;
    double total() const { return user + system; }
    CpuTimes operator-(const CpuTimes& o) const { return {user - o.user, system - o.system}; }
};

inline CpuTimes processCpuTimes() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return {static_cast<double>(u.ru_utime.tv_sec) + static_cast<double>(u.ru_utime.tv_usec) / 1e6,
            static_cast<double>(u.ru_stime.tv_sec) + static_cast<double>(u.ru_stime.tv_usec) / 1e6};
}

inline double processCpuSeconds() { return processCpuTimes().total(); }

class LetterFiles {
public:
    LetterFiles(std::filesystem::path root, bool flushes)
        : root_(std::move(root)), flushes_(flushes) {}

    // The letters' intake files are made first and not measured. The scratch folder `root` is
    // left for the caller to remove: on a file system without a journal, ext4 steps over every
    // inode freed in the last 30 seconds when it allocates one, so removing it here would slow
    // down the file creations of whatever is measured next.
    FloorResult run(const std::vector<FloorLetter>& letters) {
        namespace fs = std::filesystem;
        const fs::path in = root_ / "in", backup = root_ / "backup", batch = root_ / "008",
                       hot = root_ / "hot";
        for (const fs::path& p : {in, backup, batch, hot})
            fs::create_directories(p);
        const std::string meta(278, 'x'), receipt(49, 'x'), row(331, 'x');
        for (size_t i = 0; i < letters.size(); ++i) {
            put(in / (name(i) + "_doc.pdf"), std::string(letters[i].sourceBytes, 'x'), false);
            put(in / (name(i) + "_doc.txt"), meta, false);
            put(in / (name(i) + ".001"), receipt, false);
        }
        FloorResult result;
        {
            platform::db::SqliteDatabase db(root_ / "production.db",
                                            platform::db::SqliteOpen::ReadWriteCreate);
            db.exec("CREATE TABLE Posta (clsid TEXT, data TEXT, nome TEXT, indirizzo TEXT, pagine "
                    "INT)");
            db.query("PRAGMA journal_mode = WAL");
            db.query(flushes_ ? "PRAGMA synchronous = FULL" : "PRAGMA synchronous = OFF");

            const IoCounts io0 = ioCounts();
            const CpuTimes cpu0 = processCpuTimes();
            const auto t0 = std::chrono::steady_clock::now();
            size_t largest = 0;
            for (size_t i = 0; i < letters.size(); ++i) {
                const FloorLetter& l = letters[i];
                const std::string n = name(i);
                largest = std::max(largest, l.printBytes);
                if (l.paddedBytes)
                    replace(in / (n + "_doc.pdf"), std::string(l.paddedBytes, 'x'));
                replace(batch / (n + "_doc.pdf"), std::string(l.printBytes, 'x'));
                put(in / (n + ".002"), receipt, false);
                if (l.cover) {
                    ::rename((in / (n + "_doc.pdf")).c_str(), (backup / (n + "_doc.pdf")).c_str());
                    ::unlink((in / (n + ".001")).c_str());
                    ::unlink((in / (n + ".002")).c_str());
                } else {
                    ::unlink((in / (n + "_doc.pdf")).c_str());
                }
                put(batch / "batch.csv", row, false, O_APPEND);
                put(root_ / "general.csv", row, false, O_APPEND);
                db.exec(
                    "INSERT INTO Posta VALUES (?, '16/12/2025', 'CLIENTE', 'VIA DELLE PROVE', 4)",
                    {n});
                ::rename((in / (n + "_doc.txt")).c_str(), (backup / (n + "_doc.txt")).c_str());
            }
            std::string back(largest, '\0');
            for (size_t i = 0; i < letters.size(); ++i) {
                const fs::path p = batch / (name(i) + "_doc.pdf");
                const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
                const ssize_t got = fd < 0 ? -1 : ::read(fd, back.data(), letters[i].printBytes);
                if (fd >= 0)
                    ::close(fd);
                if (got < 0)
                    fail(p);
                put(hot / p.filename(), back.substr(0, static_cast<size_t>(got)), false);
            }
            result.wallSeconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            const CpuTimes spent = processCpuTimes() - cpu0;
            result.io = ioCounts() - io0;
            result.cpuSeconds = spent.total();
            result.userSeconds = spent.user;
        }
        return result;
    }

private:
    static std::string name(size_t i) { return "C" + std::to_string(1000000 + i); }

    [[noreturn]] static void fail(const std::filesystem::path& p) {
        std::perror(p.c_str());
        std::exit(1);
    }

    void put(const std::filesystem::path& p, const std::string& data, bool flush,
             int flags = O_TRUNC) const {
        const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | flags, 0644);
        if (fd < 0)
            fail(p);
        if (::write(fd, data.data(), data.size()) != static_cast<ssize_t>(data.size()))
            fail(p);
        if (flush && flushes_)
            ::fsync(fd);
        ::close(fd);
    }

    void flushFolder(const std::filesystem::path& dir) const {
        if (!flushes_)
            return;
        const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::fsync(fd);
        ::close(fd);
    }

    // Written beside, flushed, renamed over the name, folder flushed.
    void replace(const std::filesystem::path& target, const std::string& data) const {
        const std::filesystem::path part =
            target.parent_path() / ("~" + target.filename().string() + ".part");
        put(part, data, true);
        ::rename(part.c_str(), target.c_str());
        flushFolder(target.parent_path());
    }

    std::filesystem::path root_;
    bool flushes_;
};

} // namespace vorn::bench
