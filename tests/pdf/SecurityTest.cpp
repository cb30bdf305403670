/*
 * Checks PDF encryption from the bottom up. ComputeMd5 and Rc4 are compared with fixed digests and
 * cipher texts, then ComputeObjectKey with an MD5 built by hand, and last the cipher that
 * InstallStandardCipher puts into a SecurityState with RC4 under that object key. The later tests
 * compute their expected values with the functions tested earlier, so when several fail, start
 * with the MD5 and RC4 vectors.
 */
#include "pdf/security.h"

#include <gtest/gtest.h>

#include "pdf/detail/security_handler.h"
#include "pdf/errors.h"
#include "pdf/vbpdf.h"

namespace vorn::pdf {
namespace {

// The unsigned loop variable keeps bytes from 0x80 up from giving a negative index: 0xbb yields 11
// twice, hence "bb".
std::string Hex(const std::string& b) {
    static const char* d = "0123456789abcdef";
    std::string h;
    for (unsigned char c : b) {
        h.push_back(d[c >> 4]);
        h.push_back(d[c & 15]);
    }
    return h;
}

// Reads two digits per byte; an odd last digit is dropped, so "010" gives the single byte 01.
std::string Unhex(const std::string& h) {
    std::string b;
    for (std::size_t i = 0; i + 1 < h.size(); i += 2)
        b.push_back(static_cast<char>(std::stoi(h.substr(i, 2), nullptr, 16)));
    return b;
}

// The test suite of RFC 1321, plus inputs around the 55/56/64-byte padding edges.
TEST(Security, Md5Vectors) {
    const std::pair<std::string, const char*> cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"1234567890123456789012345678901234567890123456789012345678901234567890123456789"
         "0",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& [in, want] : cases) {
        EXPECT_EQ(Hex(ComputeMd5(in)), want) << '"' << in << '"';
    }
}

TEST(Security, Md5PaddingEdgesAgreeWithMd5sum) {
    // MD5 appends one marker byte and an 8-byte length: 55 + 1 + 8 fills a 64-byte block exactly,
    // while 56 needs a second block. 119 and 120 meet the same edge one block later.
    for (std::size_t n : {55u, 56u, 57u, 63u, 64u, 65u, 119u, 120u, 1000u}) {
        std::string in(n, 'q');
        // Letters only, so the text can stand between single quotes in the shell command.
        for (std::size_t i = 0; i < n; ++i)
            in[i] = static_cast<char>('a' + i % 26);
        // printf '%s' adds no newline, which would change the digest.
        FILE* p = popen(("printf '%s' '" + in + "' | md5sum").c_str(), "r");
        ASSERT_NE(p, nullptr);
        char buf[64] = {};
        ASSERT_EQ(std::fread(buf, 1, 32, p), 32u);
        pclose(p);
        EXPECT_EQ(Hex(ComputeMd5(in)), std::string(buf, 32)) << n;
    }
}

// Published RC4 vectors: the classic "Key"/"Plaintext", "Wiki"/"pedia", "Secret"/"Attack at
// dawn", and the first bytes of the RFC 6229 key streams for 40- and 128-bit keys.
TEST(Security, Rc4Vectors) {
    Rc4 rc4;
    EXPECT_EQ(Hex(rc4.Encrypt("Key", "Plaintext")), "bbf316e8d940af0ad3");
    EXPECT_EQ(Hex(rc4.Encrypt("Wiki", "pedia")), "1021bf0420");
    EXPECT_EQ(Hex(rc4.Encrypt("Secret", "Attack at dawn")), "4543cb48deea40ac797757fb1333");
    // RC4 XORs the data with its key stream, so encrypting zeros shows the key stream itself.
    const std::string zeros(16, '\0');
    EXPECT_EQ(Hex(rc4.Encrypt(Unhex("0102030405"), zeros)), "b2396305f03dc027ccc3524a0a1118a8");
    EXPECT_EQ(Hex(rc4.Encrypt(Unhex("0102030405060708090a0b0c0d0e0f10"), zeros)),
              "9ac7cc9a609d1ef7b2932899cde41b97");
    // Each call starts the key stream anew, also with the cached schedule.
    EXPECT_EQ(Hex(rc4.Encrypt(Unhex("0102030405060708090a0b0c0d0e0f10"), zeros)),
              "9ac7cc9a609d1ef7b2932899cde41b97");
    // A last index limits the bytes encrypted.
    std::string part = "Plaintext";
    // The index is zero-based and inclusive: 2 changes three bytes in place.
    rc4.Apply("Key", part, 2);
    EXPECT_EQ(Hex(part.substr(0, 3)), "bbf316");
    EXPECT_EQ(part.substr(3), "intext");
}

TEST(Security, ObjectKeys) {
    const std::string fileKey40 = Unhex("0102030405");
    const std::string fileKey128 = Unhex("00112233445566778899aabbccddeeff");
    // Object 12: file key, 0C 00 00, then two zero bytes for generation 0.
    EXPECT_EQ(ComputeObjectKey(fileKey40, 12, 10),
              ComputeMd5(fileKey40 + std::string("\x0C\x00\x00\x00\x00", 5)).substr(0, 10));
    EXPECT_EQ(ComputeObjectKey(fileKey40, 12, 10).size(), 10u);
    // The object number goes in low byte first, and a 16-byte key is the whole digest, uncut.
    EXPECT_EQ(ComputeObjectKey(fileKey128, 0x123456, 16),
              ComputeMd5(fileKey128 + std::string("\x56\x34\x12\x00\x00", 5)));
}

TEST(Security, CipherUsesEachObjectsKey) {
    SecurityState s;
    s.on = true;
    s.fileKey = Unhex("0102030405");
    // 5 file key bytes plus 5 for object and generation number.
    s.keyLength = 10;
    InstallStandardCipher(s);
    std::string a = "first string", b = "first string", c = "first string";
    s.cipher(a, 12);
    s.cipher(b, 12);
    s.cipher(c, 13);
    Rc4 rc4;
    EXPECT_EQ(a, rc4.Encrypt(ComputeObjectKey(s.fileKey, 12, 10), "first string"));
    EXPECT_EQ(a, b); // same key, key stream started anew
    EXPECT_NE(a, c);
    std::string empty;
    s.cipher(empty, 12);
    EXPECT_TRUE(empty.empty());
}

} // namespace
} // namespace vorn::pdf
