#include "print/handoff.h"

#include "platform/file_modes.h"
#include "platform/vb_format.h"
#include "platform/vb_text.h"
#include "print/page_count.h"
#include "print/pdf_repair.h"
#include "print/source_door.h"
#include "shell/services.h"
#include "shell/temp_files.h"

#include <map>
#include <system_error>

namespace vorn::print {

namespace {

std::string folderSafe(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos)
            c = '_';
    }
    return out;
}

std::string orderNumber(std::string_view order) {
    const auto value = vb::tryCDbl(order);
    return vb::Format(value ? *value : 0.0, "000000");
}

// Every file below the folder with its size, by its path relative to the folder.
std::map<std::string, std::uintmax_t> treeFiles(const std::filesystem::path& folder) {
    std::map<std::string, std::uintmax_t> out;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        std::error_code e2;
        // The entries' paths are built from `folder`, so the name below it is read off the
        // path itself (resolving both to real paths would look up every link of every file).
        if (it->is_regular_file(e2))
            out[it->path().lexically_relative(folder).generic_string()] = it->file_size(e2);
    }
    return out;
}

// The bytes of every file below a folder.
std::uint64_t folderBytes(const std::filesystem::path& folder) {
    std::uint64_t total = 0;
    for (const auto& [name, size] : treeFiles(folder))
        total += size;
    return total;
}

} // namespace

std::string handOffScratchName(const std::string& name) { return "~" + name; }

void logHandedOff(shell::Services& svc, const std::string& folder) {
    svc.logWRITE("    ", "invio a TrelPRINT: ", "cartella consegnata " + folder);
}

std::string handOffFolderName(const platform::DateTime& now, const HandOffArgs& args) {
    return vb::Format(now, "yyyy-mm-dd") + "_" + vb::Format(now, "hh-mm-ss") + "_VornSERVER-" +
           folderSafe(args.companyName) + "[" + folderSafe(args.productName) + "]_" +
           orderNumber(args.order) + "\\";
}

bool sendFOLDER_ToTrelPRINT(PrintContext& ctx, const HandOffArgs& args) {
    shell::Services& svc = ctx.services;
    std::string job = args.jobFolder;
    if (job.empty() || (job.back() != '\\' && job.back() != '/'))
        job += "\\";
    platform::BusyCursor busy(svc.dialogs());
    ctx.host.wipWARN("invio a TrelPRINT - Recupero i dati dell'azienda", true);
    ctx.host.wipWARN("invio a TrelPRINT - Recupero il numero della commessa", true);
    const platform::DateTime now = svc.clock().now();
    std::string name = handOffFolderName(now, args);

    if (args.repair) {
        const auto files = svc.files().list(job, "*.pdf", platform::FileLayer::Kind::Files);
        ctx.host.wipWARN("invio a TrelPRINT - Comprimo i " + std::to_string(files.size()) + " PDF",
                         true);
        for (const auto& f : files) {
            const std::string file = job + f.name;
            // The rewrite takes the job file's place: written under the scratch form of the
            // replacing writes, which no hand-off takes and the next one removes.
            const std::string repaired = job + "~" + f.name + ".part";
            ctx.host.wipWARN("invio a TrelPRINT - AVVIO compressione [" + file + "]", true);
            const auto in = svc.files().native(file);
            const auto out = svc.files().native(repaired);
            if (in && out) {
                const int pages = pdf_getPAGES(svc, ctx.settings.tools, file);
                const auto samePages = [&](const std::filesystem::path&) {
                    return pages > 0 && pdf_getPAGES(svc, ctx.settings.tools, repaired) == pages;
                };
                // A sound file needs no rewrite; a damaged one the engine reads is rewritten
                // by the engine; the outside tools are left for what the engine cannot read.
                if (pages > 0 && !pdfStructureSound(*in) &&
                    (rewritePdf(ctx, *in, *out, pages) || repairPdf(ctx, *in, *out, samePages))) {
                    std::error_code ec;
                    std::filesystem::rename(*out, *in, ec);
                    if (ec)
                        std::filesystem::remove(*out, ec);
                }
            }
            ctx.host.wipWARN("invio a TrelPRINT - FINE compressione [" + file + "]", true);
        }
    }

    ctx.host.wipWARN("invio a TrelPRINT - Copio i files", true);
    // Only the job's own files go: what a replacing write cut short left is removed first.
    shell::removeCutShortWrites(svc, job, {"*", true});
    const std::string hot = ctx.settings.general.jobPATH;
    std::string target = hot + name;
    // A hand-off of the same job within the same second gets a folder of its own.
    for (int n = 2; svc.files().exists(target); ++n)
        target = hot + name.substr(0, name.size() - 1) + "_" + std::to_string(n) + "\\";
    name = target.substr(hot.size());
    // The copy goes to a scratch name and takes its own only when it is whole.
    const std::string scratch = hot + handOffScratchName(name);
    const std::string scratchFolder = scratch.substr(0, scratch.size() - 1);
    bool copied = shell::isTrue(svc.folderEXISTS(hot));
    if (copied && args.copying && !args.copying(name))
        copied = false;
    else if (copied) {
        if (svc.files().exists(scratchFolder))
            svc.files().removeFolder(scratchFolder, true);
        copied = svc.fileUtils().shFileCOPY(job, scratchFolder, false, false, false);
        const auto from = svc.files().native(job);
        const auto to = svc.files().native(scratchFolder);
        copied = copied && from && to && treeFiles(*from) == treeFiles(*to);
        // Print production reads the copy: it gets the read rights the hot folder grants.
        if (copied)
            platform::grantLike(svc.files(), scratchFolder, hot);
        // A whole copy the caller has recorded stays for its next attempt if the rename fails.
        const bool recorded = copied && args.copied && args.copied(name);
        if (args.copied && !recorded)
            copied = false;
        copied = copied && svc.files().rename(scratchFolder, target.substr(0, target.size() - 1));
        if (!copied && !recorded && svc.files().exists(scratchFolder))
            svc.files().removeFolder(scratchFolder, true);
    }
    busy.end();
    if (copied) {
        logHandedOff(svc, target);
        return true;
    }

    const auto native = svc.files().native(job);
    const std::string bytes =
        vb::Format(static_cast<double>(native ? folderBytes(*native) : 0), "#,##0");
    const std::string order = orderNumber(args.order);
    if (ctx.host.modoTEST()) {
        if (args.announce) {
            svc.dialogs().msgBox("La commessa " + order +
                                     " non è stata\r\ninviata all produzione (TrelPRINT)." +
                                     "\r\n\r\n>> ERRORE NELLA COPIA DEI FILES <<",
                                 platform::Buttons::OK, platform::Icon::Critical, "Invio commessa");
        }
        svc.logWRITE(name + " (" + bytes + " bytes totali)", "", "");
    } else {
        svc.logWRITE(name + " (" + bytes + " bytes totali) commessa " + order + " non inviata!", "",
                     "");
    }
    return false;
}

} // namespace vorn::print
