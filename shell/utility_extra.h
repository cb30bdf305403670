// The shell library's text utilities: text encryption with a password (cryptAES), hex, Base64
// and UTF-8 conversions, error texts, and the file conversion from UTF-8 to Windows-1252 in a
// form that takes its own paths. No step of the server calls them.
//
// Encryption: PBKDF2 with HMAC-SHA1 (1,000 iterations) over the password and the salt gives
// 2 K + 2 bytes: the AES key (K bytes, 32 when the caller gives 0), an HMAC-SHA1 key (K bytes)
// and a two-byte password check value. AES runs in counter mode: a 64-bit little-endian counter
// from 1, in the first eight bytes of a 16-byte block, encrypted with AES-ECB, gives the key
// stream that is combined with the data by XOR; the same transformation decrypts. The result is
// the Base64 form of the transformed bytes; the HMAC-SHA1 over them can be handed back to the
// caller. Texts and passwords go into the transformation as UTF-8.
//
// The format carries neither salt nor MAC: with one salt (the default one) every text under
// one password gets the same key stream, and a changed text is not detected unless the caller
// keeps and checks the HMAC. Callers that need more should give a salt of their own per text.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vorn::shell {

class Services;

// A failing encryption or decryption; the text names the failing step.
class CryptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The setting that holds the default salt: [Impostazioni] cryptSALT, 16 characters.
inline constexpr const char* kCryptSaltSection = "Impostazioni";
inline constexpr const char* kCryptSaltKey = "cryptSALT";
inline constexpr const char* kCryptSaltDefault = "Vorn.ZIRA.salt16";
// The default salt from the INI file; the built-in default when the key is missing or not 16
// characters long.
std::string cryptSALT(const Services& services);

struct KeyMaterial {
    std::string aesKey;  // K bytes
    std::string hmacKey; // K bytes
    std::string check;   // 2 bytes
};

class CryptAES {
public:
    explicit CryptAES(std::string defaultSalt = kCryptSaltDefault)
        : defaultSalt_(std::move(defaultSalt)) {}

    // PBKDF2-HMAC-SHA1 with 1,000 iterations; `keyBytes` 0 means 32. AES keys are 16, 24 or
    // 32 bytes: any other length raises "Unsupported encryption".
    KeyMaterial deriveKeys(std::string_view password, std::string_view salt,
                           int keyBytes = 0) const;
    // The counter-mode transformation of raw bytes; `hmac` (when given) receives the 20-byte
    // HMAC-SHA1 of the transformed bytes.
    std::string transform(std::string_view data, const KeyMaterial& keys,
                          std::string* hmac = nullptr) const;

    // Program texts (Windows-1252): the plain text and the password are taken as UTF-8; an
    // empty salt means the default salt.
    std::string encryptText(std::string_view plain, std::string_view password,
                            std::string_view salt = "", int keyBytes = 0,
                            std::string* hmac = nullptr) const;
    std::string decryptText(std::string_view base64, std::string_view password,
                            std::string_view salt = "", int keyBytes = 0,
                            std::string* hmac = nullptr) const;

private:
    std::string defaultSalt_;
};

// Mode "T" (either case): the text read as pairs of hexadecimal digits, each pair the character
// of that code (a pair that is not hexadecimal, or a last single digit, gives nothing). Mode
// "H": each character as its code in two hexadecimal digits, upper case, so that "T" gives the
// text back. Any other mode: "".
std::string hexCONVERT(std::string_view text, std::string_view mode);

// Base64 with the standard alphabet and "=" padding; decoding skips line breaks and blanks and
// stops at the first other character outside the alphabet.
std::string base64Encode(std::string_view bytes);
std::string base64Decode(std::string_view text);

// Program text (Windows-1252) to UTF-8 bytes and back.
std::string utf8Encode(std::string_view cp1252);
std::string utf8Decode(std::string_view utf8);

// The system's text for an error number: "[" + number + "] " + text.
std::string errorMESSAGE(int64_t number);

// Converts a UTF-8 file (a byte-order mark is dropped) into a Windows-1252 file; 1 on success,
// 0 when the input is missing or not UTF-8 or the output cannot be written.
int convertFILE(Services& services, std::string_view input, std::string_view output);

} // namespace vorn::shell
