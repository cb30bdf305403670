// Where the PDF reader reports a damaged cross-reference section. The engine knows nothing of
// the application: the shell installs an implementation that forwards to its daily log and to
// the status bar of the main window.
#pragma once

#include <string>

namespace vorn::pdf {

class ReaderDiagnostics {
public:
    virtual ~ReaderDiagnostics() = default;
    // One daily-log line: the caller's tag, a text and a message.
    virtual void LogLine(const std::string& tag, const std::string& text,
                         const std::string& message) = 0;
    // A text for a status-bar panel (1 = the first panel).
    virtual void StatusText(int panel, const std::string& text) = 0;
};

} // namespace vorn::pdf
