#include "print/barcode/dm_placement.h"

namespace vorn::print::barcode::datamatrix {

namespace {

constexpr std::uint8_t kOccupied = 0x80;

class Placer {
public:
    Placer(int nrow, int ncol, const std::vector<std::uint8_t>& codewords,
           std::vector<std::uint8_t>& cells)
        : nrow_(nrow), ncol_(ncol), codewords_(codewords), cells_(cells) {}

    void Run() {
        // Fixed corner: the bottom-right 2 x 2 cells that the traversal leaves untouched.
        if ((nrow_ * ncol_) % 8 == 4) {
            Set(nrow_ - 2, ncol_ - 2, 1);
            Set(nrow_ - 1, ncol_ - 1, 1);
            Set(nrow_ - 1, ncol_ - 2, 0);
            Set(nrow_ - 2, ncol_ - 1, 0);
        }
        int row = 4, col = 0;
        do {
            if (row == nrow_ && col == 0)
                Corner1();
            if (row == nrow_ - 2 && col == 0 && ncol_ % 4 != 0)
                Corner2();
            if (row == nrow_ - 2 && col == 0 && ncol_ % 8 == 4)
                Corner3();
            if (row == nrow_ + 4 && col == 2 && ncol_ % 8 == 0)
                Corner4();
            // Sweep up and to the right.
            do {
                if (row < nrow_ && col >= 0 && !Occupied(row, col))
                    Standard(row, col);
                row -= 2;
                col += 2;
            } while (row >= 0 && col < ncol_);
            row += 1;
            col += 3;
            // Sweep down and to the left.
            do {
                if (row >= 0 && col < ncol_ && !Occupied(row, col))
                    Standard(row, col);
                row += 2;
                col -= 2;
            } while (row < nrow_ && col >= 0);
            row += 3;
            col += 1;
        } while (row < nrow_ || col < ncol_);
    }

private:
    bool Occupied(int r, int c) const { return cells_[r * ncol_ + c] & kOccupied; }
    void Set(int r, int c, int dark) {
        cells_[r * ncol_ + c] = static_cast<std::uint8_t>(kOccupied | (dark ? 1 : 0));
    }

    // Bit `bit` (1 = most significant) of the current codeword at (r, c), wrapped into the
    // matrix; an occupied cell keeps its value.
    void Module(int r, int c, int bit) {
        if (r < 0) {
            r += nrow_;
            c += 4 - ((nrow_ + 4) % 8);
        }
        if (c < 0) {
            c += ncol_;
            r += 4 - ((ncol_ + 4) % 8);
        }
        if (Occupied(r, c))
            return;
        const std::uint8_t cw = index_ < codewords_.size() ? codewords_[index_] : 0;
        Set(r, c, (cw >> (8 - bit)) & 1);
    }

    void Standard(int r, int c) {
        Module(r - 2, c - 2, 1);
        Module(r - 2, c - 1, 2);
        Module(r - 1, c - 2, 3);
        Module(r - 1, c - 1, 4);
        Module(r - 1, c, 5);
        Module(r, c - 2, 6);
        Module(r, c - 1, 7);
        Module(r, c, 8);
        ++index_;
    }
    void Corner1() {
        Module(nrow_ - 1, 0, 1);
        Module(nrow_ - 1, 1, 2);
        Module(nrow_ - 1, 2, 3);
        Module(0, ncol_ - 2, 4);
        Module(0, ncol_ - 1, 5);
        Module(1, ncol_ - 1, 6);
        Module(2, ncol_ - 1, 7);
        Module(3, ncol_ - 1, 8);
        ++index_;
    }
    void Corner2() {
        Module(nrow_ - 3, 0, 1);
        Module(nrow_ - 2, 0, 2);
        Module(nrow_ - 1, 0, 3);
        Module(0, ncol_ - 4, 4);
        Module(0, ncol_ - 3, 5);
        Module(0, ncol_ - 2, 6);
        Module(0, ncol_ - 1, 7);
        Module(1, ncol_ - 1, 8);
        ++index_;
    }
    void Corner3() {
        Module(nrow_ - 3, 0, 1);
        Module(nrow_ - 2, 0, 2);
        Module(nrow_ - 1, 0, 3);
        Module(0, ncol_ - 2, 4);
        Module(0, ncol_ - 1, 5);
        Module(1, ncol_ - 1, 6);
        Module(2, ncol_ - 1, 7);
        Module(3, ncol_ - 1, 8);
        ++index_;
    }
    void Corner4() {
        Module(nrow_ - 1, 0, 1);
        Module(nrow_ - 1, ncol_ - 1, 2);
        Module(0, ncol_ - 3, 3);
        Module(0, ncol_ - 2, 4);
        Module(0, ncol_ - 1, 5);
        Module(1, ncol_ - 3, 6);
        Module(1, ncol_ - 2, 7);
        Module(1, ncol_ - 1, 8);
        ++index_;
    }

    int nrow_, ncol_;
    const std::vector<std::uint8_t>& codewords_;
    std::vector<std::uint8_t>& cells_;
    std::size_t index_ = 0;
};

} // namespace

void PlaceModules(int nrow, int ncol, const std::vector<std::uint8_t>& codewords,
                  std::vector<std::uint8_t>& mapping) {
    mapping.assign(static_cast<std::size_t>(nrow) * ncol, 0);
    Placer(nrow, ncol, codewords, mapping).Run();
    for (std::uint8_t& cell : mapping)
        cell &= 1;
}

void AddFinderPatterns(const SymbolSize& size, const std::vector<std::uint8_t>& mapping,
                       bool markers, std::vector<std::uint8_t>& symbol) {
    const int rows = size.rows, cols = size.cols;
    const int blockRows = size.regionRows + 2, blockCols = size.regionCols + 2;
    const int ncol = cols - 2 * size.regionsH;
    const std::uint8_t finder = markers ? kMarkFinder : kDark;
    const std::uint8_t top = markers ? kMarkTopTiming : kDark;
    const std::uint8_t right = markers ? kMarkRightTiming : kDark;
    symbol.assign(static_cast<std::size_t>(rows) * cols, kLight);
    for (int i = 0; i < rows; ++i) {
        const int r = i % blockRows;
        for (int j = 0; j < cols; ++j) {
            const int m = j % blockCols;
            std::uint8_t v;
            if (r == blockRows - 1 || m == 0)
                v = finder;
            else if (r == 0)
                v = (j % 2 == 0) ? top : kLight;
            else if (m == blockCols - 1)
                v = (i % 2 == 1) ? right : kLight;
            else
                v = mapping[(i - 1 - 2 * (i / blockRows)) * ncol + (j - 1 - 2 * (j / blockCols))];
            symbol[static_cast<std::size_t>(i) * cols + j] = v;
        }
    }
}

} // namespace vorn::print::barcode::datamatrix
