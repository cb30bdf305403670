#include "print/barcode/dm_high_level.h"

#include "print/barcode/dm_symbol_info.h"

namespace vorn::print::barcode::datamatrix {

namespace {

// Codewords of a mode that cannot encode the text from a position on.
constexpr std::int32_t kImpossible = 1 << 28;

// Values a character takes in C40 (text == false) or Text: an extended character adds the Upper
// Shift pair, then counts by its code - 128; a basic-set character is one value, any other two.
int TripleValueCount(unsigned char c, bool text) {
    int values = 0;
    if (IsExtended(c)) {
        values = 2;
        c = static_cast<unsigned char>(c - 128);
    }
    return values + ((text ? IsTextBasic(c) : IsC40Basic(c)) ? 1 : 2);
}

struct TripleValueTable {
    std::uint8_t c40[256];
    std::uint8_t text[256];
};

// The value counts of every byte, worked out once.
const TripleValueTable& TripleValues() {
    static const TripleValueTable table = [] {
        TripleValueTable t{};
        for (int b = 0; b < 256; ++b) {
            const auto c = static_cast<unsigned char>(b);
            t.c40[b] = static_cast<std::uint8_t>(TripleValueCount(c, false));
            t.text[b] = static_cast<std::uint8_t>(TripleValueCount(c, true));
        }
        return t;
    }();
    return table;
}

} // namespace

namespace {

// The cell of position i and mode m in the planner's tables.
std::size_t Cell(int i, int m) { return static_cast<std::size_t>(i * kModeCount + m); }

} // namespace

void Planner::ResetTables(int n) {
    const std::size_t cells =
        static_cast<std::size_t>(kModeCount) * (static_cast<std::size_t>(n) + 1);
    cost_.assign(cells, kImpossible);
    run_.assign(cells, 0);
    next_.assign(cells, kImpossible);
    same_.assign(cells, 0);
    // Nothing follows the end of the text.
    for (int m = 0; m < kModeCount; ++m)
        next_[Cell(n, m)] = 0;
}

void Planner::SumTripleValues(const unsigned char* s, int n) {
    const TripleValueTable& values = TripleValues();
    const std::size_t stride = static_cast<std::size_t>(n) + 1;
    sums_.assign(2 * stride, 0);
    std::int32_t* sumC40 = sums_.data();
    std::int32_t* sumText = sums_.data() + stride;
    for (int i = 0; i < n; ++i) {
        sumC40[i + 1] = sumC40[i] + values.c40[s[i]];
        sumText[i + 1] = sumText[i] + values.text[s[i]];
    }
}

void Planner::SetStep(int m, int i, int chars, int codewords) {
    const int j = i + chars;
    const std::int32_t continuation = next_[Cell(j, m)];
    if (continuation >= kImpossible)
        return;
    cost_[Cell(i, m)] = codewords + continuation;
    run_[Cell(i, m)] = chars + (same_[Cell(j, m)] ? run_[Cell(j, m)] : 0);
}

void Planner::SetTripleStep(int m, int i, int j, const std::int32_t* sum) {
    if (j > 0)
        SetStep(m, i, j - i, (sum[j] - sum[i]) / 3 * 2);
}

void Planner::SetContinuations(int i) {
    const std::int32_t* c = cost_.data() + Cell(i, 0);
    for (int m = 0; m < kModeCount; ++m) {
        std::int32_t best = kImpossible;
        int bestMode = -1;
        for (int m2 = 0; m2 < kModeCount; ++m2) {
            const std::int32_t value =
                c[m2] + kSwitchCost[m][m2] + (m == kBase256 && m2 == kBase256 && c[m2] == 249);
            if (value < best) {
                best = value;
                bestMode = m2;
            }
        }
        next_[Cell(i, m)] = best;
        same_[Cell(i, m)] = bestMode == m;
    }
}

int Planner::ReadPlan(int n, std::vector<std::uint8_t>& plan) const {
    plan.resize(static_cast<std::size_t>(n) + 1);
    int current = kAscii;
    int planned = 0;
    for (int i = 0; i < n;) {
        std::int32_t bestValue = 0;
        int bestMode = -1;
        for (int m = 0; m < kModeCount; ++m) {
            const std::int32_t c = cost_[Cell(i, m)];
            if (c >= kImpossible)
                continue;
            const std::int32_t value = c + kSwitchCost[current][m];
            if (bestMode < 0 || value < bestValue || (value == bestValue && m == current)) {
                bestValue = value;
                bestMode = m;
            }
        }
        if (bestMode < 0)
            return -1; // cannot happen: ASCII and Base 256 are possible everywhere
        if (i == 0)
            planned = bestValue;
        const int length = run_[Cell(i, bestMode)];
        for (int k = 0; k < length; ++k)
            plan[static_cast<std::size_t>(i + k)] = kPlanCode[bestMode];
        i += length;
        current = bestMode;
    }
    plan[static_cast<std::size_t>(n)] = kPlanEnd;
    return planned;
}

int Planner::PlanEncodation(std::string_view text, std::vector<std::uint8_t>& plan) {
    const int n = static_cast<int>(text.size());
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    ResetTables(n);
    // A C40 or Text step from i ends after the first character that leaves no value pending,
    // i.e. at the first j > i whose prefix sum is congruent to that of i modulo 3. Prefix sums
    // and, while walking backwards, the nearest later position of each residue find it in O(1).
    SumTripleValues(s, n);
    const std::int32_t* sumC40 = sums_.data();
    const std::int32_t* sumText = sums_.data() + n + 1;
    int nearestC40[3] = {-1, -1, -1};
    int nearestText[3] = {-1, -1, -1};
    for (int i = n - 1; i >= 0; --i) {
        nearestC40[sumC40[i + 1] % 3] = i + 1;
        nearestText[sumText[i + 1] % 3] = i + 1;
        // ASCII: a digit pair is one codeword, an extended character two, any other one.
        if (i + 1 < n && IsDigit(s[i]) && IsDigit(s[i + 1]))
            SetStep(kAscii, i, 2, 1);
        else
            SetStep(kAscii, i, 1, IsExtended(s[i]) ? 2 : 1);
        // C40 and Text: every complete group of three values is two codewords; a step that the
        // text ends inside is impossible.
        SetTripleStep(kC40, i, nearestC40[sumC40[i] % 3], sumC40);
        SetTripleStep(kText, i, nearestText[sumText[i] % 3], sumText);
        // X12: three characters of its set are two codewords.
        if (i + 2 < n && IsX12(s[i]) && IsX12(s[i + 1]) && IsX12(s[i + 2]))
            SetStep(kX12, i, 3, 2);
        // Base 256: one character, one codeword.
        SetStep(kBase256, i, 1, 1);
        SetContinuations(i);
    }
    // Reading the plan: at the start of each run the cheapest mode including the switch from
    // the current one wins; on a tie the current mode stays, else the first in mode order.
    return ReadPlan(n, plan);
}

} // namespace vorn::print::barcode::datamatrix
