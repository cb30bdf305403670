/*
 * Turns Windows-style program names, arguments and document paths into native requests for the
 * process runner, and turns the outcome back into the result codes and texts the callers expect.
 * There are three routes: run and wait, open a document through the opener, and run while
 * capturing output. Opening goes from shellOPEN to openWith, which watches the child briefly, and
 * openOrReport adds the message box and log line on failure. While an opener is watched or output
 * is captured, the message loop runs, so other event handlers can execute before these calls
 * return.
 */
#include "shell/processes.h"

#include "platform/codec.h"
#include "platform/path_layer.h"
#include "platform/vb_text.h"
#include "shell/ini.h"

#include <unistd.h>

namespace vorn::shell {
namespace {

// Accepts a text whose part before the first colon has at least two characters, all of them
// letters, digits, "+", "-" or ".". So "mailto:x" is a link, while "C:\a.pdf" (colon at index 1)
// and "dir/a:b" (a slash before the colon) are paths.
bool isLink(std::string_view text) {
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon < 2)
        return false; // "X:" is a drive
    for (size_t i = 0; i < colon; ++i) {
        const char c = text[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '+' || c == '-' || c == '.'))
            return false;
    }
    return true;
}

// Child output is UTF-8 as a rule; bytes that are not UTF-8 are taken as the code page's.
// An incomplete sequence at the end of a piece waits for the next piece.
std::string pieceToText(std::string& carry, const std::string& piece) {
    std::string bytes = carry + piece;
    carry.clear();
    size_t cut = bytes.size();
    // Steps back over at most three continuation bytes to find the lead byte of the last
    // character, since a UTF-8 sequence has at most four bytes.
    for (size_t back = 1; back <= 3 && back <= bytes.size(); ++back) {
        const auto b = static_cast<unsigned char>(bytes[bytes.size() - back]);
        if ((b & 0xC0) == 0x80)
            continue;
        if (b >= 0xC0) {
            // A piece ending in E2 82 finds E2 at back = 2 with need = 3, so those two bytes are
            // cut off and wait in `carry` for the third.
            const size_t need = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
            if (need > back)
                cut = bytes.size() - back;
        }
        break;
    }
    carry = bytes.substr(cut);
    bytes.resize(cut);
    // The choice is made for the piece as a whole: a single invalid byte leaves all of it
    // unconverted.
    return platform::isValidUtf8(bytes) ? platform::utf8ToCp1252(bytes) : bytes;
}

} // namespace

std::optional<std::string> Processes::nativeProgram(std::string_view program) const {
    // A bare name is looked up in PATH; anything with a separator or drive is a path text.
    if (program.find_first_of("\\/") == std::string_view::npos && !platform::driveLetter(program))
        return platform::cp1252ToUtf8(program);
    const auto native = files_.native(program);
    if (!native)
        return std::nullopt;
    return native->native();
}

void Processes::shellWAIT(std::string_view program, std::string_view arguments,
                          std::optional<std::chrono::milliseconds> timeLimit) {
    shellWAIT(program, platform::splitCommandLine(arguments), timeLimit);
}

platform::ProcessResult Processes::shellWAIT(std::string_view program,
                                             const std::vector<std::string>& arguments,
                                             std::optional<std::chrono::milliseconds> timeLimit) {
    if (!isTrue(fileUtils_.fileEXISTS(program)))
        return {};
    const auto native = nativeProgram(program);
    if (!native)
        return {};
    platform::ProcessRequest req;
    req.argv.push_back(*native);
    for (const std::string& a : arguments)
        req.argv.push_back(platform::cp1252ToUtf8(a));
    req.timeLimit = timeLimit;
    return runner_.run(req);
}

int Processes::shellOPEN(std::string_view file) {
    platform::ProcessRequest req;
    req.argv.push_back(opener_);
    // A link must skip the path layer and the existence test, which only make sense for files.
    if (isLink(file)) {
        req.argv.push_back(platform::cp1252ToUtf8(file));
    } else {
        const auto native = files_.native(file);
        if (!native || !files_.exists(file))
            return 2;
        req.argv.push_back(native->native());
    }
    if (const auto temp = files_.native(tempDIR()))
        req.workingFolder = *temp;
    return openWith(std::move(req));
}

int Processes::openWith(platform::ProcessRequest req) {
    if (req.argv.empty())
        return 31;
    // An opener that finds no program for the file ends at once with a failure; one that has
    // handed the file over ends with 0 or goes on running, and is reaped by the runner later.
    auto p = runner_.start(req);
    if (!p)
        return 31;
    // The steady clock keeps the watch the same length when the system time is changed.
    const auto until = std::chrono::steady_clock::now() + openerWatch_;
    while (std::chrono::steady_clock::now() < until) {
        // An opener ended by a signal has not `exited` in this sense and counts as a failure,
        // whatever its exit code field holds.
        if (const auto r = p->poll())
            return r->exited && r->exitCode == 0 ? 42 : 31;
        dialogs_.processEvents();
        ::usleep(20000);
    }
    return 42;
}

void Processes::openFAILED(std::string_view file, int code) {
    const std::string reason = code == 2 ? "Il file non esiste." : "Nessun programma per aprirlo.";
    dialogs_.msgBox("Impossibile aprire il file\r\n'" + std::string(file) + "'\r\n\r\n" + reason,
                    platform::Buttons::OK, platform::Icon::Critical, "Apri file");
    if (log_)
        log_->logWRITE("        **ERROR** shellOPEN", ": ",
                       std::string(file) + "|" + std::to_string(code) + "|");
}

bool Processes::openOrReport(std::string_view file) {
    const int code = shellOPEN(file);
    // Of the codes shellOPEN answers, only 42 passes; 2 and 31 both lead to the box.
    if (code > 32)
        return true;
    openFAILED(file, code);
    return false;
}

int Processes::shellEXEC(std::string_view file, std::string_view verb) {
    if (verb.empty() || vb::equalsNoCase(verb, "open") || vb::equalsNoCase(verb, "explore"))
        return shellOPEN(file);
    return 31;
}

std::string Processes::stdoutGET(std::string_view commandLine, std::string_view workingFolder) {
    const std::vector<std::string> parts = platform::splitCommandLine(commandLine);
    if (parts.empty())
        return "";
    const auto program = nativeProgram(parts[0]);
    if (!program)
        return "";
    platform::ProcessRequest req;
    req.argv.push_back(*program);
    for (size_t i = 1; i < parts.size(); ++i)
        req.argv.push_back(platform::cp1252ToUtf8(parts[i]));
    // An empty folder text leaves the request's folder unset; one that does not lead to an
    // existing folder ends the call before anything is started.
    if (!workingFolder.empty()) {
        const auto folder = files_.native(workingFolder);
        if (!folder || !files_.isFolder(workingFolder))
            return "";
        req.workingFolder = *folder;
    }
    req.captureOutput = true;
    req.readChunk = 10240;
    req.whileWaiting = [this] { dialogs_.processEvents(); };
    const platform::ProcessResult res = runner_.run(req);
    if (!res.started)
        return "";
    std::string out, carry;
    for (const std::string& piece : res.output) {
        const std::string text = pieceToText(carry, piece);
        // A piece whose bytes were all held back gets no "§" of its own. If E2 arrives alone and
        // 82 AC follows, the first adds nothing and the second adds one mark with the whole
        // character.
        if (!text.empty() || carry.empty())
            out += "§" + text;
    }
    // The output ended inside a sequence; the leftover bytes are added as they are, so nothing
    // read is lost.
    if (!carry.empty())
        out += "§" + carry;
    return out;
}

} // namespace vorn::shell
