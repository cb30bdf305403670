// Protection and PDF/A of vbPDF: SetProtection computes the standard security handler's
// /O, /U, /P and file key (40-bit RC4 revision 2, or 128-bit RC4 revision 3) from the two
// passwords, the permission bits and the file identifier; SetPDFa switches PDF/A-1b output on.
#include <string>

#include "pdf/detail/document.h"
#include "pdf/lexical.h"
#include "pdf/security.h"

namespace vorn::pdf {

namespace {

// The 32-byte filler of the standard security handler.
const std::string& PasswordFiller() {
    static const std::string filler(
        "\x28\xBF\x4E\x5E\x4E\x75\x8A\x41\x64\x00\x4E\x56\xFF\xFA\x01\x08"
        "\x2E\x2E\x00\xB6\xD0\x68\x3E\x80\x2F\x0C\xA9\xFE\x64\x53\x69\x7A",
        32);
    return filler;
}

// The password followed by the filler, cut to 32 bytes.
std::string Pad(const std::string& password) { return (password + PasswordFiller()).substr(0, 32); }

std::string XorKey(const std::string& key, int i) {
    std::string k = key;
    for (char& c : k)
        c = static_cast<char>(static_cast<unsigned char>(c) ^ i);
    return k;
}

// RC4 with the key, then 19 more times with the key's bytes XOR-ed with 1 .. 19.
std::string Rc4Twenty(Rc4& rc4, const std::string& key, std::string data) {
    rc4.Apply(key, data);
    for (int i = 1; i <= 19; ++i)
        rc4.Apply(XorKey(key, i), data);
    return data;
}

// MD5, then 50 more rounds over the 16-byte result.
std::string Md5Fifty(const std::string& input) {
    std::string d = ComputeMd5(input);
    for (int i = 0; i < 50; ++i)
        d = ComputeMd5(d);
    return d;
}

std::string LittleEndian32(std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    std::string b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[static_cast<std::size_t>(i)] = static_cast<char>((u >> (8 * i)) & 0xFF);
    return b;
}

// Bits of Mode that the standard reserves (1, 2) or fixes to 1 (64, 128): they have no
// permission of their own and would put /P outside its layout.
constexpr std::int32_t kReservedModeBits = 1 | 2 | 64 | 128;

} // namespace

void vbPDF::SetProtection(std::int32_t Mode, const std::string& OwnerPwd,
                          const std::string& UserPwd) {
    Document& impl = *document_;
    const char* method = "SetProtection";
    // Strings and streams already in the file would stay plain, and a reader would decrypt
    // them into garbage: protection is switched on before the first object only.
    if (impl.writer().AnyObjectWritten()) {
        impl.errors().Record(method, "", err::kInvalidCall, ErrorText(err::kInvalidCall));
        throw RuntimeError(err::kInvalidCall);
    }
    if (Mode & kReservedModeBits) {
        impl.errors().Record(method, "", err::kInvalidCall, ErrorText(err::kInvalidCall));
        Mode &= ~kReservedModeBits;
    }
    // An empty owner password takes the user password.
    const std::string owner = lexical::TrimBlanks(OwnerPwd).empty() ? UserPwd : OwnerPwd;
    SecurityState& s = impl.writer().security().state();
    s.on = true;
    const std::string& id = impl.props().fileIdSource();
    const std::string padUser = Pad(UserPwd);
    const std::string padOwner = Pad(owner);
    Rc4 rc4;
    if (Mode & 4096) {
        // Revision 3, 128-bit keys.
        s.keyLength = 16;
        impl.writer().RequireVersion(1);
        // The permission bits plus 0xF0C0, widened with the sign of the 16-bit value.
        s.permissions = static_cast<std::int16_t>((Mode & 4095) - 3904);
        const std::string ownerKey = Md5Fifty(padOwner);
        s.ownerValue = Rc4Twenty(rc4, ownerKey, padUser);
        s.fileKey = Md5Fifty(padUser + s.ownerValue + LittleEndian32(s.permissions) + id);
        s.userValue =
            Rc4Twenty(rc4, s.fileKey, ComputeMd5(PasswordFiller() + id)) + std::string(16, ' ');
    } else {
        // Revision 2, 40-bit keys: the low byte (Mode - 64) AND 255, the others 255.
        s.keyLength = 10;
        s.permissions = static_cast<std::int32_t>(0xFFFFFF00u |
                                                  (static_cast<std::uint32_t>(Mode - 64) & 0xFFu));
        s.ownerValue = rc4.Encrypt(ComputeMd5(padOwner).substr(0, 5), padUser);
        s.fileKey =
            ComputeMd5(padUser + s.ownerValue + LittleEndian32(s.permissions) + id).substr(0, 5);
        s.userValue = rc4.Encrypt(s.fileKey, PasswordFiller());
    }
    // From now on every string and stream is encrypted with its object's key.
    impl.writer().security().InstallCipher();
}

void vbPDF::SetPDFa(std::int32_t value) {
    Document& impl = *document_;
    // Any value other than False switches it on, the LZW filter included: PDF/A-1 allows
    // no LZW at all.
    impl.writer().SetPdfa(value != 0);
    if (impl.writer().pdfa())
        impl.writer().RequireVersion(1);
}

} // namespace vorn::pdf
