// The INI profile reader and writer over arbitrary file texts: every read answers without
// failing, and a key written into any text reads back as written.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/profile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace profile = vorn::platform::profile;
    if (size < 1)
        return 0;
    static const char* const kNames[] = {"Impostazioni", "SFTP", "",       "a",
                                         "[x]",          "k=v",  " Zona ", "impostazioni"};
    const std::uint8_t pick = data[0];
    const std::string section = kNames[pick % 8];
    const std::string key = kNames[(pick >> 3) % 8];
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

    profile::findValue(text, section, key);
    profile::readString(text, section, key, 1 + (pick >> 2));
    for (const std::string& name : profile::sectionNames(text))
        profile::readSection(text, name);
    profile::readSection(text, section);

    // A plain key written into any text reads back as written, in any letter case.
    const std::string written = profile::writeString(text, "FuzzSezione", "Chiave", "valore 1");
    const auto back = profile::findValue(written, "FUZZSEZIONE", "chiave");
    if (!back || *back != "valore 1")
        std::abort();
    return 0;
}
