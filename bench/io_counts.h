// What a stretch of a benchmark asks of the file system, counted inside the process: the calls
// that open a file (open, openat, fopen and their 64-bit and checked forms), list a folder
// (opendir), look at a name or an open file (stat, lstat, fstat, fstatat, statx, access) and
// flush a file to the disk (fsync, fdatasync), each counted by a function of the same name in
// the benchmark program that passes the call on to the C library (io_counts.cpp), and the read
// and write calls and bytes from /proc/self/io. Calls the C library makes inside itself (the
// open under opendir or fopen) are not seen twice; a program the benchmark starts is not seen.
#pragma once

#include <cstdint>

namespace vorn::bench {

struct IoCounts {
    std::uint64_t opens = 0, listings = 0, stats = 0, flushes = 0;
    std::uint64_t reads = 0, writes = 0, readBytes = 0, writtenBytes = 0;
    IoCounts operator-(const IoCounts& o) const {
        return {opens - o.opens,         listings - o.listings,
                stats - o.stats,         flushes - o.flushes,
                reads - o.reads,         writes - o.writes,
                readBytes - o.readBytes, writtenBytes - o.writtenBytes};
    }
};

// The counts of the process so far.
IoCounts ioCounts();

// One "name value" line per count, divided by `letters`: `prefix` + "opens_per_letter" ...
void printPerLetter(const char* prefix, const IoCounts& counts, double letters);

} // namespace vorn::bench
