/*
 * Turns texts into barcode font strings and paints barcodes that are kept in memory by path. The
 * public painting routines lead to PaintDataMatrix or PaintBars, which drop the path's old
 * picture, clear the canvas, draw, and have Save store a packed copy made by MemoryPicture. The
 * canvas can then be reused without touching that copy. The pointer that picture returns leads
 * into saved_, so it is no longer valid once its path is forgotten or painted again. bcodeCODE128
 * and drawROTATED work on their arguments alone.
 */
#include "print/barcode_pictures.h"

#include <algorithm>
#include <cmath>

#include "print/barcode/datamatrix.h"
#include "shell/services.h"

namespace vorn::print {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

barcode::Rgb ModuleColor(std::uint8_t value) {
    switch (value) {
    case 1:
        return barcode::kBlack;
    case 2:
        return barcode::kRed;
    case 3:
        return barcode::kBlue;
    case 4:
        return barcode::kGreen;
    default:
        return barcode::kWhite;
    }
}

// Results without a case of their own get the general text, so dmCREA has a message for whatever
// failure it meets.
const char* EncodeFailureText(std::int16_t result) {
    switch (result) {
    case 1:
        return "Non ci sono dati per creare il codice!";
    case 2:
        return "Troppi dati o dimensione matrice insufficiente!";
    case 3:
        return "Errore codificando i dati!";
    default:
        return "Errore gestendo i dati!";
    }
}

} // namespace

std::string bcodeITF(std::string& digits, bool checkDigit) {
    if (digits.empty())
        return "";
    if (!std::all_of(digits.begin(), digits.end(), IsDigit))
        return "";
    if (checkDigit) {
        // "12345" gives odd = 5 + 3 + 1 = 9 and even = 4 + 2 = 6, so s = 33 and the check digit is
        // 7. The outer % 10 turns a 10 into 0. The digit stays in the caller's string even when
        // the length test below then answers "".
        int odd = 0, even = 0;
        for (std::size_t k = 0; k < digits.size(); ++k) {
            const int d = digits[digits.size() - 1 - k] - '0';
            (k % 2 == 0 ? odd : even) += d; // k = 0 is position 1, the rightmost
        }
        const int s = 3 * odd + even;
        digits += static_cast<char>('0' + (10 - s % 10) % 10);
    }
    if (digits.size() % 2 != 0)
        return "";
    std::string out(1, '\xC9');
    for (std::size_t k = 0; k < digits.size(); k += 2) {
        const int v = (digits[k] - '0') * 10 + (digits[k + 1] - '0');
        // Pairs 0 to 93 become characters 33 to 126 and pairs 94 to 99 become 195 to 200, just
        // below the start character 201: 12 gives 45, 94 gives 195.
        out += static_cast<char>(v < 94 ? v + 33 : v + 101);
    }
    out += '\xCA';
    return out;
}

std::string bcodeCODE128(std::string_view text) {
    if (text.empty())
        return "";
    for (unsigned char c : text)
        if ((c < 32 || c > 126) && c != 203)
            return "";
    const std::size_t n = text.size();
    auto digitsAt = [&](std::size_t from, std::size_t count) {
        if (from + count > n)
            return false;
        for (std::size_t k = from; k < from + count; ++k)
            if (!IsDigit(text[k]))
                return false;
        return true;
    };
    std::string out;
    bool setC = false;
    bool start = true;
    std::size_t j = 0;
    while (j < n) {
        if (!setC) {
            // Set C packs two digits in a character but costs a switch, so it takes four digits at
            // the start or when exactly four characters are left, else six. "A12345" writes A and
            // 1 in set B, then switches to C for 23 and 45.
            const std::size_t look = (start || n - j == 4) ? 4 : 6;
            if (digitsAt(j, look)) {
                out += start ? '\xD2' : '\xCC'; // start C, or code C
                start = false;
                setC = true;
                continue;
            }
            if (start) {
                out += '\xD1'; // start B
                start = false;
            }
            out += text[j++];
        } else if (digitsAt(j, 2)) {
            const int v = (text[j] - '0') * 10 + (text[j + 1] - '0');
            out += static_cast<char>(v < 95 ? v + 32 : v + 105);
            j += 2;
        } else {
            // No character is consumed here, yet the loop can't hang: there are no two digits at
            // j, so the next pass stays in set B and takes one.
            out += '\xCD'; // code B
            setC = false;
        }
    }
    // Turns a font character back into its symbol value; the casts to unsigned char keep the
    // characters above 127 from turning negative.
    auto value = [](unsigned char c) { return c < 127 ? c - 32 : c - 105; };
    // The start character counts once and each later one by its position. "1234" has the values
    // 105, 12 and 34: (105 + 12) % 103 = 14, then (14 + 2 * 34) % 103 = 82, written as character
    // 114.
    int check = value(static_cast<unsigned char>(out[0]));
    for (std::size_t k = 1; k < out.size(); ++k)
        check = (check + value(static_cast<unsigned char>(out[k])) * static_cast<int>(k)) % 103;
    out += static_cast<char>(check < 95 ? check + 32 : check + 105);
    out += '\xD3'; // stop
    return out;
}

