// Windows metafile import: pens, brushes, polygons and polylines of the records are replayed as
// PDF path operators inside one q/Q pair. Every field is checked against its record and the
// file; a record that fails is recorded and skipped, and one that cannot advance the walk
// ends it.

#include "pdf/detail/content_output.h"
#include "pdf/detail/document.h"
#include "pdf/detail/image_output.h"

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

    bool Has(std::size_t byteOffset, std::size_t n) const { return begin + byteOffset + n <= end; }
    std::uint8_t Byte(std::size_t k) const {
        if (!Has(k, 1))
            throw RuntimeError(err::kSubscript, "Subscript out of range");
        return static_cast<std::uint8_t>(data[begin + k]);
    }
    std::uint16_t U16(std::size_t index) const {
        return static_cast<std::uint16_t>(Byte(index * 2) | (Byte(index * 2 + 1) << 8));
    }
    std::int16_t S16(std::size_t index) const { return static_cast<std::int16_t>(U16(index)); }
};

// The replay of one metafile: the object table and drawing state the records change, and the
// content operators they write.
class MetafilePlayer {
public:
    MetafilePlayer(Document& pdf, float scale) : pdf_(pdf), scale_(scale) {}

    // Whether the record draws (the transform is written before the first one).
    static bool Draws(std::uint16_t function) {
        return function == 301 || function == 804 || function == 805 || function == 1336;
    }
    // Replays one record; record types without a handler are passed over.
    void Play(std::uint16_t function, const Params& pr);
    // A failing object-creating record still takes its slot, so later indexes stay right.
    void RecordFailed(std::uint16_t function) {
        if (function == 762 || function == 764)
            NewObject(MetafileObject{});
    }

    // The window origin and extent of the records before the first drawing one.
    std::int16_t orgX = 0, orgY = 0, extX = 0, extY = 0;
    bool orgSeen = false, extSeen = false, drawing = false;

private:
    using Handler = void (MetafilePlayer::*)(const Params&);
    struct RecordHandler {
        std::uint16_t function;
        Handler handle;
    };
    static const RecordHandler kHandlers[];

    void OtherObject(const Params&) { NewObject(MetafileObject{}); } // any other object type
    void CreatePen(const Params& pr);
    void CreateBrush(const Params& pr);
    void DeleteObject(const Params& pr);
    void SetFillMode(const Params& pr) { fillMode_ = pr.S16(0); }
    void SetWindowOrigin(const Params& pr);
    void SetWindowExtent(const Params& pr);
    void SelectObject(const Params& pr);
    void Polygon(const Params& pr) { Poly(pr, true); }
    void Polyline(const Params& pr) { Poly(pr, false); }
    void PolyPolygon(const Params& pr);

    void Poly(const Params& pr, bool closed);
    void NewObject(const MetafileObject& o);
    void Points(const Params& pr, std::size_t first, std::size_t count);
    std::string Paint(bool closed) const;
    std::string Color(const MetafileObject& o, const char* op) const;

    Document& pdf_;
    const float scale_;
    std::vector<MetafileObject> objects_;
    std::int16_t fillMode_ = 0;
    bool nullPen_ = false, nullBrush_ = false;
};

// Record type -> handler. Object records of the types not replayed only take a slot.
const MetafilePlayer::RecordHandler MetafilePlayer::kHandlers[] = {
    {247, &MetafilePlayer::OtherObject},     // palette
    {248, &MetafilePlayer::OtherObject},     // pattern brush
    {322, &MetafilePlayer::OtherObject},     // device-independent pattern brush
    {505, &MetafilePlayer::OtherObject},     // pattern brush
    {763, &MetafilePlayer::OtherObject},     // font
    {765, &MetafilePlayer::OtherObject},     // bitmap
    {1790, &MetafilePlayer::OtherObject},    // bitmap
    {1791, &MetafilePlayer::OtherObject},    // region
    {762, &MetafilePlayer::CreatePen},       // pen
    {764, &MetafilePlayer::CreateBrush},     // brush
    {496, &MetafilePlayer::DeleteObject},    // delete object
    {262, &MetafilePlayer::SetFillMode},     // polygon fill mode
    {523, &MetafilePlayer::SetWindowOrigin}, // window origin
    {524, &MetafilePlayer::SetWindowExtent}, // window extent
    {301, &MetafilePlayer::SelectObject},    // select object
    {804, &MetafilePlayer::Polygon},         // polygon
    {805, &MetafilePlayer::Polyline},        // polyline
    {1336, &MetafilePlayer::PolyPolygon},    // several polygons
};

