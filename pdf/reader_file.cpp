#include "pdf/reader_file.h"

#include <algorithm>

namespace vorn::pdf {

bool SourceFile::Open(const std::string& path) {
    Close();
    file_ = std::fopen(path.c_str(), "rb");
    if (!file_)
        return false;
    if (std::fseek(file_, 0, SEEK_END) != 0) {
        Close();
        return false;
    }
    const long end = std::ftell(file_);
    size_ = end < 0 ? 0 : end;
    return true;
}

void SourceFile::Close() {
    if (file_)
        std::fclose(file_);
    file_ = nullptr;
    size_ = 0;
    blocks_.clear();
}

const std::string& SourceFile::Block(std::int64_t index) {
    auto it = blocks_.find(index);
    if (it != blocks_.end())
        return it->second;
    std::string& b = blocks_[index];
    const std::int64_t start = index * kBlock;
    const std::int64_t n = std::min<std::int64_t>(kBlock, size_ - start);
    if (file_ && n > 0 && std::fseek(file_, static_cast<long>(start), SEEK_SET) == 0) {
        b.resize(static_cast<std::size_t>(n));
        const std::size_t got = std::fread(b.data(), 1, b.size(), file_);
        b.resize(got);
    }
    return b;
}

std::size_t SourceFile::ReadAppend(std::int64_t offset, std::size_t n, std::string& out) {
    if (offset < 0 || offset >= size_ || n == 0)
        return 0;
    const std::int64_t end = std::min<std::int64_t>(size_, offset + static_cast<std::int64_t>(n));
    std::size_t total = 0;
    std::int64_t at = offset;
    while (at < end) {
        const std::string& b = Block(at / kBlock);
        const std::int64_t in = at % kBlock;
        if (in >= static_cast<std::int64_t>(b.size()))
            break; // the file shrank meanwhile
        const std::int64_t take = std::min<std::int64_t>(end - at, b.size() - in);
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
    return in < b.size() ? static_cast<unsigned char>(b[in]) : -1;
}

} // namespace vorn::pdf
