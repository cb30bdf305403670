// Windows metafile import: pens, brushes, polygons and polylines of the records are replayed as
// PDF path operators inside one q/Q pair. Every field is checked against its record and the
// file; a record that fails is recorded and skipped, and one that cannot advance the walk
// ends it.
#include <fstream>
#include <sstream>

#include "pdf/vbpdf.h"

namespace vorn::pdf {
namespace {

struct MetafileObject {
    bool free = false;
    std::uint16_t style = 0;
    char kind = 'D'; // 'P' pen, 'B' brush, 'D' any other object
    float width = 0;
    std::uint8_t red = 0, green = 0, blue = 0;
};

// The parameters of one record, read with bounds checks.
struct Params {
    const std::string& data;
    std::size_t begin, end; // parameter bytes [begin, end)

    bool Has(std::size_t byteOffset, std::size_t n) const {
        return begin + byteOffset + n <= end;
    }
    std::uint8_t Byte(std::size_t k) const {
        if (!Has(k, 1)) throw RuntimeError(err::kSubscript, "Subscript out of range");
        return static_cast<std::uint8_t>(data[begin + k]);
    }
    std::uint16_t U16(std::size_t index) const {
        return static_cast<std::uint16_t>(Byte(index * 2) | (Byte(index * 2 + 1) << 8));
    }
    std::int16_t S16(std::size_t index) const { return static_cast<std::int16_t>(U16(index)); }
};

} // namespace

void vbPDF::DrawWMF(const std::string& path, float& x, float& y, float& width, float& height) {
    std::ifstream in(path, std::ios::binary);
    if (path.empty() || !in) {
        SetError("DrawImage", path, err::kFileNotFound, "File not found");
        return;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    const std::string data = ss.str();
    const bool placeable = data.size() >= 4 && static_cast<unsigned char>(data[0]) == 0xD7 &&
                           static_cast<unsigned char>(data[1]) == 0xCD &&
                           static_cast<unsigned char>(data[2]) == 0xC6 &&
                           static_cast<unsigned char>(data[3]) == 0x9A;
    std::size_t p = placeable ? 40 : 18;

    std::vector<MetafileObject> objects;
    std::int16_t fillMode = 0;
    bool nullPen = false, nullBrush = false;
    std::int16_t orgX = 0, orgY = 0, extX = 0, extY = 0;
    bool orgSeen = false, extSeen = false, drawing = false;
    std::string transform;
    const float scale = st_.scale;

    auto paint = [&](bool closed) -> std::string {
        if (!closed) return "S";
        if (nullPen && nullBrush) return "n";
        std::string op = nullPen ? "f" : nullBrush ? "s" : "b";
        if (fillMode == 1 && op != "s") op += "*";
        return op;
    };
    auto color = [&](const MetafileObject& o, const char* op) {
        return FormatNumber(o.red / 255.0f) + " " + FormatNumber(o.green / 255.0f) + " " +
               FormatNumber(o.blue / 255.0f) + " " + op;
    };
    auto newObject = [&](const MetafileObject& o) {
        for (auto& slot : objects)
            if (slot.free) {
                slot = o;
                slot.free = false;
                return;
            }
        objects.push_back(o);
    };
    auto points = [&](const Params& pr, std::size_t first, std::size_t count) {
        // Written from the last point to the first.
        for (std::size_t k = count; k-- > 0;) {
            const float px = pr.S16(first + 2 * k), py = pr.S16(first + 2 * k + 1);
            AddToContent(FormatNumber(px) + " " + FormatNumber(py) + (k + 1 == count ? " m" : " l"));
        }
    };

    AddToContent("q");
    while (p + 6 <= data.size()) {
        const std::uint32_t words = static_cast<std::uint8_t>(data[p]) |
                                    (static_cast<std::uint8_t>(data[p + 1]) << 8) |
                                    (static_cast<std::uint8_t>(data[p + 2]) << 16) |
                                    (static_cast<std::uint32_t>(static_cast<std::uint8_t>(data[p + 3])) << 24);
        const std::uint16_t function = static_cast<std::uint16_t>(
            static_cast<std::uint8_t>(data[p + 4]) | (static_cast<std::uint8_t>(data[p + 5]) << 8));
        if (function == 0) break;
        // A record shorter than its own header cannot advance the walk: it ends it.
        if (words < 3) break;
        const std::uint64_t length = std::uint64_t{words} * 2;
        const std::size_t end = static_cast<std::size_t>(std::min<std::uint64_t>(p + length, data.size()));
        const Params pr{data, p + 6, end};

        if (orgSeen && extSeen && !drawing) {
            if (extX == 0 || extY == 0 || scale == 0) {
                SetError("DrawImage", path, err::kDivisionByZero, "Division by zero");
            } else {
                if (width == 0 && height == 0) {
                    width = 20.0f * extX / (72.0f * scale);
                    height = 20.0f * extY / (72.0f * scale);
                } else if (width == 0) {
                    width = height * extX / extY;
                } else if (height == 0) {
                    height = width * extY / extX;
                }
                const float sx = scale * width / extX, sy = scale * height / extY;
                transform = FormatNumber(sx) + " 0 0 " + FormatNumber(sy) + " " + FormatCoord(x) +
                            " " + FormatCoord(y) + " cm\r1 0 0 1 " + FormatNumber(-orgX) + " " +
                            FormatNumber(-orgY) + " cm";
            }
            orgSeen = extSeen = false;
        }
        const bool draws = function == 301 || function == 804 || function == 805 || function == 1336;
        if (draws && !drawing) {
            drawing = true;
            if (!transform.empty()) AddToContent(transform);
        }

        // A record that fails is recorded and the walk goes on with the next one; a
        // failing object record still takes its slot, so later indexes stay right.
        try {
            switch (function) {
            case 247: case 248: case 322: case 505: case 763: case 765: case 1790: case 1791: {
                MetafileObject o;
                o.kind = 'D';
                newObject(o);
                break;
            }
            case 762: {
                MetafileObject o;
                o.kind = 'P';
                o.style = pr.U16(0);
                o.width = scale == 0 ? 0 : pr.S16(1) * 72.0f / (20.0f * scale);
                o.red = pr.Byte(6);
                o.green = pr.Byte(7);
                o.blue = pr.Byte(8);
                newObject(o);
                break;
            }
            case 764: {
                MetafileObject o;
                o.kind = 'B';
                o.style = pr.U16(0);
                o.red = pr.Byte(2);
                o.green = pr.Byte(3);
                o.blue = pr.Byte(4);
                newObject(o);
                break;
            }
            case 496: {
                const std::size_t k = pr.U16(0);
                if (k < objects.size()) objects[k].free = true;
                break;
            }
            case 262: fillMode = pr.S16(0); break;
            case 523:
                if (!drawing) {
                    orgY = pr.S16(0);
                    orgX = pr.S16(1);
                    orgSeen = true;
                }
                break;
            case 524:
                if (!drawing) {
                    extY = pr.S16(0);
                    extX = pr.S16(1);
                    extSeen = true;
                }
                break;
            case 301: {
                const std::size_t k = pr.U16(0);
                if (k >= objects.size() || objects[k].free) break;
                const MetafileObject& o = objects[k];
                if (o.kind == 'B') {
                    if (o.style == 1) {
                        nullBrush = true;
                    } else {
                        nullBrush = false;
                        AddToContent(color(o, "rg"));
                    }
                } else if (o.kind == 'P') {
                    if (o.style == 5) {
                        nullPen = true;
                    } else {
                        static const char* dashes[] = {"[ ] 0 d", "[3 1] 0 d", "[0.5 0.5] 0 d",
                                                       "[2 1 0.5 1] 0 d", "[2 1 0.5 1 0.5 1] 0 d"};
                        if (o.style <= 4) AddToContent(dashes[o.style]);
                        nullPen = false;
                        AddToContent(color(o, "RG"));
                        AddToContent(FormatNumber(o.width) + " w");
                    }
                }
                break;
            }
            case 804:
            case 805: {
                const std::size_t n = pr.U16(0);
                if (!pr.Has(2, n * 4)) throw RuntimeError(err::kSubscript, "Subscript out of range");
                if (n == 0) break;
                points(pr, 1, n);
                AddToContent(paint(function == 804));
                break;
            }
            case 1336: {
                const std::size_t polys = pr.U16(0);
                std::size_t total = 0;
                if (!pr.Has(2, polys * 2)) throw RuntimeError(err::kSubscript, "Subscript out of range");
                for (std::size_t k = 0; k < polys; ++k) total += pr.U16(1 + k);
                if (!pr.Has(2 + polys * 2, total * 4))
                    throw RuntimeError(err::kSubscript, "Subscript out of range");
                std::size_t first = 1 + polys;
                bool any = false;
                for (std::size_t k = 0; k < polys; ++k) {
                    const std::size_t n = pr.U16(1 + k);
                    if (n) {
                        points(pr, first, n);
                        any = true;
                    }
                    first += 2 * n;
                }
                if (any) AddToContent(paint(true));
                break;
            }
            default:
                break;
            }
        } catch (const RuntimeError& e) {
            SetError("DrawImage", path, e);
            if (function == 762 || function == 764) newObject(MetafileObject{});
        }
        if (length > data.size() - p) break; // the next record would begin past the end
        p += static_cast<std::size_t>(length);
    }
    AddToContent("Q");
}

} // namespace vorn::pdf
