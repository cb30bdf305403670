#include "print/barcode/dm_high_level.h"

#include "print/barcode/dm_symbol_info.h"

namespace vorn::print::barcode::datamatrix {

namespace {

// Values a character takes in C40 (text == false) or Text: an extended character adds the Upper
// Shift pair, then counts by its code - 128; a basic-set character is one value, any other two.
int TripleValues(unsigned char c, bool text) {
    int values = 0;
    if (IsExtended(c)) {
        values = 2;
        c = static_cast<unsigned char>(c - 128);
    }
    return values + ((text ? IsTextBasic(c) : IsC40Basic(c)) ? 1 : 2);
}

} // namespace

int Planner::PlanEncodation(std::string_view text, std::vector<std::uint8_t>& plan) {
    const int n = static_cast<int>(text.size());
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const int stride = n + 1;
    cost_.assign(static_cast<std::size_t>(kModeCount) * stride, 0);
    run_.assign(static_cast<std::size_t>(kModeCount) * stride, 0);
    auto cost = [&](int m, int i) -> std::int32_t& { return cost_[m * stride + i]; };
    auto run = [&](int m, int i) -> std::int32_t& { return run_[m * stride + i]; };

    // A C40 or Text step from i ends after the first character that leaves no value pending,
    // i.e. at the first j > i whose prefix sum is congruent to that of i modulo 3. Prefix sums
    // and, while walking backwards, the nearest later position of each residue find it in O(1).
    sums_.assign(2 * static_cast<std::size_t>(stride), 0);
    std::int32_t* sumC40 = sums_.data();
    std::int32_t* sumText = sums_.data() + stride;
    for (int i = 0; i < n; ++i) {
        sumC40[i + 1] = sumC40[i] + TripleValues(s[i], false);
        sumText[i + 1] = sumText[i] + TripleValues(s[i], true);
    }
    int nearestC40[3] = {-1, -1, -1};
    int nearestText[3] = {-1, -1, -1};

    // Continuation after a step in mode m that ends at j: the cheapest mode possible at j plus
    // the switch into it, the first in mode order on a tie; 0 at the end of the text. Reports
    // whether the choice is m itself.
    auto best = [&](int m, int j, bool& same) -> std::int32_t {
        same = false;
        if (j == n)
            return 0;
        std::int32_t bestValue = 0;
        int bestMode = -1;
        for (int m2 = 0; m2 < kModeCount; ++m2) {
            const std::int32_t c = cost(m2, j);
            if (c == 0)
                continue;
            std::int32_t value = c + kSwitchCost[m][m2];
            // Continuing a Base 256 run past 249 characters needs a second length codeword.
            if (m == kBase256 && m2 == kBase256 && c == 249)
                ++value;
            if (bestMode < 0 || value < bestValue) {
                bestValue = value;
                bestMode = m2;
            }
        }
        same = bestMode == m;
        return bestValue;
    };

    auto setStep = [&](int m, int i, int chars, int codewords) {
        const int j = i + chars;
        bool same = false;
        const std::int32_t continuation = best(m, j, same);
        if (j != n && continuation == 0)
            return; // nothing can follow: impossible
        cost(m, i) = codewords + continuation;
        run(m, i) = chars + (same ? run(m, j) : 0);
    };

    for (int i = n - 1; i >= 0; --i) {
        nearestC40[sumC40[i + 1] % 3] = i + 1;
        nearestText[sumText[i + 1] % 3] = i + 1;

        // ASCII: a digit pair is one codeword, an extended character two, any other one.
        if (i + 1 < n && IsDigit(s[i]) && IsDigit(s[i + 1]))
            setStep(kAscii, i, 2, 1);
        else
            setStep(kAscii, i, 1, IsExtended(s[i]) ? 2 : 1);

        // C40 and Text: every complete group of three values is two codewords; a step that the
        // text ends inside is impossible.
        const int jC40 = nearestC40[sumC40[i] % 3];
        if (jC40 > 0)
            setStep(kC40, i, jC40 - i, (sumC40[jC40] - sumC40[i]) / 3 * 2);
        const int jText = nearestText[sumText[i] % 3];
        if (jText > 0)
            setStep(kText, i, jText - i, (sumText[jText] - sumText[i]) / 3 * 2);

        // X12: three characters of its set are two codewords.
        if (i + 2 < n && IsX12(s[i]) && IsX12(s[i + 1]) && IsX12(s[i + 2]))
            setStep(kX12, i, 3, 2);

        // Base 256: one character, one codeword.
        setStep(kBase256, i, 1, 1);
    }

    // Reading the plan: at the start of each run the cheapest mode including the switch from
    // the current one wins; on a tie the current mode stays, else the first in mode order.
    plan.resize(static_cast<std::size_t>(n) + 1);
    int current = kAscii;
    int planned = 0;
    for (int i = 0; i < n;) {
        std::int32_t bestValue = 0;
        int bestMode = -1;
        for (int m = 0; m < kModeCount; ++m) {
            const std::int32_t c = cost(m, i);
            if (c == 0)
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
        const int length = run(bestMode, i);
        for (int k = 0; k < length; ++k)
            plan[i + k] = kPlanCode[bestMode];
        i += length;
        current = bestMode;
    }
    plan[n] = kPlanEnd;
    return planned;
}

} // namespace vorn::print::barcode::datamatrix
