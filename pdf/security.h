// The standard security handler's primitives: MD5 (RFC 1321), RC4 and the per-object keys
// (file key + the object number's three low bytes + generation 0, through MD5, cut to the
// object-key length: 10 bytes for 40-bit file keys, 16 for 128-bit ones).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vorn::pdf {

struct SecurityState;

// MD5 digest (16 bytes). Inputs longer than 268435454 bytes are refused with RuntimeError 6.
std::array<std::uint8_t, 16> ComputeMd5(const std::uint8_t* data, std::size_t size);
std::string ComputeMd5(std::string_view bytes);

// RC4 with a cached key schedule: the permutation of the last key is kept and copied for each
// call, so every call starts the key stream anew.
class Rc4 {
public:
    // Encrypts (or decrypts) `data` in place: the first last + 1 bytes, or all when last is 0.
    void Apply(std::string_view key, std::string& data, std::size_t last = 0);
    std::string Encrypt(std::string_view key, std::string_view data, std::size_t last = 0);

private:
    std::string key_;
    std::array<std::uint8_t, 256> perm_{};
    bool built_ = false;
};

// The key of one object: MD5(file key, n low three bytes, 0, 0), cut to `keyLength` bytes.
std::string ComputeObjectKey(std::string_view fileKey, std::int32_t objectNumber,
                             std::int32_t keyLength);

// Makes `security.cipher` encrypt with RC4 under each object's own key (the key of the last
// object is kept with it). Called when protection is switched on, after the keys are set.
void InstallStandardCipher(SecurityState& security);

} // namespace vorn::pdf
