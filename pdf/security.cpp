/*
 * Computes MD5 digests and RC4 key streams and builds from them the cipher that encrypts strings
 * and streams under a key of their object. InstallStandardCipher copies the file key and key
 * length into a closure, so both must be set before it runs. At a call the closure gets the
 * object's key from ComputeObjectKey, which hashes with ComputeMd5, and passes it to Rc4::Apply,
 * which changes the bytes in place. Two caches save work between calls: the closure keeps the last
 * object's key, and Rc4 keeps the permutation built from its last key.
 */
#include "pdf/security.h"

#include <cstring>
#include <memory>

#include "pdf/detail/document.h"
#include "pdf/errors.h"

namespace vorn::pdf {
namespace {

// One additive constant per step, picked by the step number in TransformMd5Block; the order is
// part of the algorithm.
constexpr std::uint32_t kT[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};
// Rotation counts, one row per round. They lie between 4 and 23, which keeps both shifts in Rotl
// within 1 to 31.
constexpr int kS[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                        5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                        4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                        6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

// Needs s from 1 to 31: with 0 the right shift would be by 32, which is undefined for a 32-bit
// value.
std::uint32_t Rotl(std::uint32_t x, int s) { return (x << s) | (x >> (32 - s)); }

// One step of a round: a = b + ((a + f(b, c, d) + x + t) <<< s).
std::uint32_t ApplyMd5Step(std::uint32_t f, std::uint32_t a, std::uint32_t b, std::uint32_t x,
                           int s, std::uint32_t t) {
    return b + Rotl(a + f + x + t, s);
}

// Folds exactly 64 bytes into the running state; the caller must supply whole blocks, padded if
// need be.
void TransformMd5Block(std::uint32_t state[4], const std::uint8_t* block) {
    std::uint32_t x[16];
    // Words are built byte by byte, low byte first, so the result depends on neither the host's
    // byte order nor alignment: 01 02 03 04 gives 0x04030201.
    for (int i = 0; i < 16; ++i)
        x[i] = static_cast<std::uint32_t>(block[i * 4]) |
               (static_cast<std::uint32_t>(block[i * 4 + 1]) << 8) |
               (static_cast<std::uint32_t>(block[i * 4 + 2]) << 16) |
               (static_cast<std::uint32_t>(block[i * 4 + 3]) << 24);
    std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (int i = 0; i < 64; ++i) {
        std::uint32_t f;
        int g;
        // Each round of 16 steps has its own mixing function and visits all 16 words in its own
        // order: step 16 reads word 1, step 32 word 5, step 48 word 0.
        if (i < 16) {
            f = (b & c) | (~b & d);
            g = i;
        } else if (i < 32) {
            f = (b & d) | (c & ~d);
            g = (5 * i + 1) % 16;
        } else if (i < 48) {
            f = b ^ c ^ d;
            g = (3 * i + 5) % 16;
        } else {
            f = c ^ (b | ~d);
            g = (7 * i) % 16;
        }
        // The new value must be computed before the four variables shift along, because it uses
        // the old a and b.
        const std::uint32_t na = ApplyMd5Step(f, a, b, x[g], kS[i], kT[i]);
        a = d;
        d = c;
        c = b;
        b = na;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

} // namespace

std::array<std::uint8_t, 16> ComputeMd5(const std::uint8_t* data, std::size_t size) {
    // At this limit the message is 2147483632 bits long, still below 2^31.
    if (size > 268435454u)
        throw RuntimeError(err::kOverflow, "Overflow");
    std::uint32_t state[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
    std::size_t i = 0;
    for (; i + 64 <= size; i += 64)
        TransformMd5Block(state, data + i);
    std::uint8_t tail[128] = {};
    const std::size_t rest = size - i;
    // With nothing left over, memcpy is skipped, so an empty input may come with a null pointer.
    if (rest)
        std::memcpy(tail, data + i, rest);
    tail[rest] = 0x80;
    // The 0x80 mark and the 8 length bytes must fit after the rest: 55 + 1 + 8 fills one block,
    // while 56 needs a second.
    const std::size_t tailLen = rest < 56 ? 64 : 128;
    const std::uint64_t bits = static_cast<std::uint64_t>(size) * 8;
    // The bit count goes low byte first into the last 8 bytes: 3 input bytes give 24, so 0x18
    // lands in tail[56].
    for (int k = 0; k < 8; ++k)
        tail[tailLen - 8 + static_cast<std::size_t>(k)] =
            static_cast<std::uint8_t>(bits >> (8 * k));
    TransformMd5Block(state, tail);
    if (tailLen == 128)
        TransformMd5Block(state, tail + 64);
    std::array<std::uint8_t, 16> out{};
    for (int k = 0; k < 4; ++k)
        for (int j = 0; j < 4; ++j)
            out[static_cast<std::size_t>(k * 4 + j)] =
                static_cast<std::uint8_t>(state[k] >> (8 * j));
    return out;
}

// Returns the 16 raw digest bytes, not hexadecimal text, so the string may contain zero bytes.
std::string ComputeMd5(std::string_view bytes) {
    const auto d = ComputeMd5(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    return std::string(reinterpret_cast<const char*>(d.data()), d.size());
}

void Rc4::Apply(std::string_view key, std::string& data, std::size_t last) {
    // An empty key leaves the data as it is; the schedule below would otherwise divide by a key
    // size of 0.
    if (key.empty())
        return;
    if (!built_ || key != key_) {
        for (int i = 0; i < 256; ++i)
            perm_[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
        // An 8-bit index wraps at 256 by itself, so it always stays inside the permutation.
        std::uint8_t j = 0;
        for (int i = 0; i < 256; ++i) {
            j = static_cast<std::uint8_t>(
                j + perm_[static_cast<std::size_t>(i)] +
                static_cast<std::uint8_t>(key[static_cast<std::size_t>(i) % key.size()]));
            std::swap(perm_[static_cast<std::size_t>(i)], perm_[j]);
        }
        key_.assign(key);
        built_ = true;
    }
    std::array<std::uint8_t, 256> s = perm_; // the kept permutation is never advanced
    // With last = 4 the first 5 bytes are processed, or fewer when the data is shorter.
    const std::size_t n = last == 0 ? data.size() : std::min(data.size(), last + 1);
    std::uint8_t i = 0, j = 0;
    for (std::size_t k = 0; k < n; ++k) {
        i = static_cast<std::uint8_t>(i + 1);
        j = static_cast<std::uint8_t>(j + s[i]);
        std::swap(s[i], s[j]);
        // XOR with the key stream is its own inverse, so the same call encrypts and decrypts.
        data[k] = static_cast<char>(static_cast<std::uint8_t>(data[k]) ^
                                    s[static_cast<std::uint8_t>(s[i] + s[j])]);
    }
}

std::string Rc4::Encrypt(std::string_view key, std::string_view data, std::size_t last) {
    std::string out(data);
    Apply(key, out, last);
    return out;
}

std::string ComputeObjectKey(std::string_view fileKey, std::int32_t objectNumber,
                             std::int32_t keyLength) {
    std::string input(fileKey);
    const std::uint32_t n = static_cast<std::uint32_t>(objectNumber);
    input.push_back(static_cast<char>(n & 0xFF));
    input.push_back(static_cast<char>((n >> 8) & 0xFF));
    input.push_back(static_cast<char>((n >> 16) & 0xFF));
    input.push_back('\0');
    input.push_back('\0');
    const std::string digest = ComputeMd5(input);
    // The sign is tested before the cast, since a negative length would become a huge size. A
    // length of 10 keeps 10 bytes, 20 is held to the digest's 16.
    const std::size_t len =
        keyLength <= 0 ? 0 : std::min<std::size_t>(16, static_cast<std::size_t>(keyLength));
    return digest.substr(0, len);
}

void InstallStandardCipher(SecurityState& security) {
    // The keys are taken now; the closure keeps the key of the last object and its RC4
    // schedule for the next string or stream of the same object.
    struct Cache {
        std::string fileKey;
        std::int32_t keyLength = 0;
        // No object number from 0 up equals -1, so the first call derives a key.
        std::int32_t object = -1;
        std::string key;
        Rc4 rc4;
    };
    // Shared ownership lets copies of the closure use one cache, and keeps it alive as long as one
    // of them exists.
    auto c = std::make_shared<Cache>();
    c->fileKey = security.fileKey;
    c->keyLength = security.keyLength;
    security.cachedObject = 0;
    security.cachedKey.clear();
    security.cipher = [c](std::string& bytes, std::int32_t objectNumber) {
        if (bytes.empty())
            return;
        // Strings of one object reuse its key; a change of number derives a new one, and Rc4 then
        // rebuilds its schedule because the key differs.
        if (c->object != objectNumber) {
            c->key = ComputeObjectKey(c->fileKey, objectNumber, c->keyLength);
            c->object = objectNumber;
        }
        c->rc4.Apply(c->key, bytes);
    };
}

} // namespace vorn::pdf
