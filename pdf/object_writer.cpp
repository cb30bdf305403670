// Object writer: lines, numbered objects with their cross-reference entries, streams with their
// filters, and the number and string formats of every value written.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

#include "pdf/detail/object_writer.h"

#include "pdf/errors.h"
#include "pdf/lexical.h"
#include "platform/hex_digit.h"

namespace vorn::pdf {

namespace {

constexpr double kPowers10[] = {1, 10, 100, 1000, 10000, 100000, 1000000};

} // namespace

ObjectWriter::~ObjectWriter() { CloseAsItStands(); }

void ObjectWriter::Reset() {
    CloseAsItStands();
    path_.clear();
    position_ = 0;
    finalSize_ = 0;
    objects_ = ObjectTable{};
    compression_ = {};
    versionLevel_ = 0;
    precision_ = 3;
    pdfa_ = false;
    flushAtFinish_ = false;
    security_.Reset();
}

bool ObjectWriter::Create(const std::string& path) {
    CloseAsItStands();
    path_ = path;
    position_ = 0;
    flushAtFinish_ = false;
    file_ = std::fopen(path.c_str(), "w+b");
    if (!file_)
        return false;
    std::setvbuf(file_, nullptr, _IOFBF, 1 << 16);
    return true;
}

void ObjectWriter::CloseAsItStands() {
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
}

std::int32_t ObjectWriter::FileSize() const {
    if (file_)
        return static_cast<std::int32_t>(position_);
    return finalSize_;
}

void ObjectWriter::Finish(int* kept) {
    if (kept)
        *kept = -1;
    if (std::fflush(file_) != 0)
        throw RuntimeError(err::kDeviceIo);
    if (versionLevel_ > 0) {
        const std::int32_t level = std::min(versionLevel_, kMaxVersionLevel);
        const std::string first = "%PDF-1." + std::to_string(3 + level) + "\n";
        if (std::fseek(file_, 0, SEEK_SET) != 0 ||
            std::fwrite(first.data(), 1, first.size(), file_) != first.size() ||
            std::fflush(file_) != 0)
            throw RuntimeError(err::kDeviceIo);
    }
    // Flushed through the descriptor that wrote it: the caller need not open the file again
    // to put it on the disk before it gives the file its name.
    if (flushAtFinish_ && ::fsync(::fileno(file_)) != 0)
        throw RuntimeError(err::kDeviceIo);
    if (kept)
        *kept = ::fcntl(::fileno(file_), F_DUPFD_CLOEXEC, 0);
    finalSize_ = static_cast<std::int32_t>(position_);
    int rc = std::fclose(file_);
    file_ = nullptr;
    if (rc != 0) {
        if (kept && *kept >= 0)
            ::close(std::exchange(*kept, -1));
        throw RuntimeError(err::kDeviceIo);
    }
}

void ObjectWriter::RequireVersion(std::int32_t level) {
    // Finish rewrites the 9-byte first line "%PDF-1.n" in place: a level taken from a source
    // header such as "%PDF-1.13" must still fit one digit.
    level = std::min(level, kMaxVersionLevel);
    if (level > versionLevel_)
        versionLevel_ = level;
}

std::int32_t ObjectWriter::ReserveObjectNumber() {
    ObjectTable& t = objects_;
    ++t.highest;
    if (static_cast<std::size_t>(t.highest) >= t.offsets.size())
        t.offsets.resize(static_cast<std::size_t>(t.highest + 1), ObjectTable::kUnwritten);
    return t.highest;
}

void ObjectWriter::ReserveFirstObjects(std::int32_t count) {
    if (objects_.highest < count)
        objects_.highest = count;
    if (objects_.offsets.size() < static_cast<std::size_t>(count + 1))
        objects_.offsets.resize(static_cast<std::size_t>(count + 1), ObjectTable::kUnwritten);
}

bool ObjectWriter::AnyObjectWritten() const {
    for (std::size_t n = 1; n < objects_.offsets.size(); ++n)
        if (objects_.offsets[n] != ObjectTable::kUnwritten)
            return true;
    return false;
}

void ObjectWriter::WriteXrefTable() {
    const std::int32_t highest = objects_.highest;
    // Written in pieces: the table of a large volume is megabytes of text.
    constexpr std::size_t kPiece = 64 * 1024;
    std::string piece = "xref\n0 " + std::to_string(highest + 1) + "\n0000000000 65535 f\r\n";
    piece.reserve(kPiece + 32);
    for (std::int32_t n = 1; n <= highest; ++n) {
        const auto at = static_cast<std::size_t>(n);
        const std::uint64_t offset =
            at < objects_.offsets.size() ? objects_.offsets[at] : ObjectTable::kUnwritten;
        if (offset == ObjectTable::kUnwritten) {
            // A number set aside and never written is listed as free.
            piece += "0000000000 65535 f\r\n";
        } else {
            char line[32];
            const int size = std::snprintf(line, sizeof line, "%010llu 00000 n\r\n",
                                           static_cast<unsigned long long>(offset));
            piece.append(line, static_cast<std::size_t>(size));
        }
        if (piece.size() >= kPiece) {
            WriteRaw(piece);
            piece.clear();
        }
    }
    WriteRaw(piece);
}

void ObjectWriter::SetCompression(std::int32_t kind, std::int32_t value) {
    compression_[static_cast<std::size_t>(kind)].filters = value & 0xFF;
    compression_[static_cast<std::size_t>(kind)].level = (value >> 8) & 0x0F;
}

void ObjectWriter::EnsureFile() const {
    if (!file_)
        throw RuntimeError(err::kBadFileNumber);
}

void ObjectWriter::WriteRaw(std::string_view bytes) {
    EnsureFile();
    if (bytes.empty())
        return;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
        std::clearerr(file_);
        throw RuntimeError(errno == ENOSPC ? err::kDiskFull : err::kDeviceIo);
    }
    position_ += static_cast<std::int64_t>(bytes.size());
}

