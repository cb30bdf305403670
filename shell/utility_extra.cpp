/*
 * Encrypts and decrypts short texts with a password and converts between hex, Base64, UTF-8 and
 * Windows-1252. encryptText() and decryptText() both derive their keys with deriveKeys() and run
 * the same transform(), with Base64 as the outer form, so both sides need the same password, salt
 * and key length. Failures in the cryptographic steps are thrown as CryptError, while the plain
 * conversions skip or stop at bad input and convertFILE() returns 0.
 */
#include "shell/utility_extra.h"

#include "platform/codec.h"
#include "platform/hex_digit.h"
#include "shell/services.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <array>
#include <cstring>
#include <memory>

namespace vorn::shell {

namespace {

// Part of the format: texts encrypted with another count no longer decrypt.
constexpr int kIterations = 1000;
// A character's position is its 6-bit value; encoding indexes the table and decoding searches it.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

const unsigned char* bytes(std::string_view s) {
    return reinterpret_cast<const unsigned char*>(s.data());
}

// Null marks a key length AES does not have; the callers turn it into a CryptError.
const EVP_CIPHER* ecbFor(size_t keyBytes) {
    switch (keyBytes) {
    case 16:
        return EVP_aes_128_ecb();
    case 24:
        return EVP_aes_192_ecb();
    case 32:
        return EVP_aes_256_ecb();
    default:
        return nullptr;
    }
}

// Lets unique_ptr free the context also when transform() throws halfway.
struct CipherCtxFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};

std::string hmacSHA1(std::string_view key, std::string_view data) {
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (!HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()), bytes(data), data.size(), mac,
              &len))
        throw CryptError("HMAC");
    return std::string(reinterpret_cast<const char*>(mac), len);
}

} // namespace

std::string cryptSALT(const Services& services) {
    const std::string v = services.iniREAD(kCryptSaltSection, kCryptSaltKey);
    return v.size() == 16 ? v : std::string(kCryptSaltDefault);
}

KeyMaterial CryptAES::deriveKeys(std::string_view password, std::string_view salt,
                                 int keyBytes) const {
    const size_t k = keyBytes == 0 ? 32 : static_cast<size_t>(keyBytes);
    // A negative length is caught by its sign, since the cast above has already made it a huge
    // unsigned number.
    if (keyBytes < 0 || !ecbFor(k))
        throw CryptError("Unsupported encryption");
    // With K = 32 this is 66 bytes: 0 to 31 the AES key, 32 to 63 the HMAC key, 64 and 65 the
    // check value.
    std::string out(2 * k + 2, '\0');
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), bytes(salt),
                          static_cast<int>(salt.size()), kIterations, EVP_sha1(),
                          static_cast<int>(out.size()),
                          reinterpret_cast<unsigned char*>(out.data())) != 1)
        throw CryptError("PKCS5_PBKDF2_HMAC");
    return KeyMaterial{out.substr(0, k), out.substr(k, k), out.substr(2 * k, 2)};
}

// The cipher follows from the size of keys.aesKey, so a KeyMaterial not made by deriveKeys() is
// checked here as well. The HMAC covers the output, which is the encrypted text only when
// encrypting.
std::string CryptAES::transform(std::string_view data, const KeyMaterial& keys,
                                std::string* hmac) const {
    const EVP_CIPHER* cipher = ecbFor(keys.aesKey.size());
    if (!cipher)
        throw CryptError("Unsupported encryption");
    std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree> ctx(EVP_CIPHER_CTX_new());
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), cipher, nullptr, bytes(keys.aesKey), nullptr) != 1)
        throw CryptError("EVP_EncryptInit_ex");
    // Only whole blocks go in and the final call is never made, so no padding is wanted.
    EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
    std::string out(data);
    std::array<unsigned char, 16> block{};
    // Twice the block size, because EVP_EncryptUpdate may in general write almost a block more
    // than it is given.
    std::array<unsigned char, 32> stream{};
    uint64_t counter = 1;
    // Each block of data gets its own counter value: for 20 bytes, counter 1 covers bytes 0 to 15
    // and counter 2 bytes 16 to 19, the rest of its key stream being dropped. The output therefore
    // keeps the input's length.
    for (size_t at = 0; at < out.size(); at += 16, ++counter) {
        block.fill(0);
        // Lowest byte first: counter 258 gives 2, 1 and then zeros.
        for (int i = 0; i < 8; ++i)
            block[i] = static_cast<unsigned char>(counter >> (8 * i));
        int n = 0;
        if (EVP_EncryptUpdate(ctx.get(), stream.data(), &n, block.data(), 16) != 1 || n != 16)
            throw CryptError("EVP_EncryptUpdate");
        for (size_t i = 0; i < 16 && at + i < out.size(); ++i)
            out[at + i] = static_cast<char>(static_cast<unsigned char>(out[at + i]) ^ stream[i]);
    }
    if (hmac)
        *hmac = hmacSHA1(keys.hmacKey, out);
    return out;
}

