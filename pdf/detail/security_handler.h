// The standard security handler of the output: the keys SetProtection computes and the RC4
// cipher that the object writer applies to every string and stream while protection is on.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace vorn::pdf {

// The keys and values of the standard security handler.
struct SecurityState {
    bool on = false;
    std::string fileKey;          // the document encryption key
    std::string ownerValue;       // /O bytes
    std::string userValue;        // /U bytes
    std::int32_t permissions = 0; // /P
    std::int32_t keyLength = 0;   // object-key length: 10 for 40-bit, 16 for 128-bit keys
    // The RC4 key of the object it was computed for, kept for the next use.
    std::int32_t cachedObject = 0;
    std::string cachedKey;
    // Encrypts bytes in place under the key of an object number. Installed together with the
    // keys; the writer calls it for every string and stream while protection is on.
    std::function<void(std::string& bytes, std::int32_t objectNumber)> cipher;
};

class SecurityHandler {
public:
    // True while strings and streams are encrypted.
    bool encrypting() const { return state_.on && static_cast<bool>(state_.cipher); }
    // Encrypts bytes in place under the key of an object; nothing without protection.
    void Encrypt(std::string& bytes, std::int32_t objectNumber) const {
        if (encrypting())
            state_.cipher(bytes, objectNumber);
    }
    // Installs the RC4 cipher of the standard handler for the keys set in state(); called by
    // SetProtection after it has set them.
    void InstallCipher();

    SecurityState& state() { return state_; }
    const SecurityState& state() const { return state_; }
    void Reset() { state_ = SecurityState{}; }

private:
    SecurityState state_;
};

} // namespace vorn::pdf
