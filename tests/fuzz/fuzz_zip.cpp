// Zip entry names and extraction over arbitrary archives: a name the check accepts stays inside
// the folder, and extraction writes nothing outside its folder, whatever the archive holds.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fuzz_pdf_common.h"
#include "platform/net/zip_archive.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vorn;
    // The input as an entry name: an accepted name never climbs out or starts at a root.
    const std::string name(reinterpret_cast<const char*>(data), size);
    if (platform::net::isSafeEntryName(name)) {
        const fs::path p = fs::path("base") / name;
        for (const auto& part : fs::path(name))
            if (part == "..")
                std::abort();
        if (!name.empty() && (name[0] == '/' || name[0] == '\\'))
            std::abort();
        (void)p;
    }

    // The input as an archive, extracted into a folder of its own inside a fence folder.
    static const fs::path fence = pdf::fuzz::TempPath("zip");
    static const fs::path archive = fence / "in.zip";
    static const fs::path target = fence / "out" / "inner";
    std::error_code ec;
    fs::remove_all(fence, ec);
    fs::create_directories(fence);
    pdf::fuzz::WriteInput(archive.string(), data, size);
    {
        platform::net::ZipArchive zip;
        if (zip.open(archive)) {
            zip.entryNames();
            zip.extractTo(target);
        }
    }
    // Nothing may appear beside the target folder.
    for (const auto& e : fs::recursive_directory_iterator(fence, ec)) {
        const fs::path rel = e.path().lexically_relative(fence);
        const std::string first = rel.begin()->string();
        if (first == "in.zip")
            continue;
        if (first != "out")
            std::abort();
        auto it = rel.begin();
        if (++it != rel.end() && it->string() != "inner")
            std::abort();
    }
    fs::remove_all(fence, ec);
    return 0;
}
