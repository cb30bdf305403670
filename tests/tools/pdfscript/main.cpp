/*
 * Runs a script line by line: each line is split into words, its arguments are converted to engine
 * bytes, and the handler found under the first word is called. Handlers fetch their arguments with
 * Text, Single, Long and Flag, and print through Context::Print, which converts back to UTF-8. The
 * engine instance is created at the first known member and then shared by the rest of the script,
 * so state carries over from line to line. Errors of the engine are part of the normal output and
 * leave the exit status at 0; a fault in the script itself ends the run with 2.
 */
#include <charconv>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>

#include "pdf/codepages.h"
#include "pdfscript.h"
#include "platform/codec.h"

namespace pdfscript {

namespace {

std::map<std::string, Handler>& Commands() {
    // Registrars in other source files run during static initialisation, in no fixed order between
    // files. A local static is built at the first call, so the map exists whichever Registrar
    // comes first.
    static std::map<std::string, Handler> commands;
    return commands;
}

// Script texts are UTF-8 (converted to code page 1252 for the engine); bytes that are not
// UTF-8 are taken as they are.
std::string ToEngine(const std::string& s) {
    return vorn::platform::isValidUtf8(s) ? vorn::pdf::Utf8ToCodePage(s, 0) : s;
}

// Splits a script line into words; quoted texts keep blanks, "" inside is one quote.
bool Tokenize(const std::string& line, std::vector<std::string>& words, std::vector<bool>& quoted) {
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        if (i >= line.size())
            break;
        // A quote is special only at the start of a word: `ab"c d"` gives the two words `ab"c` and
        // `d"`.
        if (line[i] == '"') {
            std::string w;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                if (line[i] == '"') {
                    // The doubled quote must be tested before the closing one. `"a""b"` gives a"b,
                    // while `""` at the end of a line closes at once and gives an empty word that
                    // still counts as an argument.
                    if (i + 1 < line.size() && line[i + 1] == '"') {
                        w.push_back('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                w.push_back(line[i++]);
            }
            if (!closed)
                return false;
            words.push_back(w);
            quoted.push_back(true);
        } else {
            std::size_t b = i;
            while (i < line.size() && line[i] != ' ' && line[i] != '\t')
                ++i;
            words.push_back(line.substr(b, i - b));
            quoted.push_back(false);
        }
    }
    return true;
}

bool ParseClock(const std::string& text, vorn::pdf::LocalDateTime& t) {
    // All six numbers must be read; without seconds sscanf returns 5 and the clock is refused,
    // though t may already be partly filled.
    return std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d", &t.year, &t.month, &t.day, &t.hour,
                       &t.minute, &t.second) == 6;
}

} // namespace

Registrar::Registrar(std::initializer_list<std::pair<const char*, Handler>> commands) {
    // Names must be unique across the command files, because a later registration replaces an
    // earlier one.
    for (const auto& [name, handler] : commands)
        Commands()[name] = handler;
}

void Context::Print(const std::string& member, const std::string& text) {
    out << member << ": " << vorn::pdf::CodePageToUtf8(text, 0) << "\n";
}

std::string Text(const Call& c, std::size_t i, const std::string& def) {
    return i < c.args.size() ? c.args[i] : def;
}

float Single(const Call& c, std::size_t i, float def) {
    if (i >= c.args.size())
        return def;
    const std::string& a = c.args[i];
    float v = 0;
    auto r = std::from_chars(a.data(), a.data() + a.size(), v);
    // The whole word must be used up: for "12pt" the parse stops at the p and the word is
    // rejected, as is an empty one.
    if (r.ec != std::errc() || r.ptr != a.data() + a.size())
        throw std::invalid_argument("not a number: " + a);
    return v;
}

std::int32_t Long(const Call& c, std::size_t i, std::int32_t def) {
    if (i >= c.args.size())
        return def;
    const std::string& a = c.args[i];
    // Parsing in 64 bits lets a script write a full 32-bit pattern: 0xFFFFFFFF is read as
    // 4294967295, and the cast at the end turns it into -1.
    std::int64_t v = 0;
    const char* b = a.data();
    const char* e = a.data() + a.size();
    int base = 10;
    bool neg = false;
    if (b < e && *b == '-')
        neg = true, ++b;
    // The sign is taken off first so that a prefix may follow it: -0x10 is read as 16 in base 16
    // and returned as -16. A bare "0x" stays decimal and fails at the x.
    if (e - b > 2 && b[0] == '0' && (b[1] == 'x' || b[1] == 'X'))
        base = 16, b += 2;
    auto r = std::from_chars(b, e, v, base);
    if (r.ec != std::errc() || r.ptr != e)
        throw std::invalid_argument("not an integer: " + a);
    return static_cast<std::int32_t>(neg ? -v : v);
}

bool Flag(const Call& c, std::size_t i, bool def) {
    if (i >= c.args.size())
        return def;
    const std::string& a = c.args[i];
    if (a == "True" || a == "true" || a == "1" || a == "-1")
        return true;
    if (a == "False" || a == "false" || a == "0")
        return false;
    throw std::invalid_argument("not a flag: " + a);
}

std::string Num(double v) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

std::string Quoted(const std::string& engineText) {
    // Document bytes: Print converts the whole line to UTF-8 once.
    std::string q = "\"";
    // This mirrors Tokenize, so a printed text can be used as a script argument again: a"b becomes
    // "a""b".
    for (char c : engineText) {
        if (c == '"')
            q += "\"\"";
        else
            q += c;
    }
    return q + "\"";
}

} // namespace pdfscript

