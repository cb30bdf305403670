// The object writer: the output file, its numbered objects with their cross-reference
// entries, streams with their compression filters and encryption, the output form (header
// version, precision of numbers, PDF/A) and the number and string formats of every value
// written.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/detail/security_handler.h"
#include "pdf/flate_encoder.h"

namespace vorn::pdf {

// Kind of stream (argument of WriteStream): selects the compression setting.
enum StreamKind : std::int32_t {
    kStreamText = 0,     // page contents, form objects, scripts, metadata, ICC profile
    kStreamImage = 1,    // images and their palettes
    kStreamEmbedded = 2, // embedded files and font files
};

// Filter bits of a compression setting.
enum CompressionBits : std::int32_t {
    kCompressRunLength = 1,
    kCompressFlate = 2,
    kCompressLzw = 4,
    kCompressAscii85 = 8,
    kCompressAsciiHex = 16,
};

struct CompressionSetting {
    std::int32_t filters = 0; // the low byte of the setting
    std::int32_t level = 0;   // bits 8..11 of the setting
};

// Cross-reference table of the output file.
struct ObjectTable {
    // Marks a number that was reserved and never written.
    static constexpr std::uint64_t kUnwritten = ~std::uint64_t{0};
    // Index = object number; each entry the object's offset as its xref line gives it (the
    // file offset modulo 10^10), or kUnwritten. A large volume has hundreds of thousands.
    std::vector<std::uint64_t> offsets;
    std::int32_t highest = 0;
    std::int32_t current = 0;
};

class ObjectWriter {
public:
    // The header's version digit is one character: levels are clamped to this.
    static constexpr std::int32_t kMaxVersionLevel = 6;

    ObjectWriter() = default;
    ~ObjectWriter();
    ObjectWriter(const ObjectWriter&) = delete;
    ObjectWriter& operator=(const ObjectWriter&) = delete;

    // Returns to a new document's state; an open file is closed as it stands. The encoder's
    // working memory is kept.
    void Reset();

    // ---- The output file ----
    // Creates (or replaces) the file; false, with errno telling why, when it cannot be made.
    // A file already open is closed as it stands first.
    bool Create(const std::string& path);
    void CloseAsItStands();
    bool IsOpen() const { return file_ != nullptr; }
    const std::string& path() const { return path_; }
    // Bytes written so far (the offset of the next byte).
    std::int64_t position() const { return position_; }
    // The bytes written while the file is open, its final size after Finish.
    std::int32_t FileSize() const;
    // Raises the header's version in place (same length) when a feature needs it, flushes the
    // file to the disk when SetFlushAtFinish asked for it, then closes the file; its size is
    // kept for FileSize. With `kept` set, a descriptor of the file that still reads it (not
    // passed on to programs started later) is put there first (-1 when none could be made).
    void Finish(int* kept = nullptr);
    // Whether Finish flushes the file to the disk (until the next Reset).
    void SetFlushAtFinish(bool flush) { flushAtFinish_ = flush; }

    // ---- Objects ----
    void WriteRaw(std::string_view bytes);
    void WriteLine(std::string_view text);
    void WriteEndObj() { WriteLine("endobj"); }
    // Starts object `number` (0: the next free one) at the current position; answers it.
    std::int32_t StartObject(std::int32_t number = 0);
    // A fresh object number, written later with StartObject(number).
    std::int32_t ReserveObjectNumber();
    // Keeps the numbers 1 .. count for objects that EndDoc writes.
    void ReserveFirstObjects(std::int32_t count);
    // The closing keys of an open dictionary and its stream: the filters of `kind` (or the
    // caller's filter) applied, the data encrypted under object `number` (0 = the current).
    void WriteStream(std::string data, std::int32_t number, std::string_view filter,
                     std::int32_t length1, std::int32_t kind);
    // A stream object of the text kind; answers its number.
    std::int32_t AddStreamObject(const std::string& text);
    std::int32_t currentObject() const { return objects_.current; }
    std::int32_t highestObject() const { return objects_.highest; }
    // True once any object has been written.
    bool AnyObjectWritten() const;
    // Writes the cross-reference table of every object number up to the highest.
    void WriteXrefTable();

    // ---- Filters ----
    void SetCompression(std::int32_t kind, std::int32_t value);
    const CompressionSetting& compression(std::int32_t kind) const {
        return compression_[static_cast<std::size_t>(kind)];
    }
    // Applies the stream filters of a kind to data (no caller filter); returns the filter
    // text ("/ASCII85Decode /FlateDecode " ...).
    std::string ApplyFilters(std::string& data, std::string_view callerFilter, std::int32_t kind);
    std::string EncodeFlate(std::string_view data, int level);

    // ---- Output form ----
    // Decimals of every number written (0..6).
    void SetPrecision(std::int32_t p) { precision_ = p; }
    // Raises the header's version level (0 = 1.3) to at least `level`.
    void RequireVersion(std::int32_t level);
    void SetPdfa(bool on) { pdfa_ = on; }
    bool pdfa() const { return pdfa_; }

    // ---- Formats ----
    float RoundNumber(float x) const;
    // A number at the document's precision.
    std::string FormatNumber(float x) const;
    // A string object "(...)" with its escapes, encrypted with the current object's key
    // under protection.
    std::string FormatString(const std::string& t) const;
    static std::string EscapeString(std::string_view t);
    static std::string FormatBoolean(bool value) { return value ? "true" : "false"; }

    SecurityHandler& security() { return security_; }
    const SecurityHandler& security() const { return security_; }
    // The table itself, for the engine's tests.
    const ObjectTable& objects() const { return objects_; }

    // Throws error 52 (bad file number) while no file is open.
    void EnsureFile() const;

private:
    std::FILE* file_ = nullptr;
    std::string path_;
    std::int64_t position_ = 0;
    std::int32_t finalSize_ = 0;
    ObjectTable objects_;
    std::array<CompressionSetting, 3> compression_{};
    std::int32_t versionLevel_ = 0;
    std::int32_t precision_ = 3;
    bool pdfa_ = false;
    bool flushAtFinish_ = false;
    SecurityHandler security_;
    FlateEncoder flate_;
};

} // namespace vorn::pdf