void drawROTATED(Bitmap32& target, double angle, int centreX, int centreY, int sourceWidth,
                 int sourceHeight, const Bitmap32& source, std::uint32_t transparentColor,
                 double opacity, double zoom, int pivotX, int pivotY) {
    const int w = sourceWidth, h = sourceHeight;
    if (w <= 0 || h <= 0 || zoom == 0)
        return;
    const double px = pivotX == -32767 ? w / 2.0 : pivotX;
    const double py = pivotY == -32767 ? h / 2.0 : pivotY;
    // The square that is scanned has the source's diagonal as its side, so it has room for any
    // angle: a 3 x 4 source at zoom 2 gives 10. A negative zoom gives no positive side and draws
    // nothing.
    const int side = static_cast<int>(
        std::nearbyint(std::floor(std::sqrt(double(w) * w + double(h) * h)) * zoom));
    if (side <= 0)
        return;
    const int left = centreX - side / 2, top = centreY - side / 2;
    // Halves rounding down, where the division alone rounds towards zero: side 7 and w 10 give -2,
    // not -1.
    const int offX = (side - w) / 2 - ((side - w) % 2 < 0 ? 1 : 0);
    const int offY = (side - h) / 2 - ((side - h) % 2 < 0 ? 1 : 0);
    // The mapping runs from target to source, hence the division by the zoom; each target pixel is
    // computed once, so no holes appear when enlarging.
    const double c = std::cos(angle) / zoom, s = std::sin(angle) / zoom;

    // The stated source size may exceed the bitmap; what lies beyond reads as 0, which is then
    // blended or taken as transparent like any other pixel.
    auto sourceAt = [&](int x, int y) -> std::uint32_t {
        return (x < source.width && y < source.height) ? source.at(x, y) : 0;
    };
    for (int j = 0; j < side; ++j) {
        const int ty = top + j;
        if (ty < 0 || ty >= target.height)
            continue;
        for (int i = 0; i < side; ++i) {
            const int tx = left + i;
            if (tx < 0 || tx >= target.width)
                continue;
            const double di = (i - offX) - px, dj = (j - offY) - py;
            const double x = c * di - s * dj + px;
            const double y = s * di + c * dj + py;
            if (x < 0 || y < 0)
                continue;
            // Blending needs the neighbours to the right and below, so points from the last source
            // column or row on leave the target as it is.
            const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
            if (x0 + 1 >= w || y0 + 1 >= h)
                continue;
            const double fx = x - x0, fy = y - y0;
            const std::uint32_t background = target.at(tx, ty);
            const std::uint32_t corners[4] = {sourceAt(x0, y0), sourceAt(x0 + 1, y0),
                                              sourceAt(x0, y0 + 1), sourceAt(x0 + 1, y0 + 1)};
            // The weights add up to 1: fx = 0.25 and fy = 0.5 give 0.375, 0.125, 0.375 and 0.125.
            const double weights[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
            std::uint32_t result = 0;
            for (int shift : {16, 8, 0}) {
                const double bg = (background >> shift) & 0xFF;
                double sum = 0;
                for (int k = 0; k < 4; ++k) {
                    // A transparent source pixel shows the background; any other is mixed
                    // with it by the opacity.
                    const double src = corners[k] == transparentColor
                                           ? bg
                                           : bg + (((corners[k] >> shift) & 0xFF) - bg) * opacity;
                    sum += src * weights[k];
                }
                const int v = std::clamp(static_cast<int>(std::lround(sum)), 0, 255);
                result |= static_cast<std::uint32_t>(v) << shift;
            }
            target.at(tx, ty) = result;
        }
    }
}

// Only the reference is kept, so the services must outlive this object.
BarcodePictures::BarcodePictures(shell::Services& services) : services_(services) {}

pdf::MemoryImage MemoryPicture(const barcode::Raster& canvas) {
    pdf::MemoryImage picture;
    picture.width = canvas.Width();
    picture.height = canvas.Height();
    picture.bits = barcode::StoredBits(canvas);
    for (const barcode::Rgb& c : barcode::StoredPalette(canvas))
        picture.palette.insert(picture.palette.end(), {c.r, c.g, c.b});
    // Rows end on a whole byte, without the four-byte padding of a BMP file: 948 pixels at 1 bit
    // take 119 bytes here and 120 there.
    const std::size_t rowBytes =
        (static_cast<std::size_t>(picture.width) * static_cast<unsigned>(picture.bits) + 7) / 8;
    picture.rows.resize(rowBytes * static_cast<std::size_t>(picture.height));
    for (int y = 0; y < picture.height; ++y)
        barcode::PackRow(canvas, y, picture.rows.data() + rowBytes * static_cast<std::size_t>(y));
    return picture;
}

void BarcodePictures::Save(const barcode::Raster& canvas, std::string_view path) {
    pdf::MemoryImage picture = MemoryPicture(canvas);
    // Paths are compared character by character, so another case or slash names another picture.
    // The key string is built only for a new path.
    const auto it = saved_.find(path);
    if (it != saved_.end())
        it->second = std::move(picture);
    else
        saved_.emplace(std::string(path), std::move(picture));
}

const pdf::MemoryImage* BarcodePictures::picture(std::string_view path) const {
    const auto it = saved_.find(path);
    return it == saved_.end() ? nullptr : &it->second;
}

void BarcodePictures::forget(std::string_view path) {
    const auto it = saved_.find(path);
    if (it != saved_.end())
        saved_.erase(it);
}

std::int16_t BarcodePictures::PaintDataMatrix(std::string_view text, bool rectangle, int quietZone,
                                              std::string_view path, barcode::Raster& canvas) {
    canvas.Clear();
    forget(path);
    barcode::vbDataMatrix dm;
    dm.QuietZone(quietZone);
    dm.ShowMarkers(false);
    dm.Rectangle(rectangle);
    dm.MatrixSize(-1);
    dm.ApplyTilde(false);
    dm.UTF8(false);
    // The options are set before encoding, and the grid is read only after success; a failure
    // leaves a cleared canvas and no picture under the path.
    const std::int16_t result = dm.Encode(text);
    if (result != barcode::dm::kDone)
        return result;
    const int cols = dm.Cols(), rows = dm.Rows();
    // The largest whole number of pixels per module that fits both ways; the rest becomes margin.
    // A 24 x 24 grid on 316 x 316 pixels gets m = 13 and starts at 2, 2.
    const int m = std::min(canvas.Width() / cols, canvas.Height() / rows);
    const int x0 = (canvas.Width() - cols * m) / 2, y0 = (canvas.Height() - rows * m) / 2;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            canvas.FillRect(x0 + c * m, y0 + r * m, m, m, ModuleColor(dm.Module(c, r)));
    Save(canvas, path);
    return result;
}

std::int16_t BarcodePictures::dmCREA(std::string_view text, std::string_view folder,
                                     std::string_view fileName, barcode::Raster& canvas) {
    std::string path(folder);
    // An empty folder gets the separator too. The finished text is the key, so picture must be
    // asked with exactly this path.
    if (path.empty() || (path.back() != '\\' && path.back() != '/'))
        path += '\\';
    if (fileName.size() >= 2 && fileName.substr(fileName.size() - 2) == "\r\n")
        fileName.remove_suffix(2);
    path += fileName;
    const std::int16_t result = PaintDataMatrix(text, false, 0, path, canvas);
    if (result != barcode::dm::kDone)
        services_.dialogs().msgBox(EncodeFailureText(result), platform::Buttons::OK);
    return result;
}

std::int16_t BarcodePictures::dmCREA_2(std::string_view text, std::string_view path,
                                       barcode::Raster& canvas) {
    return PaintDataMatrix(text, true, 2, path, canvas);
}

void BarcodePictures::PaintBars(barcode::BarFont font, const barcode::BarFontSize& size,
                                std::string_view text, std::string_view path,
                                barcode::Raster& canvas) {
    forget(path);
    // The canvas takes the text's extent before the text is drawn, so that a code wider than
    // the canvas keeps all its bars. A text without bars still makes a (white) picture.
    const barcode::TextExtent extent = barcode::MeasureBarText(font, text, size);
    // The new size stays with the canvas after the call. Measuring and drawing must be given the
    // same font, text and size, or bars would be clipped.
    canvas.Clear(std::max(extent.width, 1), std::max(extent.height, 1));
    barcode::DrawBarText(canvas, 0, 0, font, text, size);
    Save(canvas, path);
}

void BarcodePictures::bcCode39(std::string_view code, std::string_view path,
                               barcode::Raster& canvas) {
    // The asterisks are the start and stop characters of Code 39. "AB1" becomes "*AB1*" on two
    // lines; the code's own characters are not checked here.
    const std::string line = "*" + std::string(code) + "*";
    PaintBars(barcode::BarFont::Code39, kCode39Font, line + "\r\n" + line, path, canvas);
}

void BarcodePictures::bcodeITFPICTURE(std::string_view code, barcode::Raster& canvas,
                                      std::string_view path) {
    // bcodeITF needs a string it may change, hence the copy. It answers "" for an odd number of
    // digits, and PaintBars still saves a picture for that.
    std::string digits(code);
    const std::string text = bcodeITF(digits, false);
    // The canvas (designed at 601 x 206) takes the code's own extent.
    PaintBars(barcode::BarFont::Itf, kItfFont, text, path, canvas);
}

} // namespace vorn::print
