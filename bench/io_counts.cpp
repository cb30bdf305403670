// The counting functions of io_counts.h. A program linked with this file defines the C
// library's file calls itself: the program's own code, the C++ library's streams and file
// system calls and SQLite all reach these first, and each counts and passes the call on to the
// C library's function of the same name (found once with dlsym(RTLD_NEXT)). No system header
// declaring these functions is included, so their definitions here cannot clash with checked
// (_FORTIFY_SOURCE) forms of the declarations.
#include "bench/io_counts.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>

namespace {

std::atomic<std::uint64_t> gOpens{0}, gListings{0}, gStats{0}, gFlushes{0};

template <class F> F next(const char* name) { return reinterpret_cast<F>(dlsym(RTLD_NEXT, name)); }

// O_CREAT and O_TMPFILE of Linux on x86-64 and arm64: the calls that take a mode argument.
constexpr int kCreate = 0100;
constexpr int kTmpFile = 020000000;
bool takesMode(int flags) { return (flags & kCreate) != 0 || (flags & kTmpFile) == kTmpFile; }

unsigned modeArg(int flags, va_list ap) { return takesMode(flags) ? va_arg(ap, unsigned) : 0u; }

} // namespace

// One forwarding function: counts the call in `counter`, then calls the C library's.
#define VORN_COUNTED(counter, ret, name, params, args)                                             \
    extern "C" ret name params {                                                                   \
        using Fn = ret(*) params;                                                                  \
        static const Fn real = next<Fn>(#name);                                                    \
        counter.fetch_add(1, std::memory_order_relaxed);                                           \
        return real args;                                                                          \
    }

// The same for the opening calls, whose mode argument is there only with O_CREAT or O_TMPFILE.
#define VORN_COUNTED_OPEN(name, params, args)                                                      \
    extern "C" int name params {                                                                   \
        using Fn = int(*) params;                                                                  \
        static const Fn real = next<Fn>(#name);                                                    \
        va_list ap;                                                                                \
        va_start(ap, flags);                                                                       \
        const unsigned mode = modeArg(flags, ap);                                                  \
        va_end(ap);                                                                                \
        gOpens.fetch_add(1, std::memory_order_relaxed);                                            \
        return real args;                                                                          \
    }

struct stat;
struct stat64;
struct statx;
struct __dirstream;

VORN_COUNTED_OPEN(open, (const char* path, int flags, ...), (path, flags, mode))
VORN_COUNTED_OPEN(open64, (const char* path, int flags, ...), (path, flags, mode))
VORN_COUNTED_OPEN(openat, (int dir, const char* path, int flags, ...), (dir, path, flags, mode))
VORN_COUNTED_OPEN(openat64, (int dir, const char* path, int flags, ...), (dir, path, flags, mode))
VORN_COUNTED(gOpens, int, __open_2, (const char* p, int f), (p, f))
VORN_COUNTED(gOpens, int, __open64_2, (const char* p, int f), (p, f))
VORN_COUNTED(gOpens, int, __openat_2, (int d, const char* p, int f), (d, p, f))
VORN_COUNTED(gOpens, int, __openat64_2, (int d, const char* p, int f), (d, p, f))
VORN_COUNTED(gOpens, int, creat, (const char* p, unsigned m), (p, m))
VORN_COUNTED(gOpens, int, creat64, (const char* p, unsigned m), (p, m))
VORN_COUNTED(gOpens, FILE*, fopen, (const char* p, const char* m), (p, m))
VORN_COUNTED(gOpens, FILE*, fopen64, (const char* p, const char* m), (p, m))
VORN_COUNTED(gListings, __dirstream*, opendir, (const char* p), (p))
VORN_COUNTED(gListings, __dirstream*, fdopendir, (int d), (d))
VORN_COUNTED(gStats, int, stat, (const char* p, struct stat* b), (p, b))
VORN_COUNTED(gStats, int, stat64, (const char* p, struct stat64* b), (p, b))
VORN_COUNTED(gStats, int, lstat, (const char* p, struct stat* b), (p, b))
VORN_COUNTED(gStats, int, lstat64, (const char* p, struct stat64* b), (p, b))
VORN_COUNTED(gStats, int, fstat, (int d, struct stat* b), (d, b))
VORN_COUNTED(gStats, int, fstat64, (int d, struct stat64* b), (d, b))
VORN_COUNTED(gStats, int, fstatat, (int d, const char* p, struct stat* b, int f), (d, p, b, f))
VORN_COUNTED(gStats, int, fstatat64, (int d, const char* p, struct stat64* b, int f), (d, p, b, f))
VORN_COUNTED(gStats, int, statx, (int d, const char* p, int f, unsigned m, struct statx* b),
             (d, p, f, m, b))
VORN_COUNTED(gStats, int, access, (const char* p, int m), (p, m))
VORN_COUNTED(gStats, int, faccessat, (int d, const char* p, int m, int f), (d, p, m, f))
VORN_COUNTED(gFlushes, int, fsync, (int d), (d))
VORN_COUNTED(gFlushes, int, fdatasync, (int d), (d))

namespace vorn::bench {

IoCounts ioCounts() {
    IoCounts c;
    c.opens = gOpens.load(std::memory_order_relaxed);
    c.listings = gListings.load(std::memory_order_relaxed);
    c.stats = gStats.load(std::memory_order_relaxed);
    c.flushes = gFlushes.load(std::memory_order_relaxed);
    // The read and write calls and bytes, as the kernel counts them (a difference of two looks
    // holds one look's own opening and reading: a constant, not a cost per letter).
    if (FILE* f = std::fopen("/proc/self/io", "r")) {
        char key[32];
        unsigned long long value = 0;
        while (std::fscanf(f, "%31[^:]: %llu\n", key, &value) == 2) {
            if (std::strcmp(key, "syscr") == 0)
                c.reads = value;
            else if (std::strcmp(key, "syscw") == 0)
                c.writes = value;
            else if (std::strcmp(key, "rchar") == 0)
                c.readBytes = value;
            else if (std::strcmp(key, "wchar") == 0)
                c.writtenBytes = value;
        }
        std::fclose(f);
    }
    return c;
}

void printPerLetter(const char* prefix, const IoCounts& c, double letters) {
    const auto line = [&](const char* name, std::uint64_t value) {
        std::printf("%s%s_per_letter %.2f\n", prefix, name,
                    letters > 0 ? static_cast<double>(value) / letters : 0.0);
    };
    line("opens", c.opens);
    line("listings", c.listings);
    line("stats", c.stats);
    line("flushes", c.flushes);
    line("reads", c.reads);
    line("writes", c.writes);
    std::printf("%sread_kb_per_letter %.1f\n", prefix,
                letters > 0 ? static_cast<double>(c.readBytes) / 1024 / letters : 0.0);
    std::printf("%swritten_kb_per_letter %.1f\n", prefix,
                letters > 0 ? static_cast<double>(c.writtenBytes) / 1024 / letters : 0.0);
}

} // namespace vorn::bench
