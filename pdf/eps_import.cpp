// EPS and Illustrator import: the path and paint operators of a plain-text file are replayed
// line by line into the open content stream, inside one q/Q pair. A copied line that carries
// text operators or a "Q" the file never opened is cleaned first, and a "q" the file leaves
// open is closed before the importer's own "Q".
#include <cmath>
#include <functional>
#include <sstream>
#include <utility>

#include "pdf/detail/content_output.h"
#include "pdf/detail/document.h"
#include "pdf/detail/image_output.h"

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
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
        } else {
            cur.push_back(c);
        }
    }
    if (!cur.empty())
        lines.push_back(cur);
    return lines;
}

bool StartsWith(const std::string& s, const char* p) { return s.rfind(p, 0) == 0; }

// The leading number of a field, 0 when it has none (as Val reads it).
double LeadingNumber(const std::string& f) {
    std::size_t i = 0;
    std::string n;
    if (i < f.size() && (f[i] == '-' || f[i] == '+'))
        n.push_back(f[i++]);
    bool dot = false;
    while (i < f.size() && ((f[i] >= '0' && f[i] <= '9') || (f[i] == '.' && !dot))) {
        if (f[i] == '.')
            dot = true;
        n.push_back(f[i++]);
    }
    if (n.empty() || n == "-" || n == "+" || n == "." || n == "-." || n == "+.")
        return 0;
    return std::strtod(n.c_str(), nullptr);
}

bool IsTextOperator(std::string_view op) {
    static const char* const kText[] = {"BT", "ET", "Tc", "Tw", "Tz", "TL", "Tf", "Tr", "Ts", "Td",
                                        "TD", "Tm", "T*", "Tj", "TJ", "'",  "\"", "d0", "d1"};
    for (const char* t : kText)
        if (op == t)
            return true;
    return false;
}

// A copied line as it may stand in the page: text operators (with their operands) are dropped,
// and so is a "Q" that closes no "q" of the file; `depth` counts the file's open "q". A line
// with a string that never closes (or a stray closing bracket) is dropped whole.
std::string CheckedLine(const std::string& line, int& openDepth) {
    int depth = openDepth; // taken over only when the line is kept
    std::string out;
    bool dropped = false;
    std::size_t operandsFrom = 0; // start of the current operator's operands
    std::size_t i = 0;
    const std::size_t n = line.size();
    // The white space of a content stream (NUL included).
    auto white = [&](char c) {
        return c == ' ' || c == '\t' || c == '\f' || c == '\0' || c == '\n';
    };
    while (i < n) {
        if (white(line[i])) {
            ++i;
            continue;
        }
        const std::size_t begin = i;
        const char c = line[i];
        bool isOperator = false;
        if (c == '%') {
            dropped = true; // a comment to the end of the line: left out
            break;
        }
        if (c == '(') {
            int nest = 0;
            for (; i < n; ++i) {
                if (line[i] == '\\') {
                    ++i;
                    continue;
                }
                if (line[i] == '(')
                    ++nest;
                else if (line[i] == ')' && --nest == 0) {
                    ++i;
                    break;
                }
            }
            // A string left open would swallow the rest of the page's content.
            if (nest != 0)
                return {};
        } else if (c == '<' || c == '>') {
            if (i + 1 < n && line[i + 1] == c) {
                i += 2;
            } else if (c == '<') {
                const std::size_t e = line.find('>', i);
                if (e == std::string::npos)
                    return {};
                i = e + 1;
            } else {
                return {}; // a ">" that closes nothing
            }
        } else if (c == ')') {
            return {}; // a ")" that closes nothing
        } else if (c == '[' || c == ']' || c == '{' || c == '}') {
            ++i;
        } else {
            ++i;
            while (i < n && !white(line[i]) &&
                   std::string_view("()<>[]{}/%").find(line[i]) == std::string_view::npos)
                ++i;
            const char f = line[begin];
            isOperator = f != '/' && !((f >= '0' && f <= '9') || f == '-' || f == '+' || f == '.');
        }
        if (!isOperator)
            continue;
        const std::string_view op(line.data() + begin, i - begin);
        bool keep = true;
        if (op == "q") {
            ++depth;
        } else if (op == "Q") {
            if (depth > 0)
                --depth;
            else
                keep = false;
        } else if (IsTextOperator(op)) {
            keep = false;
        }
        if (keep) {
            if (!out.empty())
                out.push_back(' ');
            std::string_view part(line.data() + operandsFrom, i - operandsFrom);
            while (!part.empty() && white(part.front()))
                part.remove_prefix(1);
            out.append(part);
        } else {
            dropped = true;
        }
        operandsFrom = i;
    }
    openDepth = depth;
    return dropped ? out : line;
}

std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// The markers of an EPS file, each at its last occurrence (-1 = none), and its bounding box.
// Only one bounding box is used (a header may defer it to the trailer with "(atend)"): the
// last one that holds four numbers.
struct EpsMarkers {
    long endSetup = -1, endProlog = -1, boxLine = -1, pageTrailer = -1, showpage = -1;
    double llx = 0, lly = 0, urx = 0, ury = 0;
};

