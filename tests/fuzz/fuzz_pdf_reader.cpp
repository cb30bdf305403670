// The reader over an arbitrary file: GetInfo's steps and the page geometry of every page
// answer or fail with a run-time error, never crash or hang.
#include <cstdint>
#include <vector>

#include "fuzz_pdf_common.h"
#include "pdf/docinfo.h"

namespace {

struct NullSink : vorn::pdf::ReaderDiagnostics {
    void LogLine(const std::string&, const std::string&, const std::string&) override {}
    void StatusText(int, const std::string&) override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vorn::pdf;
    static const std::string path = fuzz::TempPath("reader.pdf");
    fuzz::WriteInput(path, data, size);
    NullSink sink;
    std::vector<SourceDocument> sources;
    std::int32_t current = 0;
    DocumentInfo info;
    const std::int32_t pages =
        ReadDocumentInfo(sources, current, path, info, &sink, [](const RuntimeError&) {});
    for (std::int32_t p = 0; p <= pages + 1 && p < 64; ++p) {
        float w = 0, h = 0;
        std::int16_t r = 0;
        try {
            ReadPageGeometry(sources, current, path, p, 2.8346455f, w, h, r, &sink);
        } catch (const RuntimeError&) {
        }
    }
    return 0;
}
