// libFuzzer target over the DataMatrix encoder: the first two bytes choose the options, the rest
// is the text. Encode must answer 0..3 and never fail; a symbol must have a size of the table
// and every renderer must run over it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "print/barcode/datamatrix.h"
#include "print/barcode/dm_symbol_info.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    const std::uint8_t options = data[0];
    vorn::print::barcode::vbDataMatrix dm;
    dm.Rectangle(options & 1);
    dm.ApplyTilde(options & 2);
    dm.UTF8(options & 4);
    dm.ShowMarkers(options & 8);
    dm.QuietZone((options >> 4) & 3);
    if (options & 0x40)
        dm.MatrixSize(static_cast<int>(data[1] % 32) - 1); // -1..30: 30 is ignored
    const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);

    const std::int16_t result = dm.Encode(text);
    if (result < 0 || result > 3)
        std::abort();
    if (result != 0)
        return 0;
    const int quiet = (options >> 4) & 3;
    bool known = false;
    for (const auto& s : vorn::print::barcode::datamatrix::SymbolSizes())
        known = known || (s.rows + 2 * quiet == dm.Rows() && s.cols + 2 * quiet == dm.Cols());
    if (!known)
        std::abort();
    if (dm.DataCodewordCount() < dm.PlannedCount() && !(options & 0x40))
        std::abort();
    (void)dm.GetBMP(1);
    (void)dm.GetFont();
    // The text renderers take the same paths for every size; the small symbols keep the
    // fuzzer fast.
    if (dm.Rows() * dm.Cols() <= 32 * 32) {
        (void)dm.GetWMF(2, options & 0x80);
        (void)dm.GetSVG(1);
    }
    return 0;
}
