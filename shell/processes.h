// Starting other programs and opening documents. Programs are started with an argument
// vector, never through a command interpreter; "open with the associated program" is
// xdg-open. Texts are Windows-1252 path texts and go through the path layer and the codec
// on their way to the operating system.
#pragma once

#include "platform/dialogs.h"
#include "platform/file_layer.h"
#include "platform/process.h"
#include "shell/daily_log.h"
#include "shell/file_utils.h"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::shell {

class Processes {
public:
    Processes(platform::FileLayer& files, platform::Dialogs& dialogs,
              platform::ProcessRunner& runner, FileUtils& fileUtils, DailyLog* log = nullptr)
        : files_(files), dialogs_(dialogs), runner_(runner), fileUtils_(fileUtils), log_(log) {}

    // Runs the program and returns when it has ended; nothing when the program file does not
    // exist. The arguments text is split as a Windows command line. With a time limit the
    // program is stopped when it runs out (never a wait without limit).
    void shellWAIT(std::string_view program, std::string_view arguments,
                   std::optional<std::chrono::milliseconds> timeLimit = std::nullopt);
    // The same with the arguments as a list (each a text of its own, no splitting); answers
    // the result of the run (not started when the program file is missing).
    platform::ProcessResult shellWAIT(std::string_view program,
                                      const std::vector<std::string>& arguments,
                                      std::optional<std::chrono::milliseconds> timeLimit);

    // Opens a file (or a link: "http://", "https://", "mailto:" ...) with the program
    // associated with its type; the result code is above 32 on success: 42 started, 2 file
    // not found, 31 no program to open it with (the opener could not start, or ended with a
    // failure within its first moments).
    int shellOPEN(std::string_view file);
    // Starts an opener given as an argument vector (native texts) and watches its first
    // moments as shellOPEN does: 42 or 31.
    int openWith(platform::ProcessRequest request);
    // The box and the log line of a file that could not be opened (`code` as shellOPEN answers):
    // "Apri file", "Impossibile aprire il file" with the file and the reason.
    void openFAILED(std::string_view file, int code);
    // Opens the file and reports a failure with openFAILED; true when it was opened.
    bool openOrReport(std::string_view file);
    // How long an opener is watched for an early failure (tests shorten it).
    void setOpenerWatch(std::chrono::milliseconds watch) { openerWatch_ = watch; }
    // A verb on a file: "open" (or "") and "explore" as shellOPEN; other verbs have no
    // program here and answer 31.
    int shellEXEC(std::string_view file, std::string_view verb);

    // Runs the command line in the working folder and answers what it wrote to its output
    // and error streams: "§" before each piece read (up to 10,240 bytes); "" when it could
    // not start. The message loop runs between reads.
    std::string stdoutGET(std::string_view commandLine, std::string_view workingFolder);

    // The program that opens documents ("xdg-open"); tests put a recorder in its place.
    void setOpener(std::string program) { opener_ = std::move(program); }

private:
    std::optional<std::string> nativeProgram(std::string_view program) const;

    platform::FileLayer& files_;
    platform::Dialogs& dialogs_;
    platform::ProcessRunner& runner_;
    FileUtils& fileUtils_;
    DailyLog* log_;
    std::string opener_ = "xdg-open";
    std::chrono::milliseconds openerWatch_{1500};
};

} // namespace vorn::shell
