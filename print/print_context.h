// What the print products use of the running server besides their own arguments: the shell's
// services (log, files, processes, dialogs, clock), the settings read at start-up, and a host
// for the few things that belong to the main window or to higher layers (the switches, the
// progress lines, the end-of-run label, the warning mail). app/ binds the host to the server;
// tests and the print test driver bind their own.
#pragma once

#include "pdf/held_source.h"
#include "pdf/vbpdf.h"
#include "print/page_count.h"
#include "shell/settings.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace vorn::shell {
class Services;
}

namespace vorn::print {

class PrintHost {
public:
    virtual ~PrintHost() = default;
    // The switches: no codes and marks, compressed output, test mode.
    virtual bool noBC() const = 0;
    virtual bool pdfCOMPRIMI() const = 0;
    virtual bool modoTEST() const = 0;
    // A progress line of the progress panel (wipWARN).
    virtual void wipWARN(const std::string& text, bool select) = 0;
    // The progress bar hBAR.
    virtual void hBAR(int min, int max, int value) = 0;
    // The end-of-run label lblEND of the main window.
    virtual void lblEND(const std::string& text) = 0;
    // The warning mail to the configured warning recipients (mailSEND_WARNING with mailWNG).
    virtual void mailSEND_WARNING(const std::string& subject, const std::string& body) = 0;
};

struct PrintContext {
    shell::Services& services;
    const shell::Settings& settings;
    PrintHost& host;
    // Hooks of every engine instance a product makes (tests fix the clock and the prefix).
    pdf::EngineHooks engineHooks{};
    // Numbers the scratch copies of repaired sources.
    int scratchSerial = 0;
    // Where the reading of a source reports a damaged cross-reference section: the daily log
    // and the status bar. A product reports once per source, where it first reads it.
    ShellReaderDiagnostics readerDiagnostics{services};
    // A source read by one product for the next product of the same file (the padded source
    // of a letter, for its print file): the next source door takes it, whatever file it
    // reads, and uses it when it is that file unchanged.
    std::shared_ptr<const pdf::HeldSource> keptSource{};

    // A fresh engine instance for one output document.
    std::unique_ptr<pdf::vbPDF> newEngine() const;
    // The native path of a path text, as the engine takes it; nullopt when the path layer
    // cannot place it (an unmapped drive letter or share).
    std::optional<std::string> native(std::string_view pathText) const;
    // peRC + a path relative to it (the settings name pictures so); an absolute path, a drive
    // path or a share stays as it is.
    std::string programPath(std::string_view relative) const;
};

// The log tag of a print routine: four blanks and its name.
inline std::string routineTag(std::string_view name) { return "    " + std::string(name); }

} // namespace vorn::print
