/*
 * Joins the PDF files of a folder into one print file and holds the behaviour of the panel that
 * starts this. pdf_mergeFOLDER collects the file names before any output exists, then lets
 * writeProduct run a callback that goes through the documents page by page: mergePage opens an
 * output page, marks and counter are drawn on it, and EndPage closes it. MergePanel keeps the
 * options itself and the chosen paths in the shared MainWindowState, and tells the window, its own
 * listener or both after a change. unisciPDF packs options and paths into MergeFolderArgs and
 * starts the merge.
 */
#include "print/merge_folder.h"

#include "platform/vb_format.h"
#include "platform/vb_text.h"
#include "print/inserter_marks.h"
#include "print/page_copy.h"
#include "print/source_door.h"
#include "shell/file_utils.h"
#include "shell/main_window_state.h"
#include "shell/progress_bar.h"
#include "shell/services.h"
#include "shell/window_helpers.h"

#include <cmath>
#include <filesystem>
#include <system_error>

namespace vorn::print {

namespace {

constexpr const char* kTag = "    pdf_mergeFOLDER";
constexpr const char* kProposed = "DocumentiUnitiDaStampare";

// Makes the folder ready for a file name to be appended; either separator at the end is accepted
// as it is.
std::string withSeparator(std::string folder) {
    if (folder.empty() || (folder.back() != '\\' && folder.back() != '/'))
        folder += '\\';
    return folder;
}

// Compares resolved paths, so two spellings of one file match. The weak form is used because the
// target need not exist yet. A path without a native counterpart counts as different.
bool sameFile(const PrintContext& ctx, const std::string& a, const std::string& b) {
    const auto na = ctx.native(a), nb = ctx.native(b);
    if (!na || !nb)
        return false;
    std::error_code ec;
    return std::filesystem::weakly_canonical(*na, ec) == std::filesystem::weakly_canonical(*nb, ec);
}

void setBar(shell::ProgressBar* bar, int32_t min, int32_t max, int32_t value) {
    if (!bar)
        return;
    bar->setBarMin(min);
    bar->setBarMax(max);
    bar->setBarValue(value);
}

// One page of a file: upright, turned by the page-copying rule, or a landscape A4 page (21 cm
// high as the engine reports it) set upright on a portrait page. False when it cannot be
// measured.
bool mergePage(pdf::vbPDF& pdf, const std::string& source, int page) {
    float w = 0, h = 0;
    std::int16_t rotation = 0;
    // Fails before any page is begun, so the caller can skip to the next page without closing one.
    // After a true answer the page is still open for drawing, and the caller must end it.
    if (!pdf.GetInfoPage(source, page, w, h, rotation))
        return false;
    // The height is a computed float, hence the small tolerance. Pages carrying a rotation of 90
    // or 270 are left to copyPage.
    if (rotation != 90 && rotation != 270 && std::fabs(h - 21.0f) < 1e-4f) {
        pdf.BeginPage();
        // Width and height change places: a page measured 29.7 by 21 becomes 21 wide and 29.7
        // high. The content is turned by 90 degrees inside the space, which is closed again so
        // that marks and counter are drawn in upright coordinates.
        pdf.SetPaperSize(255, h, w);
        pdf.BeginSpace(0, w, 1, 1, 90);
        pdf.ImportPage(source, page, 0, 0, 0, 0);
        pdf.EndSpace();
        return true;
    }
    return copyPage(pdf, source, page, PaperRule::OwnSize);
}

} // namespace

bool pdf_mergeFOLDER(PrintContext& ctx, const MergeFolderArgs& a) {
    shell::Services& svc = ctx.services;
    if (ctx.host.noBC())
        return false;
    svc.logWRITE(kTag, "AVVIO", "");
    svc.logWRITE(kTag, "fDEST", "[" + a.target + "]");
    svc.logWRITE(kTag, "fSRC", "[" + a.folder + "]");
    if (a.target.empty() || !svc.files().isFolder(a.folder))
        return false;

    // The folder's PDF files by name; the target itself is never one of them.
    const std::string folder = withSeparator(a.folder);
    std::vector<std::string> files;
    // Cleared before the search, so a folder without usable files leaves an empty listing instead
    // of the previous one.
    if (a.fileList)
        a.fileList->clear();
    for (const platform::FileInfo& f : svc.files().list(folder, "*.pdf")) {
        if (sameFile(ctx, folder + f.name, a.target))
            continue;
        // The merge works with full paths, while the listing on screen gets the bare names.
        files.push_back(folder + f.name);
        if (a.fileList)
            a.fileList->add(f.name);
    }
    if (files.empty())
        return false;
    const int n = static_cast<int>(files.size());
    setBar(a.progress, 0, n, 0);
    const MarkImages images = markImages(ctx, a.omr);

    // Asked before writeProduct starts, so that a target in use ends with this message before any
    // page is produced.
    if (!svc.fileUtils().fileFREE(a.target)) {
        svc.dialogs().msgBox("Il file PDF di destinazione è aperto.", platform::Buttons::OK,
                             platform::Icon::Exclamation, "Impossibile creare il file");
        return false;
    }
    const auto destination = ctx.native(a.target);
    if (!destination)
        return false;

    const shell::PrintSettings& p = ctx.settings.print;
    // The callback captures the locals by reference, so it must run before this function returns.
    const bool written =
        writeProduct(ctx, "pdf_mergeFOLDER", *destination, a.folder, [&](pdf::vbPDF& pdf) {
            pdf.SetPaperSize(0);
            for (int i = 1; i <= n; ++i) {
                if (a.progress)
                    a.progress->setBarValue(i);
                // The total is the number of files found. A file skipped below keeps its number:
                // with the second of three unreadable, the counters read 1/3 and 3/3.
                const std::string counter = vb::Format(i, "#,##0") + "/" + vb::Format(n, "#,##0");
                SourcePdf src(ctx, files[static_cast<size_t>(i - 1)]);
                if (!src.readable() || src.pages() == 0)
                    continue; // left out without a message
                src.offer(pdf);
                int pages = 0;
                for (int page = 1; page <= src.pages(); ++page) {
                    // A page that cannot be taken over is left out and not counted, so the filler
                    // test below sees the pages really written.
                    if (!mergePage(pdf, src.enginePath(), page))
                        continue;
                    // The first page of a document gets a different mark from the pages after it;
                    // fillers carry the same mark as those later pages.
                    if (a.marks)
                        drawMark(pdf, ctx, page == 1 ? images.next : images.first);
                    if (a.counter && page == 1) {
                        pdf.SetFont(p.scaCAR, p.scaDIM);
                        // The settings are in tenths of the page's unit: scaLEFT 50 gives 5, and
                        // scaTOP 40 gives (40 + 10) / 10 = 5.
                        pdf.DrawText(p.scaLEFT / 10, (p.scaTOP + 10) / 10, counter, 2);
                    }
                    pdf.EndPage();
                    ++pages;
                }
                // Makes the page count even, so in duplex printing the next document starts on a
                // front side: 3 pages get a filler, 4 do not, and neither does a document that
                // gave no page.
                if (a.filler && pages % 2 == 1) {
                    pdf.BeginPage();
                    if (a.marks)
                        drawMark(pdf, ctx, images.first);
                    pdf.EndPage();
                }
            }
        });
    if (a.progress)
        a.progress->setBarMax(n);
    svc.logWRITE(kTag, "FINE", "");
    // A failed write is answered with false and no box from here; the closing log line is written
    // in both cases.
    if (written)
        svc.dialogs().msgBox("I file PDF sono stati uniti.", platform::Buttons::OK,
                             platform::Icon::Information, "Unione di PDF");
    return written;
}

// The context and the window are kept by reference and must outlive the panel. Both functions may
// be empty: mergeSAVE then does nothing, and unisciPDF runs the merge directly.
MergePanel::MergePanel(
    PrintContext& ctx, shell::MainWindowState& window,
    std::function<std::string(const std::string&, const std::string&, const std::string&)>
        nameToSAVE,
    std::function<void(const std::function<void()>&)> runGuarded)
    : ctx_(ctx), w_(window), nameToSAVE_(std::move(nameToSAVE)),
      runGuarded_(std::move(runGuarded)) {}

void MergePanel::sMERGE_Click() {
    w_.picMERGEVisible = !w_.picMERGEVisible;
    w_.changed();
    changed();
}

void MergePanel::cmdMergePATH_Click() {
    const std::string start = w_.txtMergePATH.empty() ? ctx_.services.peRC() : w_.txtMergePATH;
    const std::string chosen = shell::browseFOLDER(ctx_.services.dialogs(), start,
                                                   "Seleziona la cartella dei files PFD da unire:");
    // Cancelling keeps the folder chosen before.
    if (chosen.empty())
        return;
    w_.txtMergePATH = chosen;
    w_.changed();
    changed();
}

void MergePanel::mergeSAVE() {
    // The tooltip doubles as the memory of the last target's folder; if that is not an existing
    // folder, the dialog starts from peRC().
    std::string folder = w_.txtMergeFILEToolTip;
    if (!ctx_.services.files().isFolder(folder))
        folder = ctx_.services.peRC();
    const std::string chosen =
        nameToSAVE_ ? nameToSAVE_(kProposed, "PDF® - Portable Document Format (*.pdf)", folder)
                    : "";
    // The bare proposed name coming back counts as no choice, just like "".
    if (chosen.empty() || chosen == kProposed)
        return;
    w_.txtMergeFILE = chosen;
    w_.txtMergeFILETag = shell::fileNAME(chosen);
    w_.txtMergeFILEToolTip = shell::filePATH(chosen);
    w_.changed();
    changed();
}

// Keeps the rule that chkISOMR is on only together with chkBCODE. Switching chkBCODE on again
// enables the box but does not restore its earlier tick.
void MergePanel::chkBCODE_Click(bool checked) {
    chkBCODE = checked;
    if (!checked)
        chkISOMR = false;
    chkISOMREnabled = checked;
    changed();
}

// Restores the values the panel is constructed with; the chosen folder and target stay.
void MergePanel::cmdMergeDEFAULT_Click() {
    chkPARI = true;
    chkBCODE = true;
    chkISOMR = false;
    chkCONTA = true;
    chkISOMREnabled = true;
    changed();
}

void MergePanel::cmdMergeCLOSE_Click() {
    w_.picMERGEVisible = false;
    w_.changed();
    changed();
}

void MergePanel::unisciPDF() {
    shell::Services& svc = ctx_.services;
    // Without an existing source folder and a target name the command ends silently, before the
    // question.
    if (!svc.files().isFolder(w_.txtMergePATH) || w_.txtMergeFILE.empty())
        return;
    const std::string question = "Vuoi unire i file in:\r\n[" + w_.txtMergePATH +
                                 "]\r\nnel file PDF:\r\n[" + w_.txtMergeFILE + "]";
    if (svc.dialogs().msgBox(question, platform::Buttons::OKCancel, platform::Icon::Question,
                             "Unisci PDF") != platform::Answer::OK)
        return;
    // Copies paths and options, so changes made on the panel while the merge runs do not affect
    // it. The bar is the window's own, and no file listing is filled.
    const MergeFolderArgs a{.fileList = nullptr,
                            .progress = &w_.pMERGE,
                            .folder = w_.txtMergePATH,
                            .target = w_.txtMergeFILE,
                            .filler = chkPARI,
                            .marks = chkBCODE,
                            .omr = chkISOMR,
                            .counter = chkCONTA};
    // `a` is captured by reference, so runGuarded_ must call the function before it returns and
    // not keep it for later. The merge's answer is dropped because pdf_mergeFOLDER reports success
    // itself.
    auto run = [this, &a] { pdf_mergeFOLDER(ctx_, a); };
    if (runGuarded_)
        runGuarded_(run);
    else
        run();
}

} // namespace vorn::print
