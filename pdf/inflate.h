// Inflate: the engine's own decoder of raw Deflate data (stored, fixed and dynamic Huffman
// blocks). Callers drop the two-byte zlib header themselves; the Adler-32 tail is never read.
//
// Input comes from customer files, so the decoder refuses what it cannot decode soundly:
// input that ends before the final block, a code that matches no table entry, code lengths
// that over-subscribe the code space, a distance reaching before the start of the output, and
// output beyond the caller's cap all throw InflateError. Nothing is read outside the input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace vorn::pdf {

// Default output cap: far above any legitimate stream of the files this system reads, low
// enough that a zip bomb cannot exhaust memory.
inline constexpr std::size_t kInflateDefaultLimit = std::size_t{256} << 20;

class InflateError : public std::runtime_error {
public:
    enum class Kind { Truncated, InvalidCode, InvalidLengths, InvalidDistance, OutputLimit };
    InflateError(Kind kind, const char* what) : std::runtime_error(what), kind_(kind) {}
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

// Status answers of the decoder (besides the exceptions above).
inline constexpr int kInflateOk = 0;
inline constexpr int kInflateStoredLengthMismatch = -2; // LEN was not ~NLEN; data copied anyway
inline constexpr int kInflateReservedBlock = -1;        // a block of type 3 was met and skipped

// Decodes `size` bytes of raw Deflate data into `out` (replaced). `initialRoom` is a size hint
// for the output. Returns kInflateOk, kInflateStoredLengthMismatch or kInflateReservedBlock
// (the lowest status met wins over 0). Throws InflateError.
int Inflate(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out,
            std::size_t maxOutput = kInflateDefaultLimit, std::size_t initialRoom = 0);

// In-place forms: the decoded bytes replace the input (byte strings hold one byte per char).
int InflateData(std::vector<std::uint8_t>& data, std::size_t initialRoom = 1000,
                std::size_t maxOutput = kInflateDefaultLimit);
int InflateData(std::string& data, std::size_t initialRoom = 1000,
                std::size_t maxOutput = kInflateDefaultLimit);

// Convenience for zlib streams (PNG image data, PDF Flate streams): drops the two header
// bytes and inflates the rest. Input shorter than the header throws Truncated.
std::vector<std::uint8_t> InflateZlib(const std::uint8_t* data, std::size_t size,
                                      std::size_t maxOutput = kInflateDefaultLimit,
                                      int* status = nullptr);

} // namespace vorn::pdf