std::string CryptAES::encryptText(std::string_view plain, std::string_view password,
                                  std::string_view salt, int keyBytes, std::string* hmac) const {
    const std::string s = salt.empty() ? defaultSalt_ : std::string(salt);
    const KeyMaterial keys = deriveKeys(utf8Encode(password), utf8Encode(s), keyBytes);
    return base64Encode(transform(utf8Encode(plain), keys, hmac));
}

std::string CryptAES::decryptText(std::string_view base64, std::string_view password,
                                  std::string_view salt, int keyBytes, std::string* hmac) const {
    const std::string s = salt.empty() ? defaultSalt_ : std::string(salt);
    const KeyMaterial keys = deriveKeys(utf8Encode(password), utf8Encode(s), keyBytes);
    const std::string data = base64Decode(base64);
    if (hmac)
        *hmac = hmacSHA1(keys.hmacKey, data); // over the encrypted bytes, as received
    // No HMAC is asked of transform() here, as it would be taken over the decrypted bytes.
    return utf8Decode(transform(data, keys));
}

std::string hexCONVERT(std::string_view text, std::string_view mode) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    if (mode == "T" || mode == "t") {
        // The step is always two, so a bad pair does not shift the ones after it: "4G41" gives
        // just "A", from 4 * 16 + 1 = 65.
        for (size_t i = 0; i + 1 < text.size(); i += 2) {
            const int hi = platform::hexDigitValue(static_cast<unsigned char>(text[i]));
            const int lo = platform::hexDigitValue(static_cast<unsigned char>(text[i + 1]));
            if (hi >= 0 && lo >= 0)
                out += static_cast<char>(hi * 16 + lo);
        }
    } else if (mode == "H" || mode == "h") {
        // Unsigned, so that codes above 127 do not give a negative index into kDigits.
        for (unsigned char c : text) {
            out += kDigits[c >> 4];
            out += kDigits[c & 15];
        }
    }
    return out;
}

std::string base64Encode(std::string_view data) {
    std::string out;
    // Rounds up to whole groups of four characters: 4 bytes give (4 + 2) / 3 * 4 = 8.
    out.reserve((data.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 2 < data.size(); i += 3) {
        // Three bytes become four 6-bit values: "Hi!" is split into 18, 6, 36 and 33, giving
        // "SGkh". The uint8_t casts keep codes above 127 from sign-extending into the other bytes.
        const uint32_t v = (uint32_t(uint8_t(data[i])) << 16) |
                           (uint32_t(uint8_t(data[i + 1])) << 8) | uint8_t(data[i + 2]);
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    // One or two bytes are left over, and the missing ones count as zero bits: "Hi" gives "SGk="
    // and "H" gives "SA==".
    if (i < data.size()) {
        uint32_t v = uint32_t(uint8_t(data[i])) << 16;
        if (i + 1 < data.size())
            v |= uint32_t(uint8_t(data[i + 1])) << 8;
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += i + 1 < data.size() ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::string base64Decode(std::string_view text) {
    std::string out;
    uint32_t acc = 0;
    int bits = 0;
    for (char c : text) {
        if (c == '\r' || c == '\n' || c == ' ' || c == '\t')
            continue;
        // strchr() also finds the terminating zero, so a zero character must be ruled out first.
        const char* p = c ? std::strchr(kAlphabet, c) : nullptr;
        if (!p)
            break; // "=" or anything else ends the data
        acc = (acc << 6) | static_cast<uint32_t>(p - kAlphabet);
        bits += 6;
        // A byte is taken as soon as 8 bits are waiting. For "SA==", 18 and 0 make 12 bits with
        // the value 1152; shifted right by 4 that is 72, "H", and the 4 bits left are dropped.
        // Older bits pushed out at the top of acc have already been used.
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((acc >> bits) & 0xFF);
        }
    }
    return out;
}

std::string utf8Encode(std::string_view cp1252) { return platform::cp1252ToUtf8(cp1252); }
std::string utf8Decode(std::string_view utf8) { return platform::utf8ToCp1252(utf8); }

std::string errorMESSAGE(int64_t number) {
    // The range test comes before the cast, so a large 64-bit number is not cut down to some other
    // error's number; -1 gives "[-1] Unknown error".
    const std::string text =
        number >= 0 && number < 4096 ? std::strerror(static_cast<int>(number)) : "Unknown error";
    return "[" + std::to_string(number) + "] " + text;
}

int convertFILE(Services& services, std::string_view input, std::string_view output) {
    auto text = services.files().readAll(input);
    if (!text)
        return 0;
    // A view into text, which must stay alive and unchanged until the write.
    std::string_view body = *text;
    if (body.substr(0, 3) == "\xEF\xBB\xBF")
        body.remove_prefix(3);
    // Checked before the output is touched, so invalid input leaves an existing output file as it
    // was.
    if (!platform::isValidUtf8(body))
        return 0;
    return services.files().writeAll(output, platform::utf8ToCp1252(body)) ? 1 : 0;
}

} // namespace vorn::shell
