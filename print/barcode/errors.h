// Errors that the barcode library raises to its caller. Encode raises only std::bad_alloc (it
// answers a result code); the renderers raise an overflow when a picture dimension leaves the
// 16-bit range.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace vorn::print::barcode {

namespace err {
inline constexpr std::int32_t kInvalidCall = 5; // "Invalid procedure call or argument"
inline constexpr std::int32_t kOverflow = 6;    // "Overflow"
} // namespace err

class BarcodeError : public std::runtime_error {
public:
    BarcodeError(std::int32_t number, const std::string& description)
        : std::runtime_error(description), number_(number) {}
    std::int32_t number() const { return number_; }

private:
    std::int32_t number_;
};

} // namespace vorn::print::barcode
