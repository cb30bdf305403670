// bench_letter_files: what this machine's file system charges for the file work one letter of a
// job run needs, with no PDF work at all (default 1,000 letters; the first argument sets N).
// Per letter, as the job builder does it and with the same care: on every second letter the
// source replaced by its duplex-padded copy (written, flushed, renamed, folder flushed); the print
// file written the same way; the ".002" receipt written; PDF and metadata renamed into the
// backup folder; ".001" and ".002" removed; the CSV row appended to the batch and general CSVs;
// one production-database row committed (write-ahead log, full sync). After the letters: every
// print file read back for the volume and copied to the hot folder. The files have the sizes of
// bench_jobrun's. Second argument "nosync" leaves every flush out.
//
// The figures bound what bench_jobrun can reach on the same machine: its letters do all of this
// and build the PDFs besides.
#include "platform/db/sqlite_db.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string bytes(size_t n) { return std::string(n, 'x'); }

bool flushes = true;

void put(const fs::path& p, const std::string& data, bool flush, int flags = O_TRUNC) {
    const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | flags, 0644);
    if (fd < 0) {
        std::perror(p.c_str());
        std::exit(1);
    }
    if (::write(fd, data.data(), data.size()) != static_cast<ssize_t>(data.size()))
        std::exit(1);
    if (flush && flushes)
        ::fsync(fd);
    ::close(fd);
}

void flushFolder(const fs::path& dir) {
    if (!flushes)
        return;
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::fsync(fd);
    ::close(fd);
}

// Written beside, flushed, renamed over the name, folder flushed.
void replace(const fs::path& target, const std::string& data) {
    const fs::path part = target.parent_path() / ("~" + target.filename().string() + ".part");
    put(part, data, true);
    ::rename(part.c_str(), target.c_str());
    flushFolder(target.parent_path());
}

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    const size_t letters = argc > 1 ? static_cast<size_t>(std::atol(argv[1])) : 1000;
    flushes = !(argc > 2 && std::string(argv[2]) == "nosync");
    const fs::path root =
        fs::temp_directory_path() / ("bench_letter_files_" + std::to_string(getpid()));
    const fs::path in = root / "in", backup = root / "backup", batch = root / "008",
                   hot = root / "hot";
    for (const fs::path& p : {in, backup, batch, hot})
        fs::create_directories(p);
    const std::string pdf = bytes(16194), padded = bytes(16900), print = bytes(40498),
                      meta = bytes(278), receipt = bytes(49), row = bytes(331);
    auto name = [](size_t i) { return "C" + std::to_string(1000000 + i); };
    for (size_t i = 0; i < letters; ++i) {
        put(in / (name(i) + "_doc.pdf"), pdf, false);
        put(in / (name(i) + "_doc.txt"), meta, false);
        put(in / (name(i) + ".001"), receipt, false);
    }
    vorn::platform::db::SqliteDatabase db(root / "production.db",
                                          vorn::platform::db::SqliteOpen::ReadWriteCreate);
    db.exec("CREATE TABLE Posta (clsid TEXT, data TEXT, nome TEXT, indirizzo TEXT, pagine INT)");
    db.query("PRAGMA journal_mode = WAL");
    db.query(flushes ? "PRAGMA synchronous = FULL" : "PRAGMA synchronous = OFF");

    const double cpu0 = cpuSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    for (size_t i = 0; i < letters; ++i) {
        const std::string n = name(i);
        if (i % 2)
            replace(in / (n + "_doc.pdf"), padded);
        replace(batch / (n + "_doc.pdf"), print);
        put(in / (n + ".002"), receipt, false);
        ::rename((in / (n + "_doc.pdf")).c_str(), (backup / (n + "_doc.pdf")).c_str());
        ::unlink((in / (n + ".001")).c_str());
        ::unlink((in / (n + ".002")).c_str());
        put(batch / "batch.csv", row, false, O_APPEND);
        put(root / "general.csv", row, false, O_APPEND);
        db.exec("INSERT INTO Posta VALUES (?, '16/12/2025', 'CLIENTE', 'VIA DELLE PROVE', 4)", {n});
        ::rename((in / (n + "_doc.txt")).c_str(), (backup / (n + "_doc.txt")).c_str());
    }
    std::string back(print.size(), '\0');
    for (size_t i = 0; i < letters; ++i) {
        const fs::path p = batch / (name(i) + "_doc.pdf");
        const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
        if (::read(fd, back.data(), back.size()) < 0)
            return 1;
        ::close(fd);
        put(hot / p.filename(), back, false);
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double cpu = cpuSeconds() - cpu0;
    std::printf("letters %zu\n", letters);
    std::printf("flushes %s\n", flushes ? "on" : "off");
    std::printf("run_seconds %.2f\n", seconds);
    std::printf("cpu_seconds %.2f\n", cpu);
    std::printf("cpu_ms_per_letter %.3f\n", cpu * 1000 / static_cast<double>(letters));
    std::printf("letters_per_second_cpu %.0f\n", static_cast<double>(letters) / cpu);
    std::printf("letters_per_second %.0f\n", static_cast<double>(letters) / seconds);
    fs::remove_all(root);
    return 0;
}
