// The DataMatrix class's output formats: BMP, EPS, block-character text, HTML, SVG, a drawing
// surface in millimetres and a Windows metafile. All of them read the last symbol built,
// quiet zone included; a module is dark when its value is not 0.
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <string>

#include "print/barcode/datamatrix.h"
#include "print/barcode/errors.h"

namespace vorn::print::barcode {

namespace {

// Largest signed 16-bit value, used as the upper limit for a picture's width and height in pixels
// or units.
constexpr long long kMax16 = 32767;
constexpr const char* kCrLf = "\r\n";

// Emits the low byte first by shifting, so the result does not depend on the host's byte order:
// 0x1234 becomes 34 12. Bits above the low sixteen are dropped silently, so callers must pass
// values that fit.
void PutLE16(std::string& out, unsigned v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}

void PutLE32(std::string& out, unsigned long v) {
    PutLE16(out, static_cast<unsigned>(v & 0xFFFF));
    PutLE16(out, static_cast<unsigned>((v >> 16) & 0xFFFF));
}

std::string Num(long long v) { return std::to_string(v); }

// Appends text pieces and numbers without temporaries: the module lines of the big symbols run
// to tens of thousands.
class Text {
public:
    explicit Text(std::string& out) : out_(out) {}
    Text& operator<<(std::string_view s) {
        out_.append(s);
        return *this;
    }
    // The longest long long takes 20 characters with its sign, so the conversion cannot run out of
    // room and its error code is not examined. to_chars writes no terminating zero, hence the
    // append by range.
    Text& operator<<(long long v) {
        char buf[24];
        const auto r = std::to_chars(buf, buf + sizeof buf, v);
        out_.append(buf, r.ptr);
        return *this;
    }
    Text& operator<<(int v) { return *this << static_cast<long long>(v); }

private:
    // Held by reference, so the string must outlive this object. Writes land in it at once and
    // keep their order with text that the caller appends directly.
    std::string& out_;
};

} // namespace

// Guards the pixel formats before they allocate or write anything. Negative sizes are tested
// first, so a negative height is reported as an invalid call even when the width is too large.
// Zero passes and gives a picture without modules. Callers multiply in long long, so an oversized
// module reaches this test instead of overflowing an int.
void vbDataMatrix::CheckDimensions(long long w, long long h) const {
    if (w < 0 || h < 0)
        throw BarcodeError(err::kInvalidCall, "Invalid procedure call or argument");
    if (w > kMax16 || h > kMax16)
        throw BarcodeError(err::kOverflow, "Overflow");
}

// Writes a one-bit-per-pixel bitmap: headers, a two-colour palette, then the pixel rows. Since
// palette entry 0 is white, only dark modules need their bits set.
std::string vbDataMatrix::GetBMP(int moduleSize) const {
    const long long s = moduleSize;
    const long long w = s * Cols(), h = s * Rows();
    CheckDimensions(w, h);
    // Pixels are packed eight to a byte and each row is padded to a multiple of four bytes, as the
    // format demands. A width of 36 needs 5 bytes and is stored in 8.
    const std::size_t rowBytes = static_cast<std::size_t>(((w + 7) / 8 + 3) / 4 * 4);

    std::string out;
    out.reserve(62 + rowBytes * static_cast<std::size_t>(h));
    out += "BM";
    PutLE32(out, 0); // file size left 0
    PutLE32(out, 0);
    // Offset of the pixel data: 14 bytes of file header, 40 of info header and two palette entries
    // of 4 bytes. It must change if any of these do.
    PutLE32(out, 62);
    PutLE32(out, 40);
    PutLE32(out, static_cast<unsigned long>(w));
    PutLE32(out, static_cast<unsigned long>(h));
    PutLE16(out, 1);
    PutLE16(out, 1);
    PutLE32(out, 0);
    PutLE32(out, 0);
    PutLE32(out, 3621);
    PutLE32(out, 3621);
    PutLE32(out, 0);
    PutLE32(out, 0);
    // The explicit length is needed because the entries contain zero bytes, at which a plain C
    // string append would stop.
    out.append("\xFF\xFF\xFF\x00", 4); // palette 0 white
    out.append("\x00\x00\x00\x00", 4); // palette 1 black

    std::string line(rowBytes, '\0');
    // A positive height in the header means the rows are stored bottom-up, so the last module row
    // is written first.
    for (int r = Rows() - 1; r >= 0; --r) {
        // The buffer is reused, so dark bits of the previous module row must be cleared.
        std::fill(line.begin(), line.end(), '\0');
        for (int c = 0; c < Cols(); ++c) {
            if (Module(c, r) == 0)
                continue;
            // The leftmost pixel is the highest bit of its byte: x = 10 falls in byte 1 with mask
            // 0x80 >> 2 = 0x20.
            for (long long x = s * c; x < s * (c + 1); ++x)
                line[static_cast<std::size_t>(x >> 3)] |= static_cast<char>(0x80 >> (x & 7));
        }
        // The pixel lines of one module row are identical, so the line is built once and repeated
        // s times.
        for (long long k = 0; k < s; ++k)
            out += line;
    }
    return out;
}

// Stamps the file with the current local time. The overload taking a time does the work and gives
// repeatable output for a fixed time.
std::string vbDataMatrix::GetEPS(int moduleSize) const {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    return GetEPS(moduleSize, local);
}

std::string vbDataMatrix::GetEPS(int moduleSize, const std::tm& when) const {
    static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const long long s = moduleSize;
    const long long w = s * Cols(), h = s * Rows();
    CheckDimensions(w, h);

    char date[64];
    // The names come from fixed English tables rather than the locale. The double modulo keeps the
    // indexes inside them even for out-of-range fields: weekday -1 becomes 6, month 13 becomes 1.
    std::snprintf(date, sizeof date, "%s %s %d %02d:%02d:%02d %d",
                  kDays[(when.tm_wday % 7 + 7) % 7], kMonths[(when.tm_mon % 12 + 12) % 12],
                  when.tm_mday, when.tm_hour, when.tm_min, when.tm_sec, when.tm_year + 1900);
    std::string dateText = date;
    for (char& c : dateText)
        if (c == '.')
            c = ':';

    std::string out;
    out.reserve(static_cast<std::size_t>(Rows()) * static_cast<std::size_t>(Cols()) * 40 + 1024);
    // Appends the text as it stands, not as a format string, so the doubled percent signs below
    // reach the output as the two characters that structuring comments start with.
    auto line = [&out](const std::string& text) {
        out += text;
        out += kCrLf;
    };
    line("%!PS-Adobe-3.0 EPSF-3.0");
    line("%%Creator: vbDataMatrix 2020.1");
    line("%%Title: datamatrix");
    line("%%CreationDate: " + dateText);
    line("%%BoundingBox: 0 0 " + Num(w) + " " + Num(h));
    line("%%DocumentData: Clean7Bit");
    line("%%EndComments");
    // The drawing code below relies on these short operators, so they must come first. `f` closes
    // the path and calls `F`, which fills only while `incompound` is false; `k` sets a CMYK
    // colour.
    for (const char* prolog :
         {"%%BeginProlog", "/bd { bind def } bind def", "/incompound false def", "/m { moveto } bd",
          "/l { lineto } bd", "/*U { /incompound false def f} bd", "/k { setcmykcolor } bd",
          "/c { curveto } bd", "/F { incompound not {fill} if } bd", "/f { closepath F } bd",
          "/S { stroke } bd", "/*u { /incompound true def } bd", "/K { k } bd", "%%EndProlog",
          "%%BeginSetup", "%%EndSetup"})
        line(prolog);
    // White background over the whole bounding box, painted before the modules because later fills
    // cover earlier ones.
    line("0.000 0.000 0.000 0.000 k");
    line("0 0 m");
    line("0 0 l");
    line(Num(w) + " 0 l");
    line(Num(w) + " " + Num(h) + " l");
    line("0 " + Num(h) + " l");
    line("f");
    line("*U");
    line("0.000 0.000 0.000 1.000 k");
    Text t(out);
    for (int r = 0; r < Rows(); ++r) {
        for (int c = 0; c < Cols(); ++c) {
            if (Module(c, r) == 0)
                continue;
            // PostScript's y axis points up while module rows count down, so y is the module's top
            // edge. With s = 3 and 12 rows, row 0 spans y = 36 down to 33.
            const long long x = s * c, y = s * (Rows() - r);
            t << x << " " << y << " m\r\n" << x << " " << y << " l\r\n";
            t << x + s << " " << y << " l\r\n" << x + s << " " << y - s << " l\r\n";
            t << x << " " << y - s << " l\r\nf\r\n";
        }
    }
    line("*U");
    line("%%Trailer");
    line("%%EOF");
    return out;
}

std::string vbDataMatrix::GetFont() const {
    std::string out;
    // One character cell covers two module rows, which takes half the lines: 11 rows give 6. With
    // an odd row count, the missing lower half of the last line counts as light.
    for (int r = 0; r < Rows(); r += 2) {
        for (int c = 0; c < Cols(); ++c) {
            const bool upper = Module(c, r) != 0;
            const bool lower = r + 1 < Rows() && Module(c, r + 1) != 0;
            // These are single bytes of the OEM code page (full, upper half and lower half block),
            // not UTF-8, so the text must be shown in that code page.
            out += upper ? (lower ? '\xDB' : '\xDF') : (lower ? '\xDC' : ' ');
        }
        out += kCrLf;
    }
    return out;
}

std::string vbDataMatrix::GetHTML(int moduleSize) const {
    const long long s = moduleSize;
    const long long w = s * Cols(), h = s * Rows();
    CheckDimensions(w, h);
    // The container's relative position makes the modules' absolute offsets count from its corner,
    // and its white background supplies the light modules. The zero font size keeps the
    // non-breaking spaces from stretching small boxes.
    std::string out =
        "<div style='font-size:0;background-color:#ffffff;position:relative;width:" + Num(w) +
        "px;height:" + Num(h) + "px;'>" + kCrLf;
    out.reserve(static_cast<std::size_t>(Rows()) * static_cast<std::size_t>(Cols()) * 60 + 256);
    Text t(out);
    for (int r = 0; r < Rows(); ++r)
        for (int c = 0; c < Cols(); ++c)
            if (Module(c, r) != 0)
                t << "  <div style='background-color:#000000;width:" << s << "px;height:" << s
                  << "px;position:absolute;left:" << s * c << "px;top:" << s * r
                  << "px;'>&nbsp;</div>\r\n";
    out += "</div>";
    out += kCrLf;
    return out;
}

std::string vbDataMatrix::GetSVG(int moduleSize) const {
    const long long s = moduleSize;
    const long long w = s * Cols(), h = s * Rows();
    CheckDimensions(w, h);
    std::string out;
    out.reserve(static_cast<std::size_t>(Rows()) * static_cast<std::size_t>(Cols()) * 40 +
                512); // about half are dark
    auto line = [&out](const std::string& text) {
        out += text;
        out += kCrLf;
    };
    line("<?xml version='1.0' standalone='no'?>");
    line("<!DOCTYPE svg PUBLIC '-//W3C//DTD SVG 1.1//EN' "
         "'http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd'>");
    line("<svg width='" + Num(w) + "' height='" + Num(h) +
         "' version='1.1' xmlns='http://www.w3.org/2000/svg'>");
    line("  <g id='datamatrix'>");
    // SVG paints in document order, so the background must precede the pattern group.
    line("    <g id='background' fill='#ffffff' stroke='#ffffff'><rect x='0' y='0' width='" +
         Num(w) + "' height='" + Num(h) + "' /></g>");
    line("    <g id='pattern' fill='#000000' stroke='#000000'>");
    Text t(out);
    // SVG's y axis points down like the module rows, so no flip is needed here. The ids carry
    // zero-based row and column numbers that count the quiet zone too.
    for (int r = 0; r < Rows(); ++r)
        for (int c = 0; c < Cols(); ++c)
            if (Module(c, r) != 0)
                t << "      <g id='R" << r << "C" << c << "' ><rect x='" << s * c << "' y='"
                  << s * r << "' width='" << s << "' height='" << s << "' /></g>\r\n";
    line("    </g>");
    line("  </g>");
    line("</svg>");
    return out;
}

// Draws with fractional sizes and positions in millimetres, without the 16-bit limit of the pixel
// formats. The given position is the corner of the quiet zone, so the first dark module lies
// further in.
void vbDataMatrix::ToPrinter(DrawingSurface& obj, double posLeft, double posTop,
                             double moduleSize) const {
    // The surface's scale mode and drawing settings are restored whatever happens while drawing.
    struct Restore {
        DrawingSurface& obj;
        DrawingSurface::ScaleMode mode;
        DrawingSurface::DrawSettings settings;
        ~Restore() {
            // An exception leaving a destructor would end the program, so failures while restoring
            // are swallowed. An exception from the drawing itself still reaches the caller.
            try {
                obj.SetDrawSettings(settings);
                obj.SetScaleMode(mode);
            } catch (...) {
            }
        }
    } restore{obj, obj.GetScaleMode(), obj.GetDrawSettings()};

    obj.SetScaleMode(DrawingSurface::ScaleMode::Millimeters);
    DrawingSurface::DrawSettings drawing;
    drawing.drawWidth = 1;
    drawing.drawStyle = 0; // solid
    drawing.drawMode = 13; // copy pen
    drawing.fillStyle = 0; // solid
    drawing.fillColor = 0; // black
    drawing.foreColor = 0; // black
    obj.SetDrawSettings(drawing);
    const double s = moduleSize;
    for (int r = 0; r < Rows(); ++r)
        for (int c = 0; c < Cols(); ++c)
            if (Module(c, r) != 0) {
                const double x = posLeft + s * c, y = posTop + s * r;
                obj.FillBox(x, y, x + s, y + s, 0);
            }
}

std::string vbDataMatrix::GetWMF(int moduleSize, bool background) const {
    // Sizes below 2, zero and negatives included, are raised to 2, so a negative module size is
    // not rejected here as it is in the other pixel formats.
    const long long s = moduleSize < 2 ? 2 : moduleSize;
    const long long w = s * Cols(), h = s * Rows();
    CheckDimensions(w, h);

    std::string records;
    // A rectangle record takes 7 words, or 14 bytes. The 12 extra places match the other records
    // when a background is drawn: 5 for it, 4 for the black pen and brush, 2 for the window and 1
    // for the end.
    records.reserve(static_cast<std::size_t>(14) *
                    static_cast<std::size_t>((Rows() * Cols() + 12)));
    unsigned long totalWords = 9; // the header
    unsigned recordCount = 0;
    auto record = [&](unsigned function, std::initializer_list<unsigned> params) {
        // A record's size counts itself (two words) and the function number (one word) besides the
        // parameters, so a rectangle with four parameters has size 7.
        const unsigned words = 3 + static_cast<unsigned>(params.size());
        PutLE32(records, words);
        PutLE16(records, function);
        for (unsigned p : params)
            PutLE16(records, p);
        totalWords += words;
        ++recordCount;
    };
    constexpr unsigned kCreatePen = 0x02FA, kSelectObject = 0x012D, kCreateBrush = 0x02FC,
                       kRectangle = 0x041B, kWindowExt = 0x020C, kWindowOrg = 0x020B;
    // A colour reference as two words: red and green, then blue and a zero byte.
    constexpr unsigned kWhiteLow = 0xFFFF, kWhiteHigh = 0x00FF, kBlackLow = 0, kBlackHigh = 0;
    const unsigned W = static_cast<unsigned>(w), H = static_cast<unsigned>(h);
    if (background) {
        record(kCreatePen, {0, 0, 0, kWhiteLow, kWhiteHigh});
        record(kSelectObject, {0});
        record(kCreateBrush, {0, kWhiteLow, kWhiteHigh, 0});
        record(kSelectObject, {1});
        // Metafile parameters run in the reverse order of the drawing call: bottom, right, top,
        // left. The window records likewise give y before x.
        record(kRectangle, {H, W, 0, 0});
    }
    record(kCreatePen, {0, 0, 0, kBlackLow, kBlackHigh});
    // Objects are numbered in order of creation and none is deleted. The background's pen and
    // brush take 0 and 1, so the black ones are 2 and 3 with it, 0 and 1 without. Adding or
    // reordering a create record shifts these numbers.
    record(kSelectObject, {background ? 2u : 0u});
    record(kCreateBrush, {0, kBlackLow, kBlackHigh, 0});
    record(kSelectObject, {background ? 3u : 1u});
    for (int r = 0; r < Rows(); ++r)
        for (int c = 0; c < Cols(); ++c)
            if (Module(c, r) != 0)
                record(kRectangle,
                       {static_cast<unsigned>(s * (r + 1)), static_cast<unsigned>(s * (c + 1)),
                        static_cast<unsigned>(s * r), static_cast<unsigned>(s * c)});
    record(kWindowExt, {H, W});
    record(kWindowOrg, {0, 0});
    const unsigned beforeEnd = recordCount;
    // The end record has no parameters and is 3 words long. It goes through the same helper so
    // that the total length in the header includes it.
    record(0x0000, {});

    std::string out;
    out.reserve(18 + records.size());
    PutLE16(out, 1);      // memory metafile
    PutLE16(out, 9);      // header size in words
    PutLE16(out, 0x0300); // version
    // The header is written last because this total is known only once the records are complete.
    PutLE32(out, totalWords);
    PutLE16(out, beforeEnd); // in the object-count field: the records before the end record
    PutLE32(out, 12);        // largest record
    PutLE16(out, 0);
    out += records;
    return out;
}

} // namespace vorn::print::barcode
