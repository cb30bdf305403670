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
// the logarithms of its coefficients (low degree first), a zero coefficient as kZeroLog, so that
// the shift register multiplies by one look-up in the extended antilog table: exp[k] = 2^k for
// k < 510 (no reduction modulo 255 needed for a sum of two logarithms), 0 from kZeroLog on.
constexpr int kZeroLog = 512;

struct Generators {
    static constexpr int kMaxDegree = 68;
    std::array<std::vector<std::uint16_t>, kMaxDegree + 1> logs{};
    std::array<std::uint8_t, 1024> exp{};
};

std::vector<std::uint16_t> GeneratorLogs(int n) {
    const std::vector<std::uint8_t> poly = GeneratorPoly(n);
    std::vector<std::uint16_t> logs(static_cast<std::size_t>(n) + 1);
    for (std::size_t i = 0; i < logs.size(); ++i)
        logs[i] = poly[i] == 0 ? kZeroLog : static_cast<std::uint16_t>(Field().log[poly[i]] % 255);
    return logs;
}

const Generators& GeneratorTable() {
    static const Generators table = [] {
        Generators g;
        for (int n = 1; n <= Generators::kMaxDegree; ++n)
            g.logs[static_cast<std::size_t>(n)] = GeneratorLogs(n);
        for (int k = 0; k < 510; ++k)
            g.exp[static_cast<std::size_t>(k)] = Field().antilog[k % 255];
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
            g[static_cast<std::size_t>(j)] =
                static_cast<std::uint8_t>(g[static_cast<std::size_t>(j - 1)] ^
                                          f.Multiply(g[static_cast<std::size_t>(j)], root));
        g[0] = f.Multiply(g[0], root);
    }
    return g;
}

void ComputeEcc(std::vector<std::uint8_t>& codewords, int dataCodewords, int eccCodewords,
                int blocks) {
    const GaloisField& f = Field();
    const Generators& table = GeneratorTable();
    const int n = eccCodewords / blocks;
    codewords.resize(static_cast<std::size_t>(dataCodewords) +
                     static_cast<std::size_t>(eccCodewords));
    // Every block size of the table has its polynomial and its shift register ready; another
    // size builds its own.
    const std::uint16_t* genLog = nullptr;
    std::array<std::uint8_t, Generators::kMaxDegree> tableCells;
    std::uint8_t* cells = tableCells.data();
    std::vector<std::uint16_t> ownLog;
    std::vector<std::uint8_t> ownCells;
    if (n <= Generators::kMaxDegree) {
        genLog = table.logs[static_cast<std::size_t>(n)].data();
    } else {
        ownLog = GeneratorLogs(n);
        ownCells.resize(static_cast<std::size_t>(n));
        genLog = ownLog.data();
        cells = ownCells.data();
    }
    const std::uint8_t* exp = table.exp.data();
    std::uint8_t* data = codewords.data();
    for (int b = 0; b < blocks; ++b) {
        std::fill(cells, cells + n, std::uint8_t{0});
        for (int d = b; d < dataCodewords; d += blocks) {
            const std::uint8_t feedback = data[d] ^ cells[n - 1];
            if (feedback == 0) {
                for (int c = n - 1; c > 0; --c)
                    cells[c] = cells[c - 1];
                cells[0] = 0;
                continue;
            }
            const int fl = f.log[feedback] % 255;
            for (int c = n - 1; c > 0; --c)
                cells[c] = cells[c - 1] ^ exp[fl + genLog[c]];
            cells[0] = exp[fl + genLog[0]];
        }
        // Position p of the codeword stream belongs to block p mod B, the error-correction
        // codewords included. Where the data end part-way through a round of blocks (only the
        // 144 x 144 symbol: 1558 = 155 x 10 + 8) the error correction therefore starts with
        // block 8; readers expect that layout and cannot read the symbol otherwise.
        const int first = dataCodewords + ((b - dataCodewords) % blocks + blocks) % blocks;
        for (int j = 0; j < n; ++j)
            data[first + j * blocks] = cells[n - 1 - j];
    }
}

} // namespace vorn::print::barcode::datamatrix
