// The error record of an instance: the number, source and description of the last run-time
// error a member recorded (ErrNumber, ErrSource, ErrDescription), kept until the next one.
// Every part of the engine records its failures here.
#pragma once

#include <cstdint>
#include <string>

#include "pdf/errors.h"

namespace vorn::pdf {

class ErrorRecord {
public:
    // Records an error of member `method` (source "vbPDF." + method); the path, when given,
    // is appended to the description after " - ".
    void Record(const std::string& method, const std::string& path, std::int32_t number,
                const std::string& description) {
        number_ = number;
        source_ = "vbPDF." + method;
        description_ = path.empty() ? description : description + " - " + path;
        ++serial_;
    }
    void Record(const std::string& method, const std::string& path, const RuntimeError& e) {
        Record(method, path, e.number(), e.description());
    }
    // A reset of the document clears the number only: the texts stay readable.
    void ClearNumber() { number_ = 0; }

    std::int32_t number() const { return number_; }
    const std::string& source() const { return source_; }
    const std::string& description() const { return description_; }
    // Counts every recording, so that a caller can tell whether a call recorded one.
    std::uint32_t serial() const { return serial_; }

private:
    std::int32_t number_ = 0;
    std::string source_;
    std::string description_;
    std::uint32_t serial_ = 0;
};

} // namespace vorn::pdf
