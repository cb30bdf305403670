// Compression settings and the filter chain that WriteStream applies.
#include "pdf/detail/document.h"
#include "pdf/detail/object_writer.h"
#include "pdf/encoders.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace vorn::pdf {

namespace {

// The images that many documents of a run carry (logos, inserter marks, card fronts) reach
// the writer with the same samples and settings in every document: the filter chain's output
// of the last few is kept per thread and answered again for the same input, since encoding
// them (Deflate, LZW) costs far more than comparing their bytes.
class EncodedImageMemo {
public:
    struct Entry {
        std::int32_t filters = -1, level = 0;
        bool pdfa = false;
        std::string samples, encoded, filterText;
    };

    const Entry* find(std::string_view samples, const CompressionSetting& s, bool pdfa) const {
        for (const Entry& e : entries_)
            if (e.filters == s.filters && e.level == s.level && e.pdfa == pdfa &&
                e.samples.size() == samples.size() && e.samples == samples)
                return &e;
        return nullptr;
    }

    void keep(std::string samples, const std::string& encoded, const std::string& filterText,
              const CompressionSetting& s, bool pdfa) {
        if (samples.size() > kLargest)
            return;
        Entry& e = entries_[next_];
        next_ = (next_ + 1) % entries_.size();
        e = Entry{s.filters, s.level, pdfa, std::move(samples), encoded, filterText};
    }

private:
    static constexpr std::size_t kLargest = std::size_t{4} << 20;
    std::array<Entry, 4> entries_{};
    std::size_t next_ = 0;
};

EncodedImageMemo& imageMemo() {
    thread_local EncodedImageMemo memo;
    return memo;
}

} // namespace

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
    // Only the encoders' work is kept: the ASCII filters below are cheap and applied anew.
    const bool memoised = kind == kStreamImage && filterText.empty() &&
                          (setting.filters & (kCompressFlate | kCompressLzw)) != 0;
    if (memoised) {
        if (const EncodedImageMemo::Entry* e = imageMemo().find(data, setting, pdfa_)) {
            data = e->encoded;
            filterText = e->filterText;
            return ApplyAsciiFilters(data, filterText, setting);
        }
    }
    std::string samples = memoised ? data : std::string();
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
    if (memoised)
        imageMemo().keep(std::move(samples), data, filterText, setting, pdfa_);
    return ApplyAsciiFilters(data, filterText, setting);
}

std::string ObjectWriter::ApplyAsciiFilters(std::string& data, std::string filterText,
                                            const CompressionSetting& setting) {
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
