#include "jobs/multisend.h"

#include "platform/outside_text.h"
#include "platform/vb_format.h"
#include "platform/vb_text.h"

#include <zip.h>

#include <algorithm>

namespace vorn::jobs {

namespace {

constexpr const char* kErrorTag = "        **ERROR** numMULTI";

std::string withBackslash(std::string s) {
    if (s.empty() || s.back() != '\\')
        s += '\\';
    return s;
}

std::string reduceDoubled(std::string s) {
    for (std::size_t p; (p = s.find("\\\\")) != std::string::npos;)
        s.erase(p, 1);
    return s;
}

bool containsNoCase(const std::string& s, const char* what) {
    return vb::InStr(s, what, vb::Compare::Text) > 0;
}

// An archive entry that stays inside the folder it would be extracted to: relative, no ".."
// component, with "/" or "\" as separators.
bool entryStaysInside(const std::string& entry) {
    if (entry.empty() || entry[0] == '/' || entry[0] == '\\')
        return false;
    if (entry.size() > 1 && entry[1] == ':')
        return false;
    std::size_t start = 0;
    while (start <= entry.size()) {
        std::size_t end = entry.find_first_of("/\\", start);
        std::string part =
            entry.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (part == "..")
            return false;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return true;
}

} // namespace

bool isPlainFileName(const std::string& name) {
    if (name.empty() || name == "." || name == "..")
        return false;
    for (unsigned char c : name)
        if (c < 0x20 || c == '\\' || c == '/' || c == ':')
            return false;
    return true;
}

MultiSend::MultiSend(shell::Services& services, const shell::Settings& settings,
                     std::shared_ptr<std::set<std::string>> missing)
    : services_(services), settings_(settings), files_(services.files()),
      missing_(missing ? std::move(missing) : std::make_shared<std::set<std::string>>()) {}

std::string MultiSend::multiFolder(int k) const {
    return reduceDoubled(pathFTP() + multi().pathMULTI) + multi().pathMASSI.at(k) +
           "\\VornSENDER_MULTI";
}

std::string MultiSend::groupFolder() const {
    std::string drive = vb::Left(pathFTP(), 2);
    std::string rest = "\\gruppo_avendro\\VornSENDER_MULTI";
    if (!drive.empty() && drive.back() == '\\')
        rest.erase(0, 1);
    return drive + rest;
}

int MultiSend::massivaAlertTEST() {
    counts_ = {};
    if (multi().pathMULTI.empty())
        return 0;
    for (int k = 1; k <= 12; ++k)
        if (k < static_cast<int>(multi().pathMASSI.size()) && !multi().pathMASSI[k].empty())
            counts_.folder[k] = numMULTI(multiFolder(k));
    counts_.group = numMULTI(groupFolder());
    return counts_.total();
}

int MultiSend::numMULTI(const std::string& folderIn) {
    // A missing folder is named when it goes missing and when it is back, not at every pass.
    if (!files_.isFolder(folderIn)) {
        if (missing_->insert(folderIn).second)
            services_.logWRITE("        no path", ": ", "|" + folderIn + "|");
        return 0;
    }
    if (missing_->erase(folderIn))
        services_.logWRITE("        path ok", ": ", "|" + folderIn + "|");
    // A customer's folder that is a link would have other folders' files filed and removed.
    if (isLink(folderIn)) {
        logPlanted(folderIn, platform::Refusal::Link);
        return 0;
    }
    std::vector<std::string> names = listFiles(folderIn);
    std::vector<std::string> requests;
    for (const auto& n : names)
        if (platform::matchesPattern(n, "*.txt"))
            requests.push_back(n);
    const std::string folder = withBackslash(folderIn);
    const std::string inbox = vb::Left(folder, 2) + "\\luf\\LODRANO\\IN\\";

    for (const auto& request : requests) {
        // The request's files: its name up to and including the first "." and anything after,
        // compared as text (a "*" or "?" in a name is a character like any other).
        std::string prefix = request.substr(0, request.find('.') + 1);
        std::vector<std::string> members;
        for (const auto& n : listFiles(folder))
            if (vb::startsWithNoCase(n, prefix))
                members.push_back(n);

        std::string sub = folder + vb::Format(services_.clock().now(), "yyyymmddhhmmss");
        // The folder the request is filed in lies in a folder the customer writes to: a link
        // planted at its name would take the copies anywhere.
        if (isLink(sub)) {
            logPlanted(sub, platform::Refusal::Link);
            continue;
        }
        if (!files_.isFolder(sub) && !files_.createFolder(sub)) {
            logError("mkdir " + sub + "|");
            continue; // nothing copied, nothing removed: the request waits for the next pass
        }
        const std::string subFolder = sub + "\\";

        std::vector<std::string> verified;
        for (const auto& name : members) {
            const std::string path = folder + name;
            linkRefused_ = false;
            bool ok = copyVerified(path, subFolder + name);
            if (sourceLink_)
                continue; // said once; the link stays where it is and nothing is read through it
            if (!multiCOPY_CONNECT(path, name))
                ok = false;
            if (containsNoCase(name, "_LD_") && vb::endsWithNoCase(name, ".ZIP"))
                if (!copyVerified(path, inbox + name))
                    ok = false;
            if (ok)
                verified.push_back(name);
            else if (!linkRefused_)
                logError("kept " + path + "|");
        }
        for (const auto& name : verified) {
            const std::string path = folder + name;
            if (files_.isFile(path) && !files_.removeFile(path))
                logError("delete " + path + "|");
        }
    }
    return static_cast<int>(requests.size());
}

bool MultiSend::forwardTarget(const std::string& fullPath, const std::string& name,
                              Target& out) const {
    if (containsNoCase(fullPath, "\\EQEnergia\\")) {
        if (!containsNoCase(name, ".zip"))
            return false;
        std::string kind = multiCOPY_TIPO(fullPath);
        if (kind == "FATT") {
            out = {multi().eqFATT, multi().eqFATTname};
        } else if (kind == "RACC") {
            out = {multi().eqRACC, multi().eqRACCname};
        } else {
            return false;
        }
    } else if (containsNoCase(fullPath, "\\Bavrelli\\")) {
        if (!containsNoCase(name, ".zip") && !containsNoCase(name, ".pdf"))
            return false;
        out = {multi().baSOLL, multi().baSOLLname};
    } else if (containsNoCase(fullPath, "\\Qemar\\")) {
        if (!containsNoCase(name, ".zip") && !containsNoCase(name, ".pdf"))
            return false;
        out = {multi().qeSPOT, multi().qeSPOTname};
    } else {
        return false;
    }
    out.folder = withBackslash(vb::Left(fullPath, 2) + out.folder);
    return true;
}

bool MultiSend::multiCOPY_CONNECT(const std::string& fullPath, const std::string& name) {
    Target target;
    if (!forwardTarget(fullPath, name, target))
        return true;
    if (!files_.isFolder(target.folder))
        return true; // no processing folder: nothing to do
    if (!isPlainFileName(target.name)) {
        logError("name " + target.name + "|");
        return false;
    }
    const std::string dest = target.folder + target.name;
    if (files_.exists(dest)) {
        // The earlier archive keeps its place under a time-stamped name, never over an
        // existing backup (that would lose the archive it holds).
        std::string bak = target.folder + vb::Left(target.name, vb::Len(target.name) - 4) +
                          "_BAK_" + vb::Format(services_.clock().now(), "yymmddhhmmss") + ".zip";
        if (files_.exists(bak) || !files_.rename(dest, bak)) {
            logError("rename " + dest + "|" + bak + "|");
            return false;
        }
    }
    return copyVerified(fullPath, dest);
}

std::string MultiSend::multiCOPY_TIPO(const std::string& zipPath) const {
    auto native = files_.native(zipPath);
    if (!native)
        return "NULL";
    int err = 0;
    zip_t* za = zip_open(native->c_str(), ZIP_RDONLY, &err);
    if (!za)
        return "NULL";
    std::string kind = "NULL";
    zip_int64_t n = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        const char* raw = zip_get_name(za, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        if (!raw)
            continue;
        std::string entry = raw;
        if (entry.empty() || entry.back() == '/' || entry.back() == '\\')
            continue; // folder
        if (!entryStaysInside(entry))
            continue; // would leave the folder: never decides
        if (containsNoCase(entry, ".csv")) {
            kind = "FATT";
            break;
        }
        if (containsNoCase(entry, ".xls")) {
            kind = "RACC";
            break;
        }
    }
    zip_discard(za);
    return kind;
}

bool MultiSend::copyVerified(const std::string& from, const std::string& to) {
    using End = platform::FileLayer::CopyEnd;
    sourceLink_ = false;
    platform::Refusal why = platform::Refusal::None;
    switch (files_.copyNoLinks(from, to, &why)) {
    case End::Copied:
        return true;
    case End::SourceLink:
        sourceLink_ = linkRefused_ = true;
        logPlanted(from, why);
        return false;
    case End::TargetLink:
        linkRefused_ = true;
        logPlanted(to, why);
        return false;
    case End::Failed:
        break;
    }
    logError("copy " + from + "|" + to + "|");
    return false;
}

bool MultiSend::isLink(const std::string& path) const {
    return files_.linkBelowRoot(path) == platform::Refusal::Link;
}

void MultiSend::logPlanted(const std::string& path, platform::Refusal why) {
    // Said once per name and reason: a planted name left in place is refused again at every
    // pass.
    if (!planted_.first(path, why))
        return;
    logError(std::string(why == platform::Refusal::Link ? "link " : "refused ") +
             platform::escapeControlBytes(path) + "| (" + platform::refusalText(why) + ")");
}

// The folder's files in listing order. A name that could not stand as one path component
// (a "\" in a Linux file name would split it) is logged and left where it is.
std::vector<std::string> MultiSend::listFiles(const std::string& folder) const {
    std::vector<std::string> out;
    for (auto& info : files_.list(folder, "*", platform::FileLayer::Kind::Files)) {
        if (!isPlainFileName(info.name)) {
            logError("name " + withBackslash(folder) + info.name + "|");
            continue;
        }
        out.push_back(std::move(info.name));
    }
    return out;
}

void MultiSend::logError(const std::string& text) const {
    services_.logWRITE(kErrorTag, ": ", text);
}

} // namespace vorn::jobs
