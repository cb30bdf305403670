#include "print/barcode/dm_placement.h"

#include <algorithm>
#include <array>
#include <mutex>

namespace vorn::print::barcode::datamatrix {

namespace {

// Where a cell of the mapping matrix takes its value from: a codeword bit (8 x codeword + bit,
// bit 0 the most significant) when not negative, else one of these.
constexpr std::int32_t kFree = -1, kFixedLight = -2, kFixedDark = -3;

struct Offset {
    std::int8_t row, col;
};

// The standard shape: the cells of bits 1..8 of a codeword around its anchor (the shape's
// bottom-right cell); cells outside the matrix wrap round to the opposite edge.
constexpr Offset kStandard[8] = {{-2, -2}, {-2, -1}, {-1, -2}, {-1, -1},
                                 {-1, 0},  {0, -2},  {0, -1},  {0, 0}};

// The four corner shapes. Each is met where the traversal stands at row nrow + `row` and column
// `col`, when ncol mod `modulus` equals `residue` (or, with `unequal`, differs from it). Its cells
// hold bits 1..8; a negative row or column counts from the bottom or right edge (-1 the last).
struct CornerShape {
    std::int8_t row, col, modulus, residue;
    bool unequal;
    Offset cells[8];
};
constexpr CornerShape kCorners[] = {
    {0, 0, 1, 0, false, {{-1, 0}, {-1, 1}, {-1, 2}, {0, -2}, {0, -1}, {1, -1}, {2, -1}, {3, -1}}},
    {-2, 0, 4, 0, true, {{-3, 0}, {-2, 0}, {-1, 0}, {0, -4}, {0, -3}, {0, -2}, {0, -1}, {1, -1}}},
    {-2, 0, 8, 4, false, {{-3, 0}, {-2, 0}, {-1, 0}, {0, -2}, {0, -1}, {1, -1}, {2, -1}, {3, -1}}},
    {4, 2, 8, 0, false, {{-1, 0}, {-1, -1}, {0, -3}, {0, -2}, {0, -1}, {1, -3}, {1, -2}, {1, -1}}},
};

// The fixed corner: the bottom-right 2 x 2 cells (counted from the edges) that the traversal
// leaves untouched when nrow x ncol mod 8 = 4.
struct FixedCell {
    Offset at;
    bool dark;
};
constexpr FixedCell kFixedCorner[] = {
    {{-2, -2}, true}, {{-1, -1}, true}, {{-1, -2}, false}, {{-2, -1}, false}};

// The diagonal traversal of an nrow x ncol mapping matrix: answers the source of every cell.
class Traversal {
public:
    Traversal(int nrow, int ncol)
        : nrow_(nrow), ncol_(ncol),
          source_(static_cast<std::size_t>(nrow) * static_cast<std::size_t>(ncol), kFree) {}

    std::vector<std::int32_t> Run() {
        if ((nrow_ * ncol_) % 8 == 4)
            for (const FixedCell& f : kFixedCorner)
                source_[Index(FromEdge(f.at.row, nrow_), FromEdge(f.at.col, ncol_))] =
                    f.dark ? kFixedDark : kFixedLight;
        int row = 4, col = 0;
        do {
            for (const CornerShape& corner : kCorners)
                if (row == nrow_ + corner.row && col == corner.col &&
                    ((ncol_ % corner.modulus == corner.residue) != corner.unequal))
                    Corner(corner);
            // Sweep up and to the right.
            do {
                if (row < nrow_ && col >= 0 && source_[Index(row, col)] == kFree)
                    Standard(row, col);
                row -= 2;
                col += 2;
            } while (row >= 0 && col < ncol_);
            row += 1;
            col += 3;
            // Sweep down and to the left.
            do {
                if (row >= 0 && col < ncol_ && source_[Index(row, col)] == kFree)
                    Standard(row, col);
                row += 2;
                col -= 2;
            } while (row < nrow_ && col >= 0);
            row += 3;
            col += 1;
        } while (row < nrow_ || col < ncol_);
        return std::move(source_);
    }

private:
    static int FromEdge(int v, int n) { return v < 0 ? n + v : v; }
    std::size_t Index(int r, int c) const {
        return static_cast<std::size_t>(r) * static_cast<std::size_t>(ncol_) +
               static_cast<std::size_t>(c);
    }

    // Bit `bit` (0 the most significant) of the current codeword at (r, c), wrapped into the
    // matrix; an occupied cell keeps its source.
    void Module(int r, int c, int bit) {
        if (r < 0) {
            r += nrow_;
            c += 4 - ((nrow_ + 4) % 8);
        }
        if (c < 0) {
            c += ncol_;
            r += 4 - ((ncol_ + 4) % 8);
        }
        std::int32_t& cell = source_[Index(r, c)];
        if (cell == kFree)
            cell = 8 * index_ + bit;
    }

