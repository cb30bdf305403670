/*
 * Deletes leftover scratch files in two ways. The cleaners of the temporary folder go by extension
 * alone, while removeCutShortWrites lets the file layer find unfinished replacing writes, spares
 * single paths through a callback, logs each removal and, on request, descends into the
 * subfolders.
 */
#include "shell/temp_files.h"

#include "platform/vb_text.h"
#include "shell/services.h"

#include <algorithm>
#include <filesystem>

namespace vorn::shell {

namespace {

void clean(Services& svc, const char* placeholder) {
    // Names are appended to this path without a separator, so it has to end in one.
    const std::string folder = svc.tempPERC();
    platform::FileLayer& files = svc.files();
    files.writeAll(folder + placeholder, "file temporaneo di Vorn SERVER\r\n");
    for (const platform::FileInfo& f : files.list(folder, "*.temp"))
        files.removeFile(folder + f.name);
}

} // namespace

void delTEMPFILES(Services& services) { clean(services, "VornServer_TEMP.temp"); }
void killTempFILES(Services& services) { clean(services, "VornServerZIRA.temp"); }

size_t removeCutShortWrites(Services& services, std::string_view folder,
                            const CutShortWrites& which) {
    platform::FileLayer& files = services.files();
    if (folder.empty() || !files.isFolder(folder))
        return 0;
    // The kept paths are compared as the file layer resolves them.
    std::vector<std::filesystem::path> kept;
    for (const std::string& k : which.keep)
        if (const auto n = files.native(k))
            kept.push_back(*n);
    // True spares the file. With earlierForms false, "lettera.txt.backup" is spared at once, while
    // a name ending in ".PART" still goes on to the kept list.
    const auto isKept = [&](const std::string& path) {
        // Every form of this version ends in ".part"; the earlier one never does.
        if (!which.earlierForms && !vb::LCase(path).ends_with(".part"))
            return true;
        const auto n = files.native(path);
        return n && std::find(kept.begin(), kept.end(), *n) != kept.end();
    };
    std::string prefix(folder);
    if (prefix.back() != '\\' && prefix.back() != '/')
        prefix += '\\';
    const std::vector<std::string> gone =
        files.removeUnfinishedReplacements(prefix, which.pattern, which.markedOnly, isKept);
    for (const std::string& path : gone)
        services.logWRITE("    ", "scrittura interrotta: file temporaneo rimosso ", path);
    // The count covers the whole tree: 2 removed here and 1 in a subfolder give 3. The same
    // options go down, so keep applies there too.
    size_t removed = gone.size();
    if (which.below)
        for (const platform::FileInfo& d :
             files.list(prefix, "*", platform::FileLayer::Kind::Folders))
            removed += removeCutShortWrites(services, prefix + d.name, which);
    return removed;
}

} // namespace vorn::shell
