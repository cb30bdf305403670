#include "print/barcode/dm_reed_solomon.h"

#include <algorithm>
#include <array>

namespace vorn::print::barcode::datamatrix {

namespace {

GaloisField BuildField() {
    GaloisField f{};
    int v = 1;
    for (int k = 0; k < 255; ++k) {
        f.antilog[k] = static_cast<std::uint8_t>(v);
        f.log[v] = static_cast<std::uint8_t>(k);
        v <<= 1;
        if (v & 0x100)
            v ^= 0x12D;
    }
    f.antilog[255] = 1;
    f.log[1] = 255;
    f.log[0] = 0;
    return f;
}

// The generator polynomials of every block size in the size table, built once. Each is kept as
// the logarithms of its coefficients (low degree first) so that the shift register multiplies by
// one table look-up.
struct Generators {
    static constexpr int kMaxDegree = 68;
    std::array<std::vector<std::uint8_t>, kMaxDegree + 1> logs{};
    std::array<std::vector<std::uint8_t>, kMaxDegree + 1> zero{}; // 1 where the coefficient is 0
};

const Generators& GeneratorTable() {
    static const Generators table = [] {
        Generators g;
        for (int n = 1; n <= Generators::kMaxDegree; ++n) {
            const std::vector<std::uint8_t> poly = GeneratorPoly(n);
            g.logs[n].resize(n + 1);
            g.zero[n].resize(n + 1);
            for (int i = 0; i <= n; ++i) {
                g.zero[n][i] = poly[i] == 0;
                g.logs[n][i] = poly[i] == 0 ? 0 : static_cast<std::uint8_t>(Field().log[poly[i]] % 255);
            }
        }
        return g;
    }();
    return table;
}

} // namespace

const GaloisField& Field() {
    static const GaloisField field = BuildField();
    return field;
}

std::vector<std::uint8_t> GeneratorPoly(int n) {
    const GaloisField& f = Field();
    std::vector<std::uint8_t> g(static_cast<std::size_t>(n) + 1, 0);
    g[0] = 1;
    // Multiply by (x + 2^i) for i = 1..n; after step i the polynomial has degree i.
    for (int i = 1; i <= n; ++i) {
        const std::uint8_t root = f.antilog[i % 255];
        for (int j = i; j >= 1; --j)
            g[j] = static_cast<std::uint8_t>(g[j - 1] ^ f.Multiply(g[j], root));
        g[0] = f.Multiply(g[0], root);
    }
    return g;
}

void ComputeEcc(std::vector<std::uint8_t>& codewords, int dataCodewords, int eccCodewords,
                int blocks) {
    const GaloisField& f = Field();
    const int n = eccCodewords / blocks;
    codewords.resize(static_cast<std::size_t>(dataCodewords) + eccCodewords);
    std::vector<std::uint8_t> genLog, genZero;
    if (n <= Generators::kMaxDegree) {
        genLog = GeneratorTable().logs[n];
        genZero = GeneratorTable().zero[n];
    } else {
        const std::vector<std::uint8_t> poly = GeneratorPoly(n);
        genLog.resize(n + 1);
        genZero.resize(n + 1);
        for (int i = 0; i <= n; ++i) {
            genZero[i] = poly[i] == 0;
            genLog[i] = poly[i] == 0 ? 0 : static_cast<std::uint8_t>(f.log[poly[i]] % 255);
        }
    }
    std::vector<std::uint8_t> cells(n);
    for (int b = 0; b < blocks; ++b) {
        std::fill(cells.begin(), cells.end(), 0);
        for (int d = b; d < dataCodewords; d += blocks) {
            const std::uint8_t feedback = codewords[d] ^ cells[n - 1];
            if (feedback == 0) {
                for (int c = n - 1; c > 0; --c)
                    cells[c] = cells[c - 1];
                cells[0] = 0;
                continue;
            }
            const int fl = f.log[feedback] % 255;
            for (int c = n - 1; c > 0; --c)
                cells[c] = cells[c - 1] ^ (genZero[c] ? 0 : f.antilog[(fl + genLog[c]) % 255]);
            cells[0] = genZero[0] ? 0 : f.antilog[(fl + genLog[0]) % 255];
        }
        // Position p of the codeword stream belongs to block p mod B, the error-correction
        // codewords included. Where the data end part-way through a round of blocks (only the
        // 144 x 144 symbol: 1558 = 155 x 10 + 8) the error correction therefore starts with
        // block 8; readers expect that layout and cannot read the symbol otherwise.
        const int first = dataCodewords + ((b - dataCodewords) % blocks + blocks) % blocks;
        for (int j = 0; j < n; ++j)
            codewords[first + j * blocks] = cells[n - 1 - j];
    }
}

} // namespace vorn::print::barcode::datamatrix
