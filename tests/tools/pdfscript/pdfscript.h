// pdfscript: runs a call script against one vbPDF instance. Each line is one public member, or
// one internal routine of the engine behind it (FormatNumber, AddToContent, ...), with its own
// name and arguments (`DrawText 10 20 "AB" 1`; texts in double quotes, a doubled quote inside;
// blank lines and lines starting with "#" are skipped). Directives:
//   @clock yyyy-mm-dd hh:mm:ss   fixes the clock (CreationDate, /ID)
//   @prefix TEXT                 fixes the resource prefix
//   @opener PROGRAM              the program OpenDoc starts
// Directives before the first member apply to the instance's construction; later ones to the
// next reset (Abort). For each member that answers or fills out-values the driver prints one
// line "Member: results"; whenever a member recorded an error it prints
// "Error: number | source | description", and for an error raised to the caller
// "Raised: number | description".
//
// Members are registered by the command files of this folder (one per part of the engine), so
// each part adds its own lines without touching the others.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "pdf/testing/engine_access.h"
#include "pdf/vbpdf.h"

namespace pdfscript {

struct Call {
    std::string member;
    std::vector<std::string> args; // texts already converted to the engine's code page
    std::vector<bool> quoted;      // whether each argument was written in quotes
    int line = 0;
};

class Context {
public:
    Context(vorn::pdf::vbPDF& pdf, std::ostream& out)
        : pdf(pdf), doc(vorn::pdf::test_access::Internals(pdf)), out(out) {}
    // Prints "Member: text" (engine bytes converted to UTF-8).
    void Print(const std::string& member, const std::string& text);
    vorn::pdf::vbPDF& pdf;
    // The document behind it, for the internal routines a script may call and the state the
    // driver prints.
    vorn::pdf::Document& doc;
    std::ostream& out;
};

using Handler = std::function<void(Context&, const Call&)>;

// Registers members by name; used at static initialisation by each command file.
struct Registrar {
    Registrar(std::initializer_list<std::pair<const char*, Handler>> commands);
};

// Arguments by position (0-based), with a default when the script leaves one out.
std::string Text(const Call& c, std::size_t i, const std::string& def = "");
float Single(const Call& c, std::size_t i, float def = 0);
std::int32_t Long(const Call& c, std::size_t i, std::int32_t def = 0);
bool Flag(const Call& c, std::size_t i, bool def = false);
// A number as the driver prints it: shortest text that reads back to the same value.
std::string Num(double v);
// A text in double quotes with quotes doubled (engine bytes, for Print).
std::string Quoted(const std::string& engineText);

} // namespace pdfscript