void ObjectWriter::WriteLine(std::string_view text) {
    EnsureFile();
    std::string line;
    line.reserve(text.size() + 1);
    line.append(text);
    line.push_back('\n');
    WriteRaw(line);
}

std::int32_t ObjectWriter::StartObject(std::int32_t number) {
    EnsureFile();
    ObjectTable& t = objects_;
    if (number <= 0)
        number = t.highest + 1;
    if (number > t.highest)
        t.highest = number;
    if (static_cast<std::size_t>(number) >= t.offsets.size())
        t.offsets.resize(static_cast<std::size_t>(number + 1), ObjectTable::kUnwritten);
    t.offsets[static_cast<std::size_t>(number)] =
        static_cast<std::uint64_t>(position_) % 10000000000ULL;
    WriteLine(std::to_string(number) + " 0 obj");
    t.current = number;
    return number;
}

void ObjectWriter::WriteStream(std::string data, std::int32_t number, std::string_view filter,
                               std::int32_t length1, std::int32_t kind) {
    EnsureFile();
    // Empty data still gets a complete stream (with the filters' encoding of nothing), so the
    // caller's open dictionary is always closed.
    std::string filterText = ApplyFilters(data, filter, kind);
    security_.Encrypt(data, number == 0 ? objects_.current : number);
    if (!filterText.empty() && filterText != "none") {
        if (filterText.find(' ') != std::string::npos)
            filterText = "[" + filterText + "]";
        WriteLine("/Filter " + filterText);
    }
    if (length1 > 0)
        WriteLine("/Length1 " + std::to_string(length1));
    WriteRaw("/Length " + std::to_string(data.size()) + " >>\rstream\n");
    WriteRaw(data);
    WriteRaw("\n");
    WriteLine("endstream");
}

std::int32_t ObjectWriter::AddStreamObject(const std::string& text) {
    std::int32_t n = StartObject(0);
    WriteLine("<<");
    WriteStream(text, 0, "", 0, kStreamText);
    WriteEndObj();
    return n;
}

float ObjectWriter::RoundNumber(float x) const {
    int p = precision_;
    if (p < 0)
        p = 0;
    if (p > 6)
        p = 6;
    const double scale = kPowers10[p];
    double v = static_cast<double>(x);
    double r =
        v >= 0 ? std::floor(v * scale + 0.5) / scale : -(std::floor(-v * scale + 0.5) / scale);
    return static_cast<float>(r);
}

std::string ObjectWriter::FormatNumber(float x) const {
    float r = RoundNumber(x);
    if (!std::isfinite(r))
        return "0";
    if (r == 0)
        return "0"; // also for -0
    // Seven significant digits of the single-precision value, then plain notation.
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, static_cast<double>(r),
                             std::chars_format::scientific, 6);
    std::string_view sci(buf, static_cast<std::size_t>(res.ptr - buf));
    bool neg = sci[0] == '-';
    if (neg)
        sci.remove_prefix(1);
    // sci = "d.dddddde[+-]XX"
    std::string digits;
    digits.push_back(sci[0]);
    std::size_t epos = sci.find('e');
    for (std::size_t i = 2; i < epos; ++i)
        digits.push_back(sci[i]);
    int exp = 0;
    std::from_chars(sci.data() + epos + 2, sci.data() + sci.size(), exp);
    if (sci[epos + 1] == '-')
        exp = -exp;
    // Place the decimal point: digits[0] has weight 10^exp.
    std::string intPart, fracPart;
    int pointAt = exp + 1; // number of digits before the point
    if (pointAt <= 0) {
        intPart = "0";
        fracPart = std::string(static_cast<std::size_t>(-pointAt), '0') + digits;
    } else if (static_cast<std::size_t>(pointAt) >= digits.size()) {
        intPart = digits + std::string(static_cast<std::size_t>(pointAt) - digits.size(), '0');
    } else {
        intPart = digits.substr(0, static_cast<std::size_t>(pointAt));
        fracPart = digits.substr(static_cast<std::size_t>(pointAt));
    }
    while (!fracPart.empty() && fracPart.back() == '0')
        fracPart.pop_back();
    std::string out;
    if (neg)
        out.push_back('-');
    out += intPart;
    if (!fracPart.empty()) {
        out.push_back('.');
        out += fracPart;
    }
    if (out == "-0")
        return "0";
    return out;
}

std::string ObjectWriter::EscapeString(std::string_view t) {
    std::string out;
    out.reserve(t.size() + 8);
    for (char c : t) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '(':
            out += "\\(";
            break;
        case ')':
            out += "\\)";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\n':
            out += "\\n";
            break;
        default:
            out.push_back(c);
        }
    }
    return out;
}

std::string ObjectWriter::FormatString(const std::string& t) const {
    if (t.empty())
        return "()";
    if (security_.encrypting()) {
        std::string bytes = t;
        security_.Encrypt(bytes, objects_.current);
        return "(" + EscapeString(bytes) + ")";
    }
    return "(" + EscapeString(t) + ")";
}

} // namespace vorn::pdf
