// The encryption utility against an independent computation: Python's hashlib and hmac for the
// key material and the MAC, the openssl command for AES-ECB of the counter blocks.
#include "shell/utility_extra.h"
#include "support/tools.h"

#include "shell_fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>

using vorn::shell::CryptAES;
using vorn::shell::CryptError;
using vorn::test::ShellFixture;
using vorn::test::TestFolder;

namespace {

// A command's standard output without its closing line ends.
std::string capture(const std::string& command) {
    // Only the line ends at the very end are cut; those inside stay, because oracle() splits its
    // lines on them.
    std::string out = vorn::test::runShell(command);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

std::string hex(const std::string& bytes) { return vorn::shell::hexCONVERT(bytes, "H"); }

// The password and salt are placed between single quotes on a shell command line, so they must not
// contain an apostrophe. keyBytes has to be the real size in bytes, since the script knows no
// default.
struct OracleCase {
    std::string plainUtf8, password, salt;
    int keyBytes;
};

// For each case the Base64 of the encrypted text and the hex of its MAC, computed outside the
// program (one Python run for all cases).
std::vector<std::string> oracle(const TestFolder& dir, const std::vector<OracleCase>& cases) {
    // PBKDF2 yields 2k+2 bytes: k for AES, k for the MAC, and two more that the script leaves
    // aside. The counter block is a little-endian 8-byte number starting at 1, followed by eight
    // zero bytes. For 33 bytes of text, n is 4, so counters 1 to 3 give 48 bytes of key stream and
    // zip cuts them to 33. The MAC covers the encrypted bytes, not the plain text.
    TestFolder::write(dir / "oracle.py", R"(
import base64, hashlib, hmac, subprocess, sys
args = sys.argv[1:]
for i in range(0, len(args), 4):
    plain = open(args[i], 'rb').read()
    pwd, salt, k = args[i + 1].encode(), args[i + 2].encode(), int(args[i + 3])
    km = hashlib.pbkdf2_hmac('sha1', pwd, salt, 1000, 2 * k + 2)
    aes, mac = km[:k], km[k:2 * k]
    n = len(plain) // 16 + 2
    blocks = b''.join((c).to_bytes(8, 'little') + bytes(8) for c in range(1, n))
    stream = subprocess.run(['openssl', 'enc', '-aes-%d-ecb' % (k * 8), '-nopad', '-K', aes.hex()],
                            input=blocks, capture_output=True, check=True).stdout
    data = bytes(a ^ b for a, b in zip(plain, stream))
    print(base64.b64encode(data).decode(), hmac.new(mac, data, 'sha1').hexdigest().upper())
)");
    std::string command = "python3 '" + (dir / "oracle.py").string() + "'";
    // The texts travel in files, which spares them shell quoting and keeps their bytes exact. Each
    // case adds four arguments, matching the step of 4 in the script.
    for (size_t i = 0; i < cases.size(); ++i) {
        const auto plain = dir / ("plain" + std::to_string(i));
        TestFolder::write(plain, cases[i].plainUtf8);
        command += " '" + plain.string() + "' '" + cases[i].password + "' '" + cases[i].salt +
                   "' " + std::to_string(cases[i].keyBytes);
    }
    std::vector<std::string> lines;
    const std::string out = capture(command);
    size_t at = 0;
    // The bound is inclusive, so empty output still gives one empty line. For "a\nb" the starts
    // are 0 and 2, and the next one, 4, is past the size 3 and ends the loop.
    while (at <= out.size()) {
        size_t end = out.find('\n', at);
        if (end == std::string::npos)
            end = out.size();
        lines.push_back(out.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

} // namespace

TEST(UtilityExtra, EncryptionAgreesWithAnIndependentComputation) {
    TestFolder dir;
    CryptAES crypt("Vorn.ZIRA.salt16");
    struct Case {
        std::string plain; // Windows-1252
        std::string plainUtf8;
        std::string salt; // "" = the default
        int keyBytes;
    };
    // The lengths cover no data, less than one AES block, several blocks, and two blocks plus one
    // byte. The accented row shows that the Windows-1252 text is turned into UTF-8 before
    // encryption, because the script is given the UTF-8 bytes. The last two rows use 16 and 24
    // byte keys with salts of their own.
    const std::vector<Case> cases = {
        {"", "", "", 0},
        {"breve", "breve", "", 0},
        {"Città di Pèrgola, 40 caratteri o più: §¦",
         "Citt\xC3\xA0 di P\xC3\xA8rgola, 40 caratteri "
         "o pi\xC3\xB9: \xC2\xA7\xC2\xA6",
         "", 0},
        {std::string(33, 'x'), std::string(33, 'x'), "altro sale", 16},
        {"ventiquattro", "ventiquattro", "s", 24},
    };
    std::vector<OracleCase> outside;
    // The defaults are resolved here for the script: an empty salt becomes the one given to the
    // constructor and 0 becomes 32 bytes, the values encryptText has to choose by itself.
    for (const Case& c : cases)
        outside.push_back({c.plainUtf8, "parola", c.salt.empty() ? "Vorn.ZIRA.salt16" : c.salt,
                           c.keyBytes ? c.keyBytes : 32});
    const std::vector<std::string> expected = oracle(dir, outside);
    // This must stop the test, since the loop indexes expected by case; a script that fails prints
    // too few lines.
    ASSERT_EQ(expected.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        std::string mac;
        const std::string enc = crypt.encryptText(c.plain, "parola", c.salt, c.keyBytes, &mac);
        EXPECT_EQ(enc + " " + hex(mac), expected[i]) << c.plain;
        std::string mac2;
        // Decryption reports a MAC through its last argument as well, and it must equal the one
        // from encryption for the same text, password, salt and key size.
        EXPECT_EQ(crypt.decryptText(enc, "parola", c.salt, c.keyBytes, &mac2), c.plain);
        EXPECT_EQ(mac2, mac);
    }
    // Another password or salt gives another text.
    EXPECT_NE(crypt.encryptText("testo", "parola"), crypt.encryptText("testo", "Parola"));
    EXPECT_NE(crypt.encryptText("testo", "parola"), crypt.encryptText("testo", "parola", "x"));
    // With the key size left out the lengths are 32, 32 and 2, the same 66 bytes the script
    // derives for k = 32.
    const auto keys = crypt.deriveKeys("parola", "Vorn.ZIRA.salt16");
    EXPECT_EQ(keys.aesKey.size(), 32u);
    EXPECT_EQ(keys.hmacKey.size(), 32u);
    EXPECT_EQ(keys.check.size(), 2u);
    // AES keys have 16, 24 or 32 bytes, so 20 must be refused with a CryptError. The failure line
    // is reached only if nothing is thrown.
    try {
        crypt.encryptText("x", "p", "", 20);
        ADD_FAILURE() << "a 20-byte key was taken";
    } catch (const CryptError& e) {
        EXPECT_STREQ(e.what(), "Unsupported encryption");
    }
}

TEST(UtilityExtra, TheDefaultSaltIsASetting) {
    ShellFixture fx;
    fx.services->ini().setFileINI(fx.services->peRC() + "VornSERVER_ZIRA.ini");
    // At this point the test has written no cryptSALT, so the built-in value is expected. The file
    // is then rewritten twice under the same path, and each call must see the new content: five
    // characters are refused in favour of the default, sixteen are taken.
    EXPECT_EQ(vorn::shell::cryptSALT(*fx.services), vorn::shell::kCryptSaltDefault);
    EXPECT_EQ(std::string(vorn::shell::kCryptSaltDefault).size(), 16u);
    TestFolder::write(fx.dir / "VornSERVER_ZIRA.ini", "[Impostazioni]\r\ncryptSALT=short\r\n");
    EXPECT_EQ(vorn::shell::cryptSALT(*fx.services), vorn::shell::kCryptSaltDefault);
    TestFolder::write(fx.dir / "VornSERVER_ZIRA.ini",
                      "[Impostazioni]\r\ncryptSALT=0123456789abcdef\r\n");
    EXPECT_EQ(vorn::shell::cryptSALT(*fx.services), "0123456789abcdef");
}

TEST(UtilityExtra, HexBase64AndTexts) {
    using vorn::shell::hexCONVERT;
    struct Hex {
        std::string text, mode, out;
    };
    // The mode letter works in either case and an unknown mode gives an empty text. When reading
    // hex, characters that are not digits are skipped, so "41zz42" gives "AB", and a single digit
    // left at the end is dropped, so "414" gives "A".
    for (const Hex& c : std::vector<Hex>{{"AB", "H", "4142"},
                                         {"\n\x01\xFF", "h", "0A01FF"},
                                         {"4142", "T", "AB"},
                                         {"0a01ff", "t", "\n\x01\xFF"},
                                         {"41zz42", "T", "AB"},
                                         {"414", "T", "A"},
                                         {"AB", "X", ""}})
        EXPECT_EQ(hexCONVERT(c.text, c.mode), c.out) << c.text << " " << c.mode;
    // Every byte comes back, those below 0x10 included.
    std::string all;
    // The first byte is zero, so the functions must go by the string's length and not stop at a
    // terminator.
    for (int i = 0; i < 256; ++i)
        all += static_cast<char>(i);
    EXPECT_EQ(hexCONVERT(hexCONVERT(all, "H"), "T"), all);

    using vorn::shell::base64Decode;
    using vorn::shell::base64Encode;
    // One leftover byte ends in "==", two in "=", and a full group of three has no padding; the
    // rows pass through each remainder twice.
    for (const auto& [plain, b64] :
         std::vector<std::pair<std::string, std::string>>{{"", ""},
                                                          {"f", "Zg=="},
                                                          {"fo", "Zm8="},
                                                          {"foo", "Zm9v"},
                                                          {"foob", "Zm9vYg=="},
                                                          {"fooba", "Zm9vYmE="},
                                                          {"foobar", "Zm9vYmFy"}}) {
        EXPECT_EQ(base64Encode(plain), b64);
        EXPECT_EQ(base64Decode(b64), plain);
    }
    // Line breaks inside Base64 text are skipped, so wrapped input decodes too.
    EXPECT_EQ(base64Decode("Zm9v\r\nYmFy"), "foobar");
    // A zero byte cannot stand in a command argument, so printf builds the bytes from escapes. The
    // option -w0 keeps base64 from wrapping its output, which would differ from the single line of
    // base64Encode.
    EXPECT_EQ(base64Encode(all), capture("printf '" + [&] {
                  std::string esc;
                  for (int i = 0; i < 256; ++i) {
                      char b[8];
                      // Always three octal digits, so byte 65 becomes \101 and a digit that
                      // follows cannot be read as part of the escape.
                      std::snprintf(b, sizeof b, "\\%03o", i);
                      esc += b;
                  }
                  return esc;
              }() + "' | base64 -w0"));
    // Byte 0x80 is the euro sign in Windows-1252 and takes three bytes in UTF-8, while 0xE8 takes
    // two. A plain Latin-1 conversion would get the first one wrong.
    EXPECT_EQ(vorn::shell::utf8Encode("\xE8\x80"), "\xC3\xA8\xE2\x82\xAC");
    EXPECT_EQ(vorn::shell::utf8Decode("\xC3\xA8\xE2\x82\xAC"), "\xE8\x80");
    EXPECT_EQ(vorn::shell::errorMESSAGE(2), "[2] No such file or directory");
}

TEST(UtilityExtra, FileConversionToTheCodePage) {
    ShellFixture fx;
    auto& svc = *fx.services;
    // The leading EF BB BF is the UTF-8 byte order mark and must not reach the output; the CR LF
    // stays as it is.
    TestFolder::write(fx.dir / "in.txt", "\xEF\xBB\xBFpi\xC3\xB9 \xE2\x82\xAC\r\n");
    EXPECT_EQ(
        vorn::shell::convertFILE(svc, (fx.dir / "in.txt").string(), (fx.dir / "out.txt").string()),
        1);
    EXPECT_EQ(TestFolder::read(fx.dir / "out.txt"), "pi\xF9 \x80\r\n");
    // A lone F9 is not valid UTF-8, so the conversion reports 0, the same answer as for a source
    // file that does not exist.
    TestFolder::write(fx.dir / "bad.txt", "pi\xF9");
    EXPECT_EQ(vorn::shell::convertFILE(svc, (fx.dir / "bad.txt").string(),
                                       (fx.dir / "out2.txt").string()),
              0);
    EXPECT_EQ(vorn::shell::convertFILE(svc, (fx.dir / "none.txt").string(),
                                       (fx.dir / "out3.txt").string()),
              0);
}
