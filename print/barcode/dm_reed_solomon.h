// Reed-Solomon error correction of DataMatrix ECC 200 over GF(256), polynomial 0x12D.
#pragma once

#include <cstdint>
#include <vector>

namespace vorn::print::barcode::datamatrix {

// Galois-field tables: antilog[k] = 2^k (antilog[255] = 1), log[v] = k with 2^k = v
// (log[1] = 255, which is 0 modulo 255; log[0] is never used).
struct GaloisField {
    std::uint8_t antilog[256];
    std::uint8_t log[256];
    std::uint8_t Multiply(std::uint8_t a, std::uint8_t b) const {
        return (a == 0 || b == 0) ? 0 : antilog[(log[a] + log[b]) % 255];
    }
};
const GaloisField& Field();

// Coefficients g[0..n] of (x + 2)(x + 2^2)...(x + 2^n); g[n] is 1.
std::vector<std::uint8_t> GeneratorPoly(int n);

// Appends the error-correction codewords to the `dataCodewords` data codewords at the start of
// `codewords`: `blocks` interleaved blocks of eccCodewords / blocks codewords each, block b
// holding the data codewords b, b + B, ... and the codewords at the later positions p with
// p mod B = b.
void ComputeEcc(std::vector<std::uint8_t>& codewords, int dataCodewords, int eccCodewords,
                int blocks);

} // namespace vorn::print::barcode::datamatrix
