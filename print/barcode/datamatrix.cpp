#include "print/barcode/datamatrix.h"

#include "print/barcode/dm_codeword_writer.h"
#include "print/barcode/dm_placement.h"
#include "print/barcode/dm_reed_solomon.h"
#include "print/barcode/dm_symbol_info.h"
#include "print/barcode/dm_text.h"

#include <new>

namespace vorn::print::barcode {

using namespace datamatrix;

namespace {
constexpr std::size_t kMaxCharacters = 3116; // twice the largest capacity: all digit pairs
constexpr int kMax16 = 32767;
} // namespace

vbDataMatrix::vbDataMatrix() {
    // The tables are shared constants, built on first use.
    (void)SymbolSizes();
    (void)Field();
}

void vbDataMatrix::QuietZone(int modules) {
    if (modules >= 0 && modules <= kMax16)
        quietZone_ = modules;
}

void vbDataMatrix::MatrixSize(int index) {
    if (index >= -1 && index < kSizeCount)
        matrixSize_ = index;
}

std::int16_t vbDataMatrix::Encode(std::string_view code) {
    try {
        std::size_t first = code.find_first_not_of(' ');
        if (first == std::string_view::npos) {
            code = {};
        } else {
            code = code.substr(first, code.find_last_not_of(' ') - first + 1);
        }
        working_.assign(code);
        plan_.clear();
        planned_ = 0;
        codewords_.clear();
        dataCount_ = 0;
        if (utf8_)
            working_ = ToUTF8(working_);
        if (applyTilde_) {
            std::string processed;
            if (!ProcessTilde(working_, processed))
                return dm::kEncodingError;
            working_ = std::move(processed);
        }
        return EncodePrepared();
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception&) {
        // Any other failure inside the encoder is answered as the result code callers expect.
        return dm::kEncodingError;
    }
}

std::int16_t vbDataMatrix::EncodePrepared() {
    if (working_.empty())
        return dm::kNoData;
    if (working_.size() > kMaxCharacters)
        return dm::kTooMuchData;

    planned_ = planner_.PlanEncodation(working_, plan_);
    if (planned_ <= 0)
        return dm::kEncodingError;

    const auto& sizes = SymbolSizes();
    int index = -1;
    int last = -1; // the last row automatic sizing may move on to
    if (matrixSize_ < 0) {
        const int first = rectangle_ ? kFirstRectangular : 0;
        last = rectangle_ ? kSizeCount - 1 : kFirstRectangular - 1;
        if (planned_ > (rectangle_ ? kLargestRectangularData : kLargestSquareData))
            return dm::kTooMuchData;
        for (int i = first; i <= last && index < 0; ++i)
            if (sizes[static_cast<std::size_t>(i)].dataCodewords >= planned_)
                index = i;
    } else {
        if (planned_ > sizes[static_cast<std::size_t>(matrixSize_)].dataCodewords)
            return dm::kTooMuchData;
        index = last = matrixSize_;
    }
    if (index < 0)
        return dm::kTooMuchData;

    // The planner counts a Base 256 length field of two codewords only where its running cost
    // passes 249, so a long Base 256 run can need one codeword more than planned. Automatic
    // sizing then moves on to the next size of the same shape instead of giving up.
    while (!WriteCodewords(working_, plan_, sizes[static_cast<std::size_t>(index)].dataCodewords,
                           codewords_)) {
        if (index >= last)
            return dm::kEncodingError;
        ++index;
    }
    const SymbolSize& size = sizes[static_cast<std::size_t>(index)];
    dataCount_ = size.dataCodewords;

    const long long rows = size.rows + 2LL * quietZone_;
    const long long cols = size.cols + 2LL * quietZone_;
    if (rows > kMax16 || cols > kMax16)
        return dm::kEncodingError; // Rows and Cols are 16-bit

    ComputeEcc(codewords_, size.dataCodewords, size.eccCodewords, size.blocks);
    PlaceSymbol(SymbolMapOf(index), codewords_, showMarkers_, symbol_);
    symbolRows_ = size.rows;
    symbolCols_ = size.cols;
    quiet_ = quietZone_;
    return dm::kDone;
}

std::uint8_t vbDataMatrix::Module(int col, int row) const {
    const int c = col - quiet_, r = row - quiet_;
    if (c < 0 || r < 0 || c >= symbolCols_ || r >= symbolRows_)
        return 0;
    return symbol_[static_cast<std::size_t>(r) * static_cast<std::size_t>(symbolCols_) +
                   static_cast<std::size_t>(c)];
}

ModuleMatrix vbDataMatrix::Matrix() const {
    ModuleMatrix m(Cols(), Rows());
    for (int r = 0; r < symbolRows_; ++r)
        for (int c = 0; c < symbolCols_; ++c)
            m(c + quiet_, r + quiet_) =
                symbol_[static_cast<std::size_t>(r) * static_cast<std::size_t>(symbolCols_) +
                        static_cast<std::size_t>(c)];
    return m;
}

} // namespace vorn::print::barcode