void ReadBoundingBox(const std::string& l, long at, EpsMarkers& m) {
    std::istringstream f(l.substr(14));
    std::vector<std::string> fields;
    std::string w;
    while (f >> w)
        fields.push_back(w);
    if (fields.size() < 4 || fields[0].find_first_of("0123456789") == std::string::npos)
        return;
    m.llx = LeadingNumber(fields[0]);
    m.lly = LeadingNumber(fields[1]);
    m.urx = LeadingNumber(fields[2]);
    m.ury = LeadingNumber(fields[3]);
    m.boxLine = at;
}

EpsMarkers FindEpsMarkers(const std::vector<std::string>& lines) {
    EpsMarkers m;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        const long at = static_cast<long>(i);
        if (StartsWith(l, "showpage"))
            m.showpage = at;
        if (l.empty() || l[0] != '%')
            continue;
        if (StartsWith(l, "%%BoundingBox:"))
            ReadBoundingBox(l, at, m);
        else if (StartsWith(l, "%%EndSetup"))
            m.endSetup = at;
        else if (StartsWith(l, "%%EndProlog"))
            m.endProlog = at;
        else if (StartsWith(l, "%%PageTrailer"))
            m.pageTrailer = at;
    }
    return m;
}

// The operator at the end of a line of the file's body: one or two characters after a
// blank (or the whole line of one character); "" for any other line.
std::string TrailingOperator(const std::string& l) {
    const std::size_t n = l.size();
    if (n == 1 || (n >= 2 && l[n - 2] == ' '))
        return l.substr(n - 1);
    if (n > 2 && l[n - 3] == ' ')
        return l.substr(n - 2);
    return {};
}

// Replays the path and colour operators of the file's body into the content. Every line goes
// through the check: the file's operators stay inside the importer's q/Q pair and never
// reach the page's text state.
class EpsReplay {
public:
    explicit EpsReplay(std::function<void(const std::string&)> add) : add_(std::move(add)) {}

    void Line(std::string l) {
        while (!l.empty() && (l.back() == ' ' || l.back() == '\t'))
            l.pop_back();
        if (l.empty() || l[0] == '%' || l[0] == '/' || l[0] == '(')
            return;
        const std::string op = TrailingOperator(l);
        if (op.empty())
            return;
        if (op.size() == 1 && std::string("mlvyckKgGJjwMdn").find(op[0]) != std::string::npos) {
            Copy(l);
            pathOpen_ = true;
            painted_ = false;
        } else if (op == "s" || op == "S") {
            if (!painted_)
                Copy(l);
        } else if (op == "Y" || op == "N" || op == "L" || op == "C" || op == "V") {
            Copy(Lower(l));
            pathOpen_ = true;
        } else if (op == "f" || op == "F" || op == "b" || op == "B") {
            if (pathOpen_ && !painted_)
                add_(op == "f" || op == "F" ? std::string("f*") : op + "*");
            pathOpen_ = false;
            painted_ = true;
        } else if (op == "Xa") {
            Copy(l.substr(0, l.size() - 2) + "rg");
        } else if (op == "XR") {
            Copy(l.substr(0, l.size() - 2) + "G");
        }
    }

    // Closes the file's own "q" still open, then the importer's.
    void Finish() {
        for (; depth_ > 0; --depth_)
            add_("Q");
        add_("Q");
    }

private:
    void Copy(const std::string& line) {
        const std::string checked = CheckedLine(line, depth_);
        if (!checked.empty())
            add_(checked);
    }

    std::function<void(const std::string&)> add_;
    bool pathOpen_ = false, painted_ = false;
    int depth_ = 0; // the file's own "q" still open
};

} // namespace

void DrawEPS(Document& doc, const std::string& path, float& x, float& y, float& width,
             float& height) {
    std::string data;
    if (!ReadVectorFile(doc, path, data))
        return;
    const std::vector<std::string> lines = ReadLines(data);
    const EpsMarkers m = FindEpsMarkers(lines);

    if (m.boxLine >= 0) {
        const double extW = m.urx - m.llx, extH = m.ury - m.lly;
        const float scale = doc.geometry().scale();
        if (extW == 0 || extH == 0 || scale == 0) {
            // The factors are undefined: nothing is drawn.
            doc.errors().Record("DrawImage", path, err::kDivisionByZero, "Division by zero");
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
        AddToContent(doc, "q");
        AddToContent(doc, doc.writer().FormatNumber(sx) + " 0 0 " + doc.writer().FormatNumber(sy) +
                              " " + FormatCoord(doc, x) + " " + FormatCoord(doc, y) + " cm");
        AddToContent(doc, "1 0 0 -1 " + doc.writer().FormatNumber(static_cast<float>(-m.llx)) +
                              " " + doc.writer().FormatNumber(static_cast<float>(m.ury)) + " cm");
    } else {
        // Without a bounding box the file is replayed as it stands, still inside q/Q so that
        // its colours and widths do not leak into the page.
        AddToContent(doc, "q");
    }

    const long from = m.endSetup >= 0 ? m.endSetup : m.endProlog >= 0 ? m.endProlog : m.boxLine;
    const long to = m.pageTrailer >= 0 ? m.pageTrailer : m.showpage;
    EpsReplay replay([&doc](const std::string& line) { AddToContent(doc, line); });
    if (to >= 0)
        for (long i = from + 1; i < to && i < static_cast<long>(lines.size()); ++i)
            replay.Line(lines[static_cast<std::size_t>(i)]);
    replay.Finish();
}

} // namespace vorn::pdf