void MetafilePlayer::Play(std::uint16_t function, const Params& pr) {
    for (const RecordHandler& h : kHandlers)
        if (h.function == function) {
            (this->*h.handle)(pr);
            return;
        }
}

void MetafilePlayer::CreatePen(const Params& pr) {
    MetafileObject o;
    o.kind = 'P';
    o.style = pr.U16(0);
    o.width = scale_ == 0 ? 0 : pr.S16(1) * 72.0f / (20.0f * scale_);
    o.red = pr.Byte(6);
    o.green = pr.Byte(7);
    o.blue = pr.Byte(8);
    NewObject(o);
}

void MetafilePlayer::CreateBrush(const Params& pr) {
    MetafileObject o;
    o.kind = 'B';
    o.style = pr.U16(0);
    o.red = pr.Byte(2);
    o.green = pr.Byte(3);
    o.blue = pr.Byte(4);
    NewObject(o);
}

void MetafilePlayer::DeleteObject(const Params& pr) {
    const std::size_t k = pr.U16(0);
    if (k < objects_.size())
        objects_[k].free = true;
}

void MetafilePlayer::SetWindowOrigin(const Params& pr) {
    if (drawing)
        return;
    orgY = pr.S16(0);
    orgX = pr.S16(1);
    orgSeen = true;
}

void MetafilePlayer::SetWindowExtent(const Params& pr) {
    if (drawing)
        return;
    extY = pr.S16(0);
    extX = pr.S16(1);
    extSeen = true;
}

// A brush sets the fill colour (style 1: no fill); a pen the dash, stroke colour and width
// (style 5: no stroke).
void MetafilePlayer::SelectObject(const Params& pr) {
    const std::size_t k = pr.U16(0);
    if (k >= objects_.size() || objects_[k].free)
        return;
    const MetafileObject& o = objects_[k];
    if (o.kind == 'B') {
        if (o.style == 1) {
            nullBrush_ = true;
        } else {
            nullBrush_ = false;
            AddToContent(pdf_, Color(o, "rg"));
        }
    } else if (o.kind == 'P') {
        if (o.style == 5) {
            nullPen_ = true;
        } else {
            static const char* dashes[] = {"[ ] 0 d", "[3 1] 0 d", "[0.5 0.5] 0 d",
                                           "[2 1 0.5 1] 0 d", "[2 1 0.5 1 0.5 1] 0 d"};
            if (o.style <= 4)
                AddToContent(pdf_, dashes[o.style]);
            nullPen_ = false;
            AddToContent(pdf_, Color(o, "RG"));
            AddToContent(pdf_, pdf_.writer().FormatNumber(o.width) + " w");
        }
    }
}

void MetafilePlayer::Poly(const Params& pr, bool closed) {
    const std::size_t n = pr.U16(0);
    if (!pr.Has(2, n * 4))
        throw RuntimeError(err::kSubscript, "Subscript out of range");
    if (n == 0)
        return;
    Points(pr, 1, n);
    AddToContent(pdf_, Paint(closed));
}

void MetafilePlayer::PolyPolygon(const Params& pr) {
    const std::size_t polys = pr.U16(0);
    std::size_t total = 0;
    if (!pr.Has(2, polys * 2))
        throw RuntimeError(err::kSubscript, "Subscript out of range");
    for (std::size_t k = 0; k < polys; ++k)
        total += pr.U16(1 + k);
    if (!pr.Has(2 + polys * 2, total * 4))
        throw RuntimeError(err::kSubscript, "Subscript out of range");
    std::size_t first = 1 + polys;
    bool any = false;
    for (std::size_t k = 0; k < polys; ++k) {
        const std::size_t n = pr.U16(1 + k);
        if (n) {
            Points(pr, first, n);
            any = true;
        }
        first += 2 * n;
    }
    if (any)
        AddToContent(pdf_, Paint(true));
}

// A new object takes the first free slot, else a new one at the end.
void MetafilePlayer::NewObject(const MetafileObject& o) {
    for (auto& slot : objects_)
        if (slot.free) {
            slot = o;
            slot.free = false;
            return;
        }
    objects_.push_back(o);
}

