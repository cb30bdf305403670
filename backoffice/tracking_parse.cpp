// The parsers of the outcome reports: fixed-length registered-mail records and "|"-separated
// timed-mail CSV lines inside zip archives, each written into its parsed file.
#include "backoffice/tracking.h"
#include "backoffice/tracking_lines.h"

#include "platform/vb_format.h"
#include "platform/vb_text.h"
#include "shell/backups.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace vorn::backoffice {

namespace {

constexpr size_t kRecord = 326;
// A timed-mail line is a few hundred bytes; one longer than this is no report line and is
// skipped, not held.
constexpr size_t kLongestLine = size_t{1} << 20;

// Reads a report up to its first carriage return (the rest is no content), a chunk at a time,
// so that a large file never sits in memory whole. `sink` gets each piece. The report is opened
// guarded: a link or a FIFO in the temp folder is refused, never followed or waited on.
platform::Refusal readUpToCR(const platform::FileLayer& files, const std::string& path,
                             const std::function<void(std::string_view)>& sink) {
    platform::GuardedFile in = files.openGuarded(path, platform::FileLayer::Access::Read);
    if (!in)
        return in.refusal();
    in.readPieces([&](std::string_view got) {
        const size_t cr = got.find('\r');
        sink(got.substr(0, cr));
        return cr == std::string_view::npos;
    });
    return platform::Refusal::None;
}

// The length of a report's content and its number of line feeds; nullopt when refused.
std::optional<std::pair<size_t, size_t>>
measureUpToCR(const platform::FileLayer& files, const std::string& path, platform::Refusal& why) {
    size_t bytes = 0, lineFeeds = 0;
    why = readUpToCR(files, path, [&](std::string_view piece) {
        bytes += piece.size();
        lineFeeds += static_cast<size_t>(std::count(piece.begin(), piece.end(), '\n'));
    });
    if (why != platform::Refusal::None)
        return std::nullopt;
    return std::make_pair(bytes, lineFeeds);
}

// A parsed file written whole: it appears under its name when complete.
bool writeWhole(platform::FileLayer& files, const std::string& path, const std::string& bytes) {
    return files.replace(path, bytes);
}

} // namespace

void Tracking::trkParseRACCMARKET() {
    platform::FileLayer& files = svc_.files();
    logSFTP("RACCOMANDATA MARKET: parse downloaded data");
    const std::vector<platform::FileInfo> reports = files.list(config_.pathTRACKING_temp, "*.txt");
    const std::string parsedFile = config_.pathTRACKING + kParsedRM;
    std::string parsed;
    const int64_t n = static_cast<int64_t>(reports.size());
    for (int64_t i = 0; i < n; ++i) {
        const std::string path = config_.pathTRACKING_temp + reports[i].name;
        panel9("OPEN: " + vb::Format(i + 1, "#,##0") + "/" + vb::Format(n, "#,##0"));
        logSFTP("parse [" + path + "] data");
        platform::Refusal why = platform::Refusal::None;
        const auto measured = measureUpToCR(files, path, why);
        if (!measured) {
            noteRefused("trkParseRACCMARKET", path, why);
            continue;
        }
        const size_t length = measured->first;
        if (length <= kRecord)
            continue;
        // The first record is the file's header.
        const std::string total =
            vb::Format(static_cast<double>(length - kRecord) / kRecord, "#,##0");
        size_t number = 0;
        size_t skip = kRecord;
        std::string record;
        auto take = [&] {
            panel9("PARSE: " + vb::Format(++number, "#,##0") + "/" + total);
            const std::string line = parseRMRecord(record);
            if (!line.empty())
                parsed += line + "\r\n";
            record.clear();
        };
        readUpToCR(files, path, [&](std::string_view piece) {
            const size_t header = std::min(skip, piece.size());
            skip -= header;
            piece.remove_prefix(header);
            while (!piece.empty()) {
                const size_t part = std::min(kRecord - record.size(), piece.size());
                record.append(piece.substr(0, part));
                piece.remove_prefix(part);
                if (record.size() == kRecord)
                    take();
            }
        });
        if (!record.empty())
            take();
    }
    if (!writeWhole(files, parsedFile, parsed))
        logSFTP("write [" + parsedFile + "] FAILED");
    panel9("DONE!");
}

