// Image placement: DrawImage with its per-document cache, and the loaders that read an image
// file, decode it and write its image object.
#include <algorithm>

#include "pdf/detail/content_output.h"
#include "pdf/detail/document.h"
#include "pdf/detail/image_output.h"
#include "pdf/extended/names.h"
#include "pdf/lexical.h"
#include "pdf/memory_image.h"
#include "platform/settled_file_cache.h"
#include "platform/whole_file.h"

namespace vorn::pdf {

namespace {

std::span<const std::uint8_t> AsBytes(std::string_view s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

bool EndsWith(const std::string& text, std::string_view tail) {
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The cache entry (1-based) of a path or name and frame, 0 when there is none. The path is
// taken exactly as given: two names that differ in letter case are two files here, and one
// customer's picture must never stand in for another's. Images registered from memory are
// found by their alias' file name, in upper case.
std::size_t CachedImage(const ImageSet& images, const std::string& name, std::int32_t frame) {
    const std::string alias = extended::RegisteredImageKey(name);
    for (std::size_t i = 0; i < images.records().size(); ++i) {
        const ImageRecord& r = images.records()[i];
        if ((r.registered ? r.name == alias : r.name == name) && r.frame == frame)
            return i + 1;
    }
    return 0;
}

// The image object of a decoded picture, filled into the newest image record, and its entry
// in the XObject resource list.
void EmbedImage(Document& pdf, const DecodedImage& img) {
    if (pdf.images().records().empty())
        pdf.images().Add({});
    const std::size_t index = pdf.images().records().size();
    const std::string name = "/" + pdf.props().resourcePrefix() + "IMG_" + std::to_string(index);
    const std::int32_t n =
        WriteImageObject(pdf, img.model, img.samples, img.palette, img.width, img.height, img.bits,
                         name, img.colorSpace, img.filter, img.mask);
    pdf.images().FillNewest(img.width, img.height, img.kind, img.frame, n);
    pdf.images().AddResource(name + " " + std::to_string(n) + " 0 R ");
}

// Places cache entry `index` (1-based) with its top-left corner at (DestX, DestY).
void PlaceImage(Document& pdf, std::size_t index, float DestX, float DestY, float ImgWidth,
                float ImgHeight, bool MantainRatio) {
    pdf.owner().SetXY(DestX, DestY);

    // An entry without an image object (missing, unknown or damaged file) draws nothing: a
    // reference to a resource that was never written would make the page invalid.
    const ImageRecord& r = pdf.images().records()[index - 1];
    if (r.objectNumber == 0 || r.width <= 0 || r.height <= 0)
        return;

    // The size in user units.
    const float pw = static_cast<float>(r.width);
    const float ph = static_cast<float>(r.height);
    const float s = pdf.geometry().scale();
    float w = ImgWidth, h = ImgHeight;
    if (w == 0 && h == 0) {
        w = pw / s;
        h = ph / s;
    } else if (w == 0) {
        w = h * pw / ph;
    } else if (h == 0) {
        h = w * ph / pw;
    } else if (MantainRatio) {
        if (w / h < pw / ph)
            h = w * ph / pw;
        else
            w = h * pw / ph;
    }

    // The box of the item, page space.
    const float x = pdf.graphics().current().x, y = pdf.graphics().current().y,
                pageH = pdf.geometry().pageHeight();
    SetLastRect(pdf, x, pageH - y, x + w * s, pageH - y - h * s);

    // The placing operator: rows stored top first are drawn with a negative height.
    const std::string name = "/" + pdf.props().resourcePrefix() + "IMG_" + std::to_string(index);
    const bool topFirst = r.kind == ImageKind::JpegOrPng || r.kind == ImageKind::Raw;
    if (topFirst)
        AddToContent(pdf, "q " + FormatCoord(pdf, w) + " 0 0 " + FormatCoord(pdf, -h) + " " +
                              FormatCoord(pdf, DestX) + " " + FormatCoord(pdf, DestY + h) + " cm " +
                              name + " Do Q");
    else
        AddToContent(pdf, "q " + FormatCoord(pdf, w) + " 0 0 " + FormatCoord(pdf, h) + " " +
                              FormatCoord(pdf, DestX) + " " + FormatCoord(pdf, DestY) + " cm " +
                              name + " Do Q");
}

// A picture from memory as the BMP decoder gives the same picture read from its file: the
// rows bottom first, a palette of all 2^bits entries.
DecodedImage AsDecodedBmp(const MemoryImage& image) {
    const int bits = image.bits;
    if (image.width <= 0 || image.height <= 0 || (bits != 1 && bits != 4 && bits != 8) ||
        image.palette.size() % 3 != 0 || image.palette.size() > (std::size_t{3} << bits))
        throw RuntimeError(err::kInvalidCall);
    const auto width = static_cast<std::uint64_t>(image.width);
    const auto height = static_cast<std::uint64_t>(image.height);
    if (width * height > DecodeLimits{}.maxPixels)
        throw RuntimeError(err::kOutOfMemory);
    const std::size_t rowBytes = (width * static_cast<unsigned>(bits) + 7) / 8;
    if (image.rows.size() < rowBytes * height)
        throw RuntimeError(err::kInvalidCall);
    DecodedImage img;
    img.model = ColorModel::Bmp;
    img.kind = ImageKind::Bmp;
    img.width = image.width;
    img.height = image.height;
    img.bits = bits;
    img.palette = image.palette;
    img.palette.resize(std::size_t{3} << bits, 0);
    img.samples.resize(rowBytes * height);
    for (std::size_t r = 0; r < height; ++r)
        std::copy_n(image.rows.begin() + static_cast<std::ptrdiff_t>((height - 1 - r) * rowBytes),
                    rowBytes, img.samples.begin() + static_cast<std::ptrdiff_t>(r * rowBytes));
    return img;
}

} // namespace

void vbPDF::DrawImage(const std::string& Filename, float DestX, float DestY, float ImgWidth,
                      float ImgHeight, std::int32_t FrameNumber, const std::string& ColorMask,
                      bool MantainRatio) {
    Document& impl = *document_;
    const std::string upper = lexical::UpperAscii(Filename);

    // Vector files are replayed by their importers, which may adjust the box.
    if (EndsWith(upper, ".EPS") || EndsWith(upper, ".AI")) {
        float x = DestX, y = DestY, w = ImgWidth, h = ImgHeight;
        DrawEPS(impl, Filename, x, y, w, h);
        return;
    }
    if (EndsWith(upper, ".WMF")) {
        float x = DestX, y = DestY, w = ImgWidth, h = ImgHeight;
        DrawWMF(impl, Filename, x, y, w, h);
        return;
    }

    // The cache: one entry per path and frame.
    std::size_t index = CachedImage(impl.images(), Filename, FrameNumber);
    // A new entry, decoded by the last four characters of the name.
    if (index == 0) {
        ImageRecord r;
        r.name = Filename;
        r.frame = static_cast<std::int16_t>(FrameNumber);
        index = impl.images().Add(std::move(r));
        if (EndsWith(upper, ".GIF"))
            LoadGIF(impl, Filename, {}, FrameNumber);
        else if (EndsWith(upper, ".BMP"))
            LoadBMP(impl, Filename, ColorMask, {});
        else if (EndsWith(upper, ".PNG"))
            LoadPNG(impl, Filename, {});
        else if (EndsWith(upper, ".TGA"))
            LoadTGA(impl, Filename, {});
        else if (EndsWith(upper, ".JPG"))
            LoadJPEG(impl, Filename, {});
    }
    // The position, the size and the placing operator.
    PlaceImage(impl, index, DestX, DestY, ImgWidth, ImgHeight, MantainRatio);
}

void vbPDF::DrawImage(const std::string& Name, const MemoryImage& Image, float DestX, float DestY,
                      float ImgWidth, float ImgHeight) {
    Document& impl = *document_;
    std::size_t index = CachedImage(impl.images(), Name, 1);
    if (index == 0) {
        const DecodedImage img = AsDecodedBmp(Image); // checked before the record is made
        ImageRecord r;
        r.name = Name;
        index = impl.images().Add(std::move(r));
        EmbedImage(impl, img);
    }
    PlaceImage(impl, index, DestX, DestY, ImgWidth, ImgHeight, false);
}

namespace {

// Reads a whole image file; error 53 when it is missing, 75 when it cannot be read.
std::int32_t ReadImageFile(const std::string& path, std::string& bytes) {
    // The pictures every page carries (logos, inserter marks, card fronts) are read once for
    // many documents: their bytes are kept while the files stay unchanged.
    static platform::SettledFileCache pictures(16, std::size_t{4} << 20);
    switch (pictures.read(path, bytes)) {
    case platform::SettledFileCache::Result::Read:
        return 0;
    case platform::SettledFileCache::Result::Missing:
        return err::kFileNotFound;
    case platform::SettledFileCache::Result::Failed:
        break;
    }
    return err::kPathFileAccess;
}

} // namespace

bool ReadVectorFile(Document& doc, const std::string& path, std::string& bytes) {
    bool tooLarge = false;
    if (!path.empty() &&
        platform::readWholeFile(path.c_str(), bytes, kMaxVectorFileBytes, &tooLarge))
        return true;
    const std::int32_t e = tooLarge ? err::kOutOfMemory : err::kFileNotFound;
    doc.errors().Record("DrawImage", path, e, ErrorText(e));
    return false;
}

namespace {

// The steps every loader shares: the file (or the given bytes), the decoder, the error
// triple, the image object, the newest image record and the XObject resource list.
template <class Decode>
void LoadImage(Document& pdf, const std::string& path, std::string_view bytes, Decode&& decode) {
    const char* method = "DrawImage";
    std::string fileBytes;
    if (!path.empty()) {
        if (const std::int32_t e = ReadImageFile(path, fileBytes)) {
            pdf.errors().Record(method, path, e, ErrorText(e));
            return;
        }
        bytes = fileBytes;
    }
    const DecodeResult result = decode(AsBytes(bytes));
    if (result.errorNumber != 0)
        pdf.errors().Record(method, path, result.errorNumber, ErrorText(result.errorNumber));
    if (result.image)
        EmbedImage(pdf, *result.image);
}

} // namespace

void LoadJPEG(Document& doc, const std::string& path, std::string_view bytes) {
    LoadImage(doc, path, bytes, [](std::span<const std::uint8_t> d) { return DecodeJpeg(d); });
}

void LoadPNG(Document& doc, const std::string& path, std::string_view bytes) {
    LoadImage(doc, path, bytes, [](std::span<const std::uint8_t> d) { return DecodePng(d); });
}

void LoadTGA(Document& doc, const std::string& path, std::string_view bytes) {
    LoadImage(doc, path, bytes, [](std::span<const std::uint8_t> d) { return DecodeTga(d); });
}

void LoadBMP(Document& doc, const std::string& path, const std::string& colorMask,
             std::string_view bytes) {
    // The colour key: an RGB colour gives its bytes, any other colour form black.
    std::optional<RgbKey> key;
    if (!colorMask.empty()) {
        std::string color = colorMask, secondary;
        ParseColor(doc, color, secondary);
        key = RgbKey{};
        if (!color.empty() && color[0] == '#') {
            std::uint8_t* parts[3] = {&key->red, &key->green, &key->blue};
            std::size_t pos = 1;
            for (std::uint8_t* part : parts) {
                while (pos < color.size() && color[pos] == ' ')
                    ++pos;
                const std::size_t end = color.find(' ', pos);
                const double v = lexical::LeadingNumber(color.substr(pos, end - pos));
                *part = static_cast<std::uint8_t>(
                    lexical::RoundHalfEven(std::clamp(v, 0.0, 1.0) * 255));
                pos = end == std::string::npos ? color.size() : end;
            }
        }
    }
    LoadImage(doc, path, bytes, [&](std::span<const std::uint8_t> d) { return DecodeBmp(d, key); });
}

void LoadGIF(Document& doc, const std::string& path, std::string_view bytes, std::int32_t frame) {
    LoadImage(doc, path, bytes,
              [&](std::span<const std::uint8_t> d) { return DecodeGif(d, frame); });
}

} // namespace vorn::pdf
