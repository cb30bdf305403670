// The DataMatrix ECC 200 encoder: one instance per symbol. Set the options, call Encode with the
// text (bytes in the Windows-1252 code page), then read Matrix / Rows / Cols or call a renderer.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "print/barcode/dm_high_level.h"
#include "print/barcode/drawing_surface.h"

namespace vorn::print::barcode {

// Results of Encode.
namespace dm {
inline constexpr std::int16_t kDone = 0;
inline constexpr std::int16_t kNoData = 1;
inline constexpr std::int16_t kTooMuchData = 2;
inline constexpr std::int16_t kEncodingError = 3;
} // namespace dm

// The modules of a symbol with its quiet zone, indexed (column, row) from the top-left corner:
// 0 light, 1 dark, 2/3/4 the timing and finder markers.
class ModuleMatrix {
public:
    ModuleMatrix() = default;
    ModuleMatrix(int cols, int rows)
        : cols_(cols), rows_(rows),
          cells_(static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows), 0) {}
    int Cols() const { return cols_; }
    int Rows() const { return rows_; }
    std::uint8_t operator()(int col, int row) const { return cells_.at(Index(col, row)); }
    std::uint8_t& operator()(int col, int row) { return cells_.at(Index(col, row)); }

private:
    std::size_t Index(int col, int row) const {
        if (col < 0 || row < 0 || col >= cols_ || row >= rows_)
            return cells_.size(); // makes at() throw
        return static_cast<std::size_t>(row) * static_cast<std::size_t>(cols_) +
               static_cast<std::size_t>(col);
    }
    int cols_ = 0, rows_ = 0;
    std::vector<std::uint8_t> cells_;
};

class vbDataMatrix {
public:
    vbDataMatrix();

    // Write-only properties.
    void UTF8(bool on) { utf8_ = on; }
    void ApplyTilde(bool on) { applyTilde_ = on; }
    void Rectangle(bool on) { rectangle_ = on; }
    void ShowMarkers(bool on) { showMarkers_ = on; }
    void QuietZone(int modules); // negative values (and values beyond 16 bits) are ignored
    void MatrixSize(int index);  // -1 automatic, 0..29 a row of the size table; others ignored

    // 0 symbol built, 1 no data, 2 too much data, 3 encoding error. Throws nothing but
    // std::bad_alloc: memory running out is the machine's failure, not the text's.
    std::int16_t Encode(std::string_view code);

    // Read-only properties of the last symbol built (quiet zone included).
    std::int16_t Rows() const { return static_cast<std::int16_t>(symbolRows_ + 2 * quiet_); }
    std::int16_t Cols() const { return static_cast<std::int16_t>(symbolCols_ + 2 * quiet_); }
    ModuleMatrix Matrix() const;
    // One module of Matrix without copying it; outside the matrix answers 0.
    std::uint8_t Module(int col, int row) const;

    // Renderers. They raise BarcodeError (overflow) when a picture dimension exceeds 32767.
    std::string GetBMP(int moduleSize) const;
    std::string GetEPS(int moduleSize) const;                      // dated now
    std::string GetEPS(int moduleSize, const std::tm& when) const; // dated `when` (local time)
    std::string GetFont() const;
    std::string GetHTML(int moduleSize) const;
    std::string GetSVG(int moduleSize) const;
    void ToPrinter(DrawingSurface& obj, double posLeft, double posTop, double moduleSize) const;
    std::string GetWMF(int moduleSize, bool background) const;

    // State of the last Encode, for test drivers: the codewords (data, then error correction
    // once the symbol was built) and the number of data codewords of the chosen size.
    const std::vector<std::uint8_t>& Codewords() const { return codewords_; }
    int DataCodewordCount() const { return dataCount_; }
    const std::string& WorkingText() const { return working_; }
    int PlannedCount() const { return planned_; }

private:
    std::int16_t EncodePrepared();
    void CheckDimensions(long long w, long long h) const;

    bool utf8_ = false;
    bool applyTilde_ = false;
    bool rectangle_ = false;
    bool showMarkers_ = false;
    int quietZone_ = 0;
    int matrixSize_ = -1;

    std::string working_;
    std::vector<std::uint8_t> plan_;
    int planned_ = 0;
    std::vector<std::uint8_t> codewords_;
    int dataCount_ = 0;
    datamatrix::Planner planner_;

    // The symbol of the last successful Encode, without quiet zone, row by row (and the spare
    // module of PlaceSymbol after it).
    std::vector<std::uint8_t> symbol_;
    int symbolRows_ = 0, symbolCols_ = 0, quiet_ = 0;
};

} // namespace vorn::print::barcode
