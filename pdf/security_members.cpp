// The standard security handler's members of vbPDF: per-object keys, RC4 and MD5, and the
// cipher that the object writer calls for every string and stream while protection is on.
#include "pdf/detail/engine.h"
#include "pdf/security.h"

namespace vorn::pdf {

std::string Engine::ComputeObjectKey(std::int32_t& number) const {
    if (number == 0)
        number = st_.objects.current;
    return pdf::ComputeObjectKey(st_.security.fileKey, number, st_.security.keyLength);
}

std::string Engine::EncryptRc4(const std::string& key, const std::string& data, std::int32_t last) {
    Rc4 rc4;
    return rc4.Encrypt(key, data, last < 0 ? 0 : static_cast<std::size_t>(last));
}

std::string Engine::ComputeMd5(const std::string& bytes) { return pdf::ComputeMd5(bytes); }

void Engine::InstallSecurityHandler() { InstallStandardCipher(st_.security); }

} // namespace vorn::pdf