// The points of a path, written from the last to the first.
void MetafilePlayer::Points(const Params& pr, std::size_t first, std::size_t count) {
    for (std::size_t k = count; k-- > 0;) {
        const float px = pr.S16(first + 2 * k), py = pr.S16(first + 2 * k + 1);
        AddToContent(pdf_, pdf_.writer().FormatNumber(px) + " " + pdf_.writer().FormatNumber(py) +
                               (k + 1 == count ? " m" : " l"));
    }
}

// The painting operator of a path under the selected pen, brush and fill mode.
std::string MetafilePlayer::Paint(bool closed) const {
    if (!closed)
        return "S";
    if (nullPen_ && nullBrush_)
        return "n";
    std::string op = nullPen_ ? "f" : nullBrush_ ? "s" : "b";
    if (fillMode_ == 1 && op != "s")
        op += "*";
    return op;
}

std::string MetafilePlayer::Color(const MetafileObject& o, const char* op) const {
    return pdf_.writer().FormatNumber(o.red / 255.0f) + " " +
           pdf_.writer().FormatNumber(o.green / 255.0f) + " " +
           pdf_.writer().FormatNumber(o.blue / 255.0f) + " " + op;
}

} // namespace

void DrawWMF(Document& doc, const std::string& path, float& x, float& y, float& width,
             float& height) {
    std::string data;
    if (!ReadVectorFile(doc, path, data))
        return;
    const bool placeable = data.size() >= 4 && static_cast<unsigned char>(data[0]) == 0xD7 &&
                           static_cast<unsigned char>(data[1]) == 0xCD &&
                           static_cast<unsigned char>(data[2]) == 0xC6 &&
                           static_cast<unsigned char>(data[3]) == 0x9A;
    std::size_t p = placeable ? 40 : 18;

    const float scale = doc.geometry().scale();
    MetafilePlayer player(doc, scale);
    std::string transform;

    AddToContent(doc, "q");
    while (p + 6 <= data.size()) {
        const std::uint32_t words =
            static_cast<std::uint8_t>(data[p]) | (static_cast<std::uint8_t>(data[p + 1]) << 8) |
            (static_cast<std::uint8_t>(data[p + 2]) << 16) |
            (static_cast<std::uint32_t>(static_cast<std::uint8_t>(data[p + 3])) << 24);
        const std::uint16_t function = static_cast<std::uint16_t>(
            static_cast<std::uint8_t>(data[p + 4]) | (static_cast<std::uint8_t>(data[p + 5]) << 8));
        if (function == 0)
            break;
        // A record shorter than its own header cannot advance the walk: it ends it.
        if (words < 3)
            break;
        const std::uint64_t length = std::uint64_t{words} * 2;
        const std::size_t end =
            static_cast<std::size_t>(std::min<std::uint64_t>(p + length, data.size()));
        const Params pr{data, p + 6, end};

        // Once origin and extent are both known, the transform that maps the window on the box.
        if (player.orgSeen && player.extSeen && !player.drawing) {
            const float extX = player.extX, extY = player.extY;
            if (player.extX == 0 || player.extY == 0 || scale == 0) {
                doc.errors().Record("DrawImage", path, err::kDivisionByZero, "Division by zero");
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
                transform = doc.writer().FormatNumber(sx) + " 0 0 " +
                            doc.writer().FormatNumber(sy) + " " + FormatCoord(doc, x) + " " +
                            FormatCoord(doc, y) + " cm\r1 0 0 1 " +
                            doc.writer().FormatNumber(-player.orgX) + " " +
                            doc.writer().FormatNumber(-player.orgY) + " cm";
            }
            player.orgSeen = player.extSeen = false;
        }
        if (MetafilePlayer::Draws(function) && !player.drawing) {
            player.drawing = true;
            if (!transform.empty())
                AddToContent(doc, transform);
        }

        // A record that fails is recorded and the walk goes on with the next one.
        try {
            player.Play(function, pr);
        } catch (const RuntimeError& e) {
            doc.errors().Record("DrawImage", path, e);
            player.RecordFailed(function);
        }
        if (length > data.size() - p)
            break; // the next record would begin past the end
        p += static_cast<std::size_t>(length);
    }
    AddToContent(doc, "Q");
}

} // namespace vorn::pdf