void Tracking::trkParsePOSTATIME() {
    platform::FileLayer& files = svc_.files();
    platform::Dialogs& ui = svc_.dialogs();
    const std::string& temp = config_.pathTRACKING_temp;
    logSFTP("POSTA TIME: parse downloaded data");
    panel9("LEGGE");
    ui.processEvents();

    const std::vector<platform::FileInfo> zips = files.list(temp, "*.zip");
    for (const platform::FileInfo& f : files.list(temp, "*.csv"))
        files.removeFile(temp + f.name);
    const std::string folder = temp.substr(0, temp.size() - 1);
    const int64_t nz = static_cast<int64_t>(zips.size());
    platform::net::ExtractLimits limits;
    limits.maxEntryBytes = config_.maxUnzipBytes;
    limits.maxEntries = config_.maxUnzipEntries;
    limits.maxTotalBytes = config_.maxUnzipTotalBytes;
    limits.stop = &svc_.stopRequest();
    for (int64_t i = 0; i < nz; ++i) {
        const std::string zip = temp + zips[i].name;
        panel9("ZIP: " + vb::Format(i, "#,##0") + "/" + vb::Format(nz - 1, "#,##0"));
        ui.processEvents();
        logSFTP("unzip [" + zip + "] in [" + folder + "]");
        if (const platform::Refusal why = files.checkGuarded(zip); why != platform::Refusal::None) {
            noteRefused("trkParsePOSTATIME", zip, why);
            continue;
        }
        // Entries that would leave the folder are refused and logged there; an archive that
        // cannot be read, or goes over its limits, yields no CSV file.
        if (!shell::unzippaFILE(svc_, zip, folder, limits))
            logSFTP("unzip [" + zip + "] FAILED");
        // The close request ends the parse here: the parsed file keeps its last content, the
        // archives stay for the next run.
        if (svc_.stopRequest().requested())
            return;
    }
    panel9("ZIP END!");
    ui.processEvents();

    const std::vector<platform::FileInfo> csvs = files.list(temp, "*.csv");
    const std::string parsedFile = config_.pathTRACKING + kParsedPT;
    std::string parsed;
    panel9("ELABORO");
    ui.processEvents();
    panel9("");
    const int64_t nc = static_cast<int64_t>(csvs.size());
    for (int64_t i = 0; i < nc; ++i) {
        const std::string path = temp + csvs[i].name;
        panel9("APRO: " + vb::Format(i, "#,##0") + "/" + vb::Format(nc - 1, "#,##0"));
        ui.processEvents();
        logSFTP("parse [" + path + "] data");
        panel9(vb::Format(static_cast<int64_t>(csvs[i].size), "#,##0"));
        ui.processEvents();
        // Read line by line: line 0 is the header; the piece after the last line feed is no
        // complete line.
        platform::Refusal why = platform::Refusal::None;
        const auto measured = measureUpToCR(files, path, why);
        if (!measured) {
            noteRefused("trkParsePOSTATIME", path, why);
            continue;
        }
        const int64_t pieces = static_cast<int64_t>(measured->second) + 1;
        int64_t j = 0;
        std::string pending;
        readUpToCR(files, path, [&](std::string_view piece) {
            auto hold = [&](std::string_view part) {
                if (pending.size() <= kLongestLine)
                    pending.append(part.substr(0, kLongestLine + 1 - pending.size()));
            };
            for (size_t lf; (lf = piece.find('\n')) != std::string_view::npos;) {
                hold(piece.substr(0, lf));
                piece.remove_prefix(lf + 1);
                if (j > 0 && pending.size() <= kLongestLine) {
                    if (j % 64 == 0) {
                        panel9(vb::Format(j, "#,##0") + "/" + vb::Format(pieces - 3, "#,##0"));
                        ui.processEvents();
                    }
                    const std::string line = parsePTLine(pending);
                    if (!line.empty())
                        parsed += line + "\r\n";
                }
                ++j;
                pending.clear();
            }
            hold(piece);
        });
    }
    if (!writeWhole(files, parsedFile, parsed))
        logSFTP("write [" + parsedFile + "] FAILED");
    for (const platform::FileInfo& f : files.list(temp, "*.zip"))
        files.removeFile(temp + f.name);
    for (const platform::FileInfo& f : files.list(temp, "*.csv"))
        files.removeFile(temp + f.name);
    panel9("DONE!");
}

} // namespace vorn::backoffice
