// EPS and Illustrator import: the path and paint operators of a plain-text file are replayed
// line by line into the open content stream, inside one q/Q pair.
#include <cmath>
#include <fstream>
#include <sstream>

#include "pdf/vbpdf.h"

namespace vorn::pdf {
namespace {

std::vector<std::string> ReadLines(const std::string& bytes) {
    // A line ends at CR, CR LF or LF (files from Unix tools use LF alone).
    std::vector<std::string> lines;
    std::string cur;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(cur);
            cur.clear();
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        } else {
            cur.push_back(c);
        }
    }
    if (!cur.empty()) lines.push_back(cur);
    return lines;
}

bool StartsWith(const std::string& s, const char* p) { return s.rfind(p, 0) == 0; }

// The leading number of a field, 0 when it has none (as Val reads it).
double LeadingNumber(const std::string& f) {
    std::size_t i = 0;
    std::string n;
    if (i < f.size() && (f[i] == '-' || f[i] == '+')) n.push_back(f[i++]);
    bool dot = false;
    while (i < f.size() && ((f[i] >= '0' && f[i] <= '9') || (f[i] == '.' && !dot))) {
        if (f[i] == '.') dot = true;
        n.push_back(f[i++]);
    }
    if (n.empty() || n == "-" || n == "+" || n == "." || n == "-." || n == "+.") return 0;
    return std::strtod(n.c_str(), nullptr);
}

std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

} // namespace

void vbPDF::DrawEPS(const std::string& path, float& x, float& y, float& width, float& height) {
    std::ifstream in(path, std::ios::binary);
    if (path.empty() || !in) {
        SetError("DrawImage", path, err::kFileNotFound, "File not found");
        return;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    const std::vector<std::string> lines = ReadLines(ss.str());

    // First pass: the markers, each remembered at its last occurrence. Only one bounding box
    // is used (a header may defer it to the trailer with "(atend)"): the last one that holds
    // four numbers.
    long endSetup = -1, endProlog = -1, boxLine = -1, pageTrailer = -1, showpage = -1;
    double llx = 0, lly = 0, urx = 0, ury = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        if (StartsWith(l, "showpage")) showpage = static_cast<long>(i);
        if (l.empty() || l[0] != '%') continue;
        if (StartsWith(l, "%%BoundingBox:")) {
            std::istringstream f(l.substr(14));
            std::vector<std::string> fields;
            std::string w;
            while (f >> w) fields.push_back(w);
            if (fields.size() >= 4 && fields[0].find_first_of("0123456789") != std::string::npos) {
                llx = LeadingNumber(fields[0]);
                lly = LeadingNumber(fields[1]);
                urx = LeadingNumber(fields[2]);
                ury = LeadingNumber(fields[3]);
                boxLine = static_cast<long>(i);
            }
        } else if (StartsWith(l, "%%EndSetup")) {
            endSetup = static_cast<long>(i);
        } else if (StartsWith(l, "%%EndProlog")) {
            endProlog = static_cast<long>(i);
        } else if (StartsWith(l, "%%PageTrailer")) {
            pageTrailer = static_cast<long>(i);
        }
    }

    if (boxLine >= 0) {
        const double extW = urx - llx, extH = ury - lly;
        const float scale = st_.scale;
        if (extW == 0 || extH == 0 || scale == 0) {
            // The factors are undefined: nothing is drawn.
            SetError("DrawImage", path, err::kDivisionByZero, "Division by zero");
            return;
        }
        if (width == 0 && height == 0) {
            width = static_cast<float>(20.0 * extW / (72.0 * scale));
            height = static_cast<float>(20.0 * extH / (72.0 * scale));
        } else if (width == 0) {
            width = static_cast<float>(height * extW / extH);
        } else if (height == 0) {
            height = static_cast<float>(width * extH / extW);
        }
        const float sx = static_cast<float>(scale * width / extW);
        const float sy = static_cast<float>(scale * height / extH);
        AddToContent("q");
        AddToContent(FormatNumber(sx) + " 0 0 " + FormatNumber(sy) + " " + FormatCoord(x) + " " +
                     FormatCoord(y) + " cm");
        AddToContent("1 0 0 -1 " + FormatNumber(static_cast<float>(-llx)) + " " +
                     FormatNumber(static_cast<float>(ury)) + " cm");
    } else {
        // Without a bounding box the file is replayed as it stands, still inside q/Q so that
        // its colours and widths do not leak into the page.
        AddToContent("q");
    }

    long from = endSetup >= 0 ? endSetup : endProlog >= 0 ? endProlog : boxLine;
    const long to = pageTrailer >= 0 ? pageTrailer : showpage;
    bool pathOpen = false, painted = false;
    if (to >= 0) {
        for (long i = from + 1; i < to && i < static_cast<long>(lines.size()); ++i) {
            std::string l = lines[static_cast<std::size_t>(i)];
            while (!l.empty() && (l.back() == ' ' || l.back() == '\t')) l.pop_back();
            if (l.empty() || l[0] == '%' || l[0] == '/' || l[0] == '(') continue;
            std::string op;
            const std::size_t n = l.size();
            if (n == 1 || l[n - 2] == ' ') op = l.substr(n - 1);
            else if (n > 2 && l[n - 3] == ' ') op = l.substr(n - 2);
            else continue;
            if (op.size() == 1 && std::string("mlvyckKgGJjwMdn").find(op[0]) != std::string::npos) {
                AddToContent(l);
                pathOpen = true;
                painted = false;
            } else if (op == "s" || op == "S") {
                if (!painted) AddToContent(l);
            } else if (op == "Y" || op == "N" || op == "L" || op == "C" || op == "V") {
                AddToContent(Lower(l));
                pathOpen = true;
            } else if (op == "f" || op == "F") {
                if (pathOpen && !painted) AddToContent("f*");
                pathOpen = false;
                painted = true;
            } else if (op == "b" || op == "B") {
                if (pathOpen && !painted) AddToContent(op + "*");
                pathOpen = false;
                painted = true;
            } else if (op == "Xa") {
                AddToContent(l.substr(0, n - 2) + "rg");
            } else if (op == "XR") {
                AddToContent(l.substr(0, n - 2) + "G");
            }
        }
    }
    AddToContent("Q");
}

} // namespace vorn::pdf
