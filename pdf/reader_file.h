// Random access to a source PDF file for the reader: reads never go past the end of the file,
// and the bytes read are kept in blocks so that neighbouring objects cost one system read.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <unordered_map>

namespace vorn::pdf {

class SourceFile {
public:
    SourceFile() = default;
    ~SourceFile() { Close(); }
    SourceFile(const SourceFile&) = delete;
    SourceFile& operator=(const SourceFile&) = delete;

    // Opens a native path for binary reading; false when it cannot be opened.
    bool Open(const std::string& path);
    void Close();
    bool IsOpen() const { return file_ != nullptr; }
    std::int64_t Size() const { return size_; }

    // Up to n bytes from offset (fewer at the end of the file, none past it).
    std::string Read(std::int64_t offset, std::size_t n);
    // Appends up to n bytes from offset to out; returns the number appended.
    std::size_t ReadAppend(std::int64_t offset, std::size_t n, std::string& out);
    // The byte at offset, -1 past the end.
    int Byte(std::int64_t offset);

private:
    static constexpr std::int64_t kBlock = 16384;
    const std::string& Block(std::int64_t index);

    std::FILE* file_ = nullptr;
    std::int64_t size_ = 0;
    std::unordered_map<std::int64_t, std::string> blocks_;
};

} // namespace vorn::pdf
