/*
 * Serves byte ranges of one open regular file, within a size taken once by fstat. Open hands its
 * descriptor to Adopt for the check, and Close resets descriptor, size and cache together. Short
 * reads, single bytes and the whole-file comparison go through Block, which loads a piece with
 * ReadAt on first use, while long reads call ReadAt directly. Block may drop or move everything it
 * keeps, so a caller must be done with one block before asking for the next.
 */
#include "pdf/reader_file.h"

#include "platform/checked.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vorn::pdf {

bool SourceFile::Open(const std::string& path) {
    Close();
    do {
        // Not blocking on a pipe and never taking a terminal: only a regular file is kept.
        fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    } while (fd_ < 0 && errno == EINTR);
    // The descriptor is already in fd_, so Adopt sees no other one to close and keeps it.
    return fd_ >= 0 && Adopt(fd_);
}

bool SourceFile::Adopt(int fd) {
    if (fd != fd_)
        Close();
    fd_ = fd;
    if (fd_ < 0)
        return false;
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        // The object owns the descriptor from the assignment above, so a refused one is closed
        // here.
        Close();
        return false;
    }
    size_ = st.st_size < 0 ? 0 : static_cast<std::int64_t>(st.st_size);
    return true;
}

void SourceFile::Close() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    size_ = 0;
    blocks_.clear();
    loaded_.clear();
    keptBytes_ = 0;
}

std::size_t SourceFile::ReadAt(std::int64_t offset, char* p, std::size_t n) const {
    std::size_t done = 0;
    while (fd_ >= 0 && done < n) {
        // pread may return fewer bytes than asked, so the loop goes on until n are read, the file
        // ends or an error comes.
        const ssize_t got =
            ::pread(fd_, p + done, n - done, static_cast<off_t>(offset) + static_cast<off_t>(done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break; // an error, or the file shrank meanwhile
        done += static_cast<std::size_t>(got);
    }
    return done;
}

const std::string& SourceFile::Block(std::int64_t index) {
    // Blocks are asked for only at offsets inside the file.
    VORN_ASSERT(index >= 0 && index * kBlock < size_);
    const auto i = static_cast<std::size_t>(index);
    if (i >= blocks_.size()) {
        blocks_.resize(i + 1);
        loaded_.resize(i + 1, false);
    }
    if (loaded_[i])
        return blocks_[i];
    // Tested before loading, so the total passes the limit by less than one block. 8 MiB are 512
    // full blocks, and the next load drops them all; the swap gives the memory back, which clear()
    // need not do.
    if (keptBytes_ >= kMaxKeptBytes) {
        for (std::string& b : blocks_)
            std::string().swap(b);
        std::fill(loaded_.begin(), loaded_.end(), false);
        keptBytes_ = 0;
    }
    std::string& b = blocks_[i];
    const std::int64_t start = index * kBlock;
    const std::int64_t n = std::min<std::int64_t>(kBlock, size_ - start);
    if (n > 0) {
        b.resize(static_cast<std::size_t>(n));
        // Cut to the bytes really read. A short block still counts as loaded, so its users check
        // its size.
        b.resize(ReadAt(start, b.data(), b.size()));
    }
    loaded_[i] = true;
    keptBytes_ += b.size();
    VORN_ASSERT(keptBytes_ <= kMaxKeptBytes + static_cast<std::size_t>(kBlock));
    return b;
}

std::size_t SourceFile::ReadAppend(std::int64_t offset, std::size_t n, std::string& out) {
    if (offset < 0 || offset >= size_ || n == 0)
        return 0;
    // The count is taken no further than the end of the file, so that no sum overflows.
    const std::int64_t end =
        offset + static_cast<std::int64_t>(std::min<std::uint64_t>(
                     n, platform::checkedNarrow<std::uint64_t>(size_ - offset)));
    if (end - offset >= kDirectRead) {
        const std::size_t before = out.size();
        out.resize(before + static_cast<std::size_t>(end - offset));
        const std::size_t got = ReadAt(offset, out.data() + before, out.size() - before);
        out.resize(before + got);
        return got;
    }
    std::size_t total = 0;
    std::int64_t at = offset;
    while (at < end) {
        // A range across a block border is joined from pieces: 10 bytes at offset 16380 take 4
        // from block 0 and 6 from block 1.
        const std::string& b = Block(at / kBlock);
        const std::int64_t in = at % kBlock;
        if (in >= static_cast<std::int64_t>(b.size()))
            break; // the file shrank meanwhile
        const std::int64_t take =
            std::min<std::int64_t>(end - at, static_cast<std::int64_t>(b.size()) - in);
        out.append(b, static_cast<std::size_t>(in), static_cast<std::size_t>(take));
        at += take;
        total += static_cast<std::size_t>(take);
    }
    return total;
}

std::string SourceFile::Read(std::int64_t offset, std::size_t n) {
    std::string s;
    ReadAppend(offset, n, s);
    return s;
}

int SourceFile::Byte(std::int64_t offset) {
    if (offset < 0 || offset >= size_)
        return -1;
    const std::string& b = Block(offset / kBlock);
    const std::size_t in = static_cast<std::size_t>(offset % kBlock);
    // The cast keeps a byte of 255 apart from the -1 that means no byte.
    return in < b.size() ? static_cast<unsigned char>(b[in]) : -1;
}

bool SourceFile::Holds(const std::string& bytes) {
    if (static_cast<std::int64_t>(bytes.size()) != size_)
        return false;
    for (std::int64_t at = 0; at < size_; at += kBlock) {
        const std::string& b = Block(at / kBlock);
        const std::size_t n = static_cast<std::size_t>(std::min<std::int64_t>(kBlock, size_ - at));
        if (b.size() != n || bytes.compare(static_cast<std::size_t>(at), n, b) != 0)
            return false;
    }
    return true;
}

} // namespace vorn::pdf
