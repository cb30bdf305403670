// Compression settings and the filter chain that WriteStream applies.
#include "pdf/detail/document.h"
#include "pdf/detail/object_writer.h"
#include "pdf/encoders.h"

namespace vorn::pdf {

void vbPDF::SetCompression(std::int32_t ForText, std::int32_t ForImage,
                           std::int32_t ForEmbeddedFile) {
    Document& impl = *document_;
    const std::int32_t values[3] = {ForText, ForImage, ForEmbeddedFile};
    for (std::int32_t k = 0; k < 3; ++k)
        impl.writer().SetCompression(k, values[k]);
    // The Deflate tables are constant data of the encoder; nothing to fill here.
}

std::string ObjectWriter::EncodeFlate(std::string_view data, int level) {
    if (level < 0)
        level = 0;
    if (level > 5)
        level = 5;
    return flate_.Encode(data, level);
}

std::string ObjectWriter::ApplyFilters(std::string& data, std::string_view callerFilter,
                                       std::int32_t kind) {
    // "none" (the metadata stream) means the data is written exactly as given: no filter at
    // all, so that the packet stays readable to tools that scan files for it.
    if (callerFilter == "none")
        return "none";
    CompressionSetting setting{};
    if (kind >= 0 && kind <= 2)
        setting = compression_[static_cast<std::size_t>(kind)];
    std::string filterText(callerFilter);
    if (filterText.empty()) {
        if (setting.filters & kCompressRunLength) {
            data = EncodeRunLength(data);
            filterText = "/RunLengthDecode " + filterText;
        }
        if (setting.filters & kCompressFlate) {
            data = EncodeFlate(data, setting.level);
            filterText = "/FlateDecode " + filterText;
        }
        if ((setting.filters & kCompressLzw) && !pdfa_) {
            data = EncodeLzw(data, setting.level > 3 ? 3 : setting.level);
            filterText = "/LZWDecode " + filterText;
        }
    }
    if (setting.filters & kCompressAscii85) {
        data = EncodeAscii85(data);
        filterText = "/ASCII85Decode " + filterText;
    }
    if (setting.filters & kCompressAsciiHex) {
        data = EncodeAsciiHex(data, true);
        filterText = "/ASCIIHexDecode " + filterText;
    }
    return filterText;
}

} // namespace vorn::pdf
