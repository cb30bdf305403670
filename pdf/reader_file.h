// Random access to a source PDF file for the reader: reads never go past the end of the file,
// and the bytes read are kept in blocks so that neighbouring objects cost one system read.
// The size is taken once, when the file is opened: the reader's index of the file is built on
// that size, and every later read of the same open file agrees with it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vorn::pdf {

class SourceFile {
public:
    SourceFile() = default;
    ~SourceFile() { Close(); }
    SourceFile(const SourceFile&) = delete;
    SourceFile& operator=(const SourceFile&) = delete;

    // Opens a native path for binary reading; false when it cannot be opened or names no
    // regular file. The handle is not passed on to programs started while it is open.
    bool Open(const std::string& path);
    // Takes over a descriptor open for reading (a file just written through it); false, the
    // descriptor closed, when it names no regular file.
    bool Adopt(int fd);
    void Close();
    bool IsOpen() const { return fd_ >= 0; }
    std::int64_t Size() const { return size_; }
    // The descriptor, for looking at the file it reads (-1 when closed).
    int Descriptor() const { return fd_; }

    // Up to n bytes from offset (fewer at the end of the file, none past it).
    std::string Read(std::int64_t offset, std::size_t n);
    // Appends up to n bytes from offset to out; returns the number appended.
    std::size_t ReadAppend(std::int64_t offset, std::size_t n, std::string& out);
    // The byte at offset, -1 past the end.
    int Byte(std::int64_t offset);
    // Whether the file holds exactly `bytes` (read through the blocks).
    bool Holds(const std::string& bytes);

private:
    static constexpr std::int64_t kBlock = 16384;
    // Reads this long or longer (stream data) go straight to the caller, past the blocks.
    static constexpr std::int64_t kDirectRead = 4 * kBlock;
    // The blocks kept at most; past this they are all dropped and read again when needed.
    static constexpr std::size_t kMaxKeptBytes = std::size_t{8} << 20;

    const std::string& Block(std::int64_t index);
    // Reads n bytes at offset into p, as many as the file has; returns the count.
    std::size_t ReadAt(std::int64_t offset, char* p, std::size_t n) const;

    int fd_ = -1;
    std::int64_t size_ = 0;
    std::vector<std::string> blocks_; // by block index; empty until read
    std::vector<bool> loaded_;
    std::size_t keptBytes_ = 0;
};

} // namespace vorn::pdf