int main(int argc, char** argv) {
    using namespace pdfscript;
    if (argc != 2) {
        std::cerr << "usage: pdfscript SCRIPT\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << "pdfscript: cannot read " << argv[1] << "\n";
        return 2;
    }
    vorn::pdf::EngineHooks hooks;
    std::unique_ptr<vorn::pdf::vbPDF> pdf;
    // The context holds references into the engine instance, so it is declared after it and
    // destroyed before it.
    std::unique_ptr<Context> ctx;
    std::string line;
    int number = 0;
    int status = 0;
    while (std::getline(in, line)) {
        ++number;
        // The file is opened in binary mode, so a CRLF line keeps its carriage return; left in
        // place, it would join the last word and make a number there unreadable.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::size_t b = line.find_first_not_of(" \t");
        if (b == std::string::npos || line[b] == '#')
            continue;
        line = line.substr(b);
        if (line[0] == '@') {
            std::size_t sp = line.find(' ');
            std::string directive = line.substr(0, sp);
            // The value is everything after the first space, without tokenising or code page
            // conversion, so quotes in it are kept.
            std::string rest = sp == std::string::npos ? "" : line.substr(sp + 1);
            if (directive == "@clock") {
                vorn::pdf::LocalDateTime t;
                if (!ParseClock(rest, t)) {
                    std::cerr << "pdfscript: line " << number << ": bad clock\n";
                    return 2;
                }
                // The lambda captures t by value because it outlives this block.
                auto fixed = [t]() { return t; };
                hooks.clock = fixed;
                if (pdf)
                    ctx->doc.hooks().clock = fixed;
            } else if (directive == "@prefix") {
                hooks.fixedPrefix = rest;
                if (pdf)
                    ctx->doc.hooks().fixedPrefix = rest;
            } else if (directive == "@opener") {
                hooks.opener = rest;
                if (pdf)
                    ctx->doc.hooks().opener = rest;
            } else {
                std::cerr << "pdfscript: line " << number << ": unknown directive " << directive
                          << "\n";
                return 2;
            }
            continue;
        }
        Call call;
        call.line = number;
        std::vector<std::string> words;
        if (!Tokenize(line, words, call.quoted)) {
            std::cerr << "pdfscript: line " << number << ": unclosed quote\n";
            return 2;
        }
        call.member = words[0];
        // Dropping the member's own entry makes quoted[i] belong to args[i].
        call.quoted.erase(call.quoted.begin());
        for (std::size_t i = 1; i < words.size(); ++i)
            call.args.push_back(ToEngine(words[i]));
        auto it = Commands().find(call.member);
        if (it == Commands().end()) {
            std::cerr << "pdfscript: line " << number << ": unknown member " << call.member << "\n";
            return 2;
        }
        if (!pdf) {
            pdf = std::make_unique<vorn::pdf::vbPDF>(hooks);
            ctx = std::make_unique<Context>(*pdf, std::cout);
        }
        // Comparing serials shows whether this call recorded an error, even one with the same
        // number and text as the error before it.
        const std::uint32_t serial = ctx->doc.errors().serial();
        try {
            it->second(*ctx, call);
        } catch (const vorn::pdf::RuntimeError& e) {
            // The script goes on after a raised error, and the serial check below still runs, so
            // one call can print both a Raised and an Error line.
            std::cout << "Raised: " << e.number() << " | "
                      << vorn::pdf::CodePageToUtf8(e.description(), 0) << "\n";
        } catch (const std::invalid_argument& e) {
            std::cerr << "pdfscript: line " << number << ": " << e.what() << "\n";
            status = 2;
            break;
        }
        if (ctx->doc.errors().serial() != serial) {
            std::cout << "Error: " << pdf->ErrNumber() << " | " << pdf->ErrSource() << " | "
                      << vorn::pdf::CodePageToUtf8(pdf->ErrDescription(), 0) << "\n";
        }
    }
    std::cout.flush();
    return status;
}
