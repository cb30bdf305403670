// The merge-folder tool: every PDF file of a folder joined into one print file, page by page
// and upright, with the inserter marks if asked, a counter (document / documents) on the first
// page of every document and empty filler pages for duplex printing. MergePanel is the
// behaviour of the floating panel picMERGE of the main window; its Qt face lives in print/ui.
#pragma once

#include "print/print_context.h"

#include <functional>
#include <string>

namespace vorn::platform {
class ListTable;
}
namespace vorn::shell {
class MainWindowState;
class ProgressBar;
} // namespace vorn::shell

namespace vorn::print {

struct MergeFolderArgs {
    platform::ListTable* fileList = nullptr; // filMERGE: the folder's listing
    shell::ProgressBar* progress = nullptr;  // pMERGE
    std::string folder{};                    // path text of the source folder
    std::string target{};                    // path text of the target PDF
    bool filler = true;                      // chkPARI
    bool marks = true;                       // chkBCODE
    bool omr = false;                        // chkISOMR
    bool counter = true;                     // chkCONTA
};

// The merge. Nothing while noBC is on; nothing (after the opening log lines) for an empty
// target or a missing folder or one without PDF files; a target open in another program shows
// the warning box. A target that lies in the source folder is left out of the files merged.
// True when the target was written.
bool pdf_mergeFOLDER(PrintContext& ctx, const MergeFolderArgs& a);

class MergePanel {
public:
    // `nameToSAVE`(proposed name, file-type text, start folder) is the save dialog: the chosen
    // path, or "" when cancelled. `runGuarded` runs the merge holding the busy guard.
    MergePanel(
        PrintContext& ctx, shell::MainWindowState& window,
        std::function<std::string(const std::string&, const std::string&, const std::string&)>
            nameToSAVE,
        std::function<void(const std::function<void()>&)> runGuarded = {});

    // The check boxes and the enabled state of chkISOMR.
    bool chkPARI = true, chkBCODE = true, chkISOMR = false, chkCONTA = true;
    bool chkISOMREnabled = true;

    // Menu sMERGE: shown (the window centres it) when hidden, hidden when shown.
    void sMERGE_Click();
    void cmdMergePATH_Click(); // the folder picker
    void mergeSAVE();          // the save dialog (cmdMergeFILE)
    void chkBCODE_Click(bool checked);
    void cmdMergeDEFAULT_Click();
    void cmdMergeCLOSE_Click();
    // cmdMergeDO: asks, then merges.
    void unisciPDF();

    // Told after the panel's state changed.
    std::function<void()> onChange;

private:
    void changed() const {
        if (onChange)
            onChange();
    }

    PrintContext& ctx_;
    shell::MainWindowState& w_;
    std::function<std::string(const std::string&, const std::string&, const std::string&)>
        nameToSAVE_;
    std::function<void(const std::function<void()>&)> runGuarded_;
};

} // namespace vorn::print
