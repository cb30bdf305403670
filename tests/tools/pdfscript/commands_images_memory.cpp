// pdfscript members of images from memory, image patterns and gradients. Byte arrays are
// given as a file whose bytes the driver reads (AddImage) or as hexadecimal text with optional
// blanks (AddImagePattern); the engine itself reads no file for them.
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "pdfscript.h"

namespace pdfscript {
namespace {

std::vector<std::uint8_t> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::invalid_argument("cannot read " + path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::uint8_t> HexBytes(const std::string& text) {
    std::vector<std::uint8_t> out;
    int high = -1;
    for (char ch : text) {
        if (ch == ' ')
            continue;
        int d = ch >= '0' && ch <= '9'   ? ch - '0'
                : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10
                : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10
                                         : -1;
        if (d < 0)
            throw std::invalid_argument("not hexadecimal: " + text);
        if (high < 0) {
            high = d;
        } else {
            out.push_back(static_cast<std::uint8_t>(high * 16 + d));
            high = -1;
        }
    }
    if (high >= 0)
        throw std::invalid_argument("odd hexadecimal digits: " + text);
    return out;
}

Registrar imagesMemory({
    // AddImage alias bytes-file [frame mask]: prints the answer quoted.
    {"AddImage",
     [](Context& c, const Call& a) {
         c.Print("AddImage", Quoted(c.pdf.AddImage(Text(a, 0), FileBytes(Text(a, 1)), Long(a, 2, 1),
                                                   Text(a, 3))));
     }},
    // AddImagePattern alias width height samples-hex palette-hex [mask]
    {"AddImagePattern",
     [](Context& c, const Call& a) {
         c.Print("AddImagePattern", Quoted(c.pdf.AddImagePattern(
                                        Text(a, 0), Long(a, 1), Long(a, 2), HexBytes(Text(a, 3)),
                                        HexBytes(Text(a, 4)), Text(a, 5))));
     }},
    // AddGradient alias style start end xs ys xe ye rs re extend-before extend-after
    {"AddGradient",
     [](Context& c, const Call& a) {
         c.pdf.AddGradient(Text(a, 0), Long(a, 1), Text(a, 2), Text(a, 3), Single(a, 4),
                           Single(a, 5), Single(a, 6), Single(a, 7), Single(a, 8), Single(a, 9),
                           Flag(a, 10), Flag(a, 11));
     }},
    {"FormatBoolean",
     [](Context& c, const Call& a) {
         c.Print("FormatBoolean", vorn::pdf::ObjectWriter::FormatBoolean(Flag(a, 0)));
     }},
});

} // namespace
} // namespace pdfscript
