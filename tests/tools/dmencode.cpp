// Test driver of the DataMatrix class:
//   dmencode [--rect] [--size N] [--quiet N] [--bmp FILE] [--module N] [--tilde] [--utf8]
//            [--markers] TEXT
// prints the Encode result, then (on success) the data codewords and the error-correction
// codewords (decimal, blank-separated, one line each) and the matrix rows as 0/1 lines. With
// --bmp the symbol is also written as a BMP file (--module pixels per module, default 4).
// TEXT is taken from the UTF-8 command line into the Windows-1252 bytes the class encodes;
// an argument that is not UTF-8 is passed byte for byte.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>

#include "platform/codec.h"
#include "print/barcode/datamatrix.h"

namespace {

int Usage() {
    std::cerr << "usage: dmencode [--rect] [--size N] [--quiet N] [--bmp FILE] [--module N] "
                 "[--tilde] [--utf8] [--markers] TEXT\n";
    return 64;
}

// The Windows-1252 bytes of a UTF-8 text; nothing when the text is not UTF-8 or holds a
// character that the code page lacks.
std::optional<std::string> Utf8ToCp1252(const std::string& in) {
    std::string out;
    for (std::size_t i = 0; i < in.size();) {
        const long cp = vorn::platform::decodeUtf8(in, i);
        const int byte = cp < 0 ? -1 : vorn::platform::unicodeToCp1252(static_cast<char32_t>(cp));
        if (byte < 0)
            return std::nullopt;
        out += static_cast<char>(byte);
    }
    return out;
}

bool ReadInt(const char* text, int& value) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || v < -2147483647L || v > 2147483647L)
        return false;
    value = static_cast<int>(v);
    return true;
}

void PrintLine(const std::vector<std::uint8_t>& cw, std::size_t from, std::size_t to) {
    std::string line;
    for (std::size_t i = from; i < to && i < cw.size(); ++i) {
        if (i > from)
            line += ' ';
        line += std::to_string(cw[i]);
    }
    std::cout << line << '\n';
}

} // namespace

int main(int argc, char** argv) {
    vorn::print::barcode::vbDataMatrix dm;
    std::string bmpPath;
    int moduleSize = 4;
    const char* text = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        int v = 0;
        if (a == "--rect") {
            dm.Rectangle(true);
        } else if (a == "--tilde") {
            dm.ApplyTilde(true);
        } else if (a == "--utf8") {
            dm.UTF8(true);
        } else if (a == "--markers") {
            dm.ShowMarkers(true);
        } else if ((a == "--size" || a == "--quiet" || a == "--module") && i + 1 < argc &&
                   ReadInt(argv[i + 1], v)) {
            ++i;
            if (a == "--size")
                dm.MatrixSize(v);
            else if (a == "--quiet")
                dm.QuietZone(v);
            else
                moduleSize = v;
        } else if (a == "--bmp" && i + 1 < argc) {
            bmpPath = argv[++i];
        } else if (a == "--") {
            if (i + 1 != argc - 1)
                return Usage();
            text = argv[++i];
        } else if (a.rfind("--", 0) == 0 || text != nullptr) {
            return Usage();
        } else {
            text = argv[i];
        }
    }
    if (text == nullptr)
        return Usage();
    std::optional<std::string> bytes = Utf8ToCp1252(text);
    const std::string input = bytes ? *bytes : std::string(text);

    const std::int16_t result = dm.Encode(input);
    std::cout << result << '\n';
    if (result != vorn::print::barcode::dm::kDone)
        return 0;
    const auto& cw = dm.Codewords();
    const std::size_t data = static_cast<std::size_t>(dm.DataCodewordCount());
    PrintLine(cw, 0, data);
    PrintLine(cw, data, cw.size());
    for (int r = 0; r < dm.Rows(); ++r) {
        std::string line;
        for (int c = 0; c < dm.Cols(); ++c)
            line += static_cast<char>('0' + dm.Module(c, r));
        std::cout << line << '\n';
    }
    if (!bmpPath.empty()) {
        std::ofstream out(bmpPath, std::ios::binary);
        const std::string bmp = dm.GetBMP(moduleSize);
        out.write(bmp.data(), static_cast<std::streamsize>(bmp.size()));
        if (!out) {
            std::cerr << "dmencode: cannot write " << bmpPath << '\n';
            return 1;
        }
    }
    return 0;
}