    void Standard(int r, int c) {
        for (int bit = 0; bit < 8; ++bit)
            Module(r + kStandard[bit].row, c + kStandard[bit].col, bit);
        ++index_;
    }

    void Corner(const CornerShape& corner) {
        for (int bit = 0; bit < 8; ++bit)
            Module(FromEdge(corner.cells[bit].row, nrow_), FromEdge(corner.cells[bit].col, ncol_),
                   bit);
        ++index_;
    }

    int nrow_, ncol_;
    std::vector<std::int32_t> source_;
    std::int32_t index_ = 0;
};

SymbolMap BuildMap(const SymbolSize& size) {
    const int rows = size.rows, cols = size.cols;
    const int blockRows = size.regionRows + 2, blockCols = size.regionCols + 2;
    const int ncol = cols - 2 * size.regionsH;
    const std::vector<std::int32_t> source = Traversal(rows - 2 * size.regionsV, ncol).Run();
    const auto cells = static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols);
    const std::int32_t bits = 8 * (size.dataCodewords + size.eccCodewords);

    SymbolMap map;
    map.rows = rows;
    map.cols = cols;
    map.plain.assign(cells, kLight);
    map.marked.assign(cells, kLight);
    map.bitModule.assign(static_cast<std::size_t>(bits), static_cast<std::uint16_t>(cells));
    for (int i = 0; i < rows; ++i) {
        const int r = i % blockRows;
        for (int j = 0; j < cols; ++j) {
            const int m = j % blockCols;
            const std::size_t at = static_cast<std::size_t>(i) * static_cast<std::size_t>(cols) +
                                   static_cast<std::size_t>(j);
            std::uint8_t marked = kLight;
            if (r == blockRows - 1 || m == 0) {
                marked = kMarkFinder;
            } else if (r == 0) {
                marked = j % 2 == 0 ? kMarkTopTiming : kLight;
            } else if (m == blockCols - 1) {
                marked = i % 2 == 1 ? kMarkRightTiming : kLight;
            } else {
                const std::size_t cell = static_cast<std::size_t>(i - 1 - 2 * (i / blockRows)) *
                                             static_cast<std::size_t>(ncol) +
                                         static_cast<std::size_t>(j - 1 - 2 * (j / blockCols));
                const std::int32_t s = source[cell];
                if (s >= 0 && s < bits)
                    map.bitModule[static_cast<std::size_t>(s)] = static_cast<std::uint16_t>(at);
                marked = s == kFixedDark ? kDark : kLight;
            }
            map.marked[at] = marked;
            map.plain[at] = marked == kLight ? kLight : kDark;
        }
    }
    return map;
}

} // namespace

void PlaceModules(int nrow, int ncol, const std::vector<std::uint8_t>& codewords,
                  std::vector<std::uint8_t>& mapping) {
    const std::vector<std::int32_t> source = Traversal(nrow, ncol).Run();
    mapping.resize(source.size());
    for (std::size_t i = 0; i < source.size(); ++i) {
        const std::int32_t s = source[i];
        const auto k = static_cast<std::size_t>(s / 8);
        if (s >= 0)
            mapping[i] = k < codewords.size()
                             ? static_cast<std::uint8_t>((codewords[k] >> (7 - s % 8)) & 1)
                             : kLight;
        else
            mapping[i] = s == kFixedDark ? kDark : kLight;
    }
}

const SymbolMap& SymbolMapOf(int sizeIndex) {
    static std::array<SymbolMap, kSizeCount> maps;
    static std::array<std::once_flag, kSizeCount> built;
    const auto i = static_cast<std::size_t>(sizeIndex);
    std::call_once(built.at(i), [&] { maps[i] = BuildMap(SymbolSizes()[i]); });
    return maps[i];
}

void PlaceSymbol(const SymbolMap& map, const std::vector<std::uint8_t>& codewords, bool markers,
                 std::vector<std::uint8_t>& symbol) {
    const std::vector<std::uint8_t>& fixed = markers ? map.marked : map.plain;
    symbol.resize(fixed.size() + 1);
    std::copy(fixed.begin(), fixed.end(), symbol.begin());
    std::uint8_t* out = symbol.data();
    const std::uint16_t* at = map.bitModule.data();
    const std::size_t count = std::min(codewords.size(), map.bitModule.size() / 8);
    for (std::size_t k = 0; k < count; ++k, at += 8) {
        const unsigned cw = codewords[k];
        for (int bit = 0; bit < 8; ++bit)
            out[at[bit]] = static_cast<std::uint8_t>((cw >> (7 - bit)) & 1);
    }
}

} // namespace vorn::print::barcode::datamatrix
