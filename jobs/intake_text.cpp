/*
 * Chooses a document's code source from the tokens in its path, and checks or reshapes the code
 * texts that pools give. The functions share no changing state and need no call order; bad input
 * is answered with a null pointer, an empty text or an error text, so callers must test the
 * answer.
 */
#include "jobs/intake_text.h"

#include "platform/vb_text.h"

#include <algorithm>

namespace vorn::jobs {

namespace {

using S = CodeSource;
// One row per token, in the order of the tests: a test whose tokens are all absent leaves the
// decision to the next one, so the first token found in this order decides.
const std::vector<CodeRule> kRules = {
    {"_PT_", S::Status, "dopo la postalizzazione"},
    {"_PR_", S::Status, "dopo la postalizzazione"},
    {"_JA_JO_", S::Market, ""},
    {"_JK_JO_", S::Market, ""},
    {"_PE_", S::Status, "posta estera non tracciabile"},
    {"_RS_", S::Insurer, ""},
    {"_AR_", S::Insurer, ""},
    {"_SM_", S::Smart, ""},
    {"_KA_", S::Smart, ""},
    {"_KB_", S::Smart, ""},
    {"_KC_", S::Smart, ""},
    {"_KD_", S::Smart, ""},
    {"_Z1_", S::Partner, "Z1"},
    {"_Z2_", S::Partner, "Z2"},
    {"_Z3_", S::Partner, "Z3"},
    {"_Z4_", S::Partner, "Z4"},
    {"_Z5_", S::Partner, "Z5"},
    {"_PS_", S::Status, "posta non tracciabile"},
    {"_QA_", S::Utility, ""},
    {"_QR_", S::Utility, ""},
    {"_Z7_", S::Partner, "Z7"},
    {"_Z8_", S::Partner, "Z8"},
    {"_Z9_", S::Partner, "Z9"},
    {"_ZA_", S::Partner, "ZA"},
    {"_ZB_", S::Partner, "ZB"},
    {"_XM_XV_", S::XalVudo, ""},
    {"_SR_XV_", S::XalVudo, ""},
    {"_PC_", S::Status, "posta non tracciata"},
    {"_V1_", S::Energy, ""},
    {"_V2_", S::Energy, ""},
};

} // namespace

// The whole path is searched, so a token in a folder name counts too. The pointer refers to the
// constant table and must not be freed.
const CodeRule* chooseRule(std::string_view fullPath) {
    const std::string upper = vb::UCase(fullPath);
    for (const CodeRule& r : kRules)
        if (upper.find(r.token) != std::string::npos)
            return &r;
    return nullptr;
}

// The empty test must stay first, because front() needs at least one character.
bool isPoolFailure(std::string_view answer) {
    return answer.empty() || answer == kCodeFailed || answer == kLengthError ||
           answer.front() == '*' || answer.starts_with("ERR");
}

std::string storedCodeForm(std::string_view stored) {
    if (stored.empty() || stored.find_first_not_of("0123456789") != std::string_view::npos)
        return "";
    // For a value of zeros only, min keeps the last zero, so "000" becomes eleven zeros.
    const std::size_t first = std::min(stored.find_first_not_of('0'), stored.size() - 1);
    const std::string_view digits = stored.substr(first);
    // Leading zeros are gone before this test, so a long zero-padded value can still pass.
    if (digits.size() > kMaxCodeDigits)
        return "";
    constexpr std::size_t kWidth = 11;
    // The inner min keeps the unsigned subtraction from wrapping at twelve digits.
    return std::string(kWidth - std::min(kWidth, digits.size()), '0') + std::string(digits);
}

std::string chkdgtRACCMARKET(std::string_view code) {
    if (code.size() != 11)
        return kLengthError;
    int d[11];
    // A character that is no digit weighs 0 but stays in the returned text.
    for (int i = 0; i < 11; ++i)
        d[i] = (code[i] >= '0' && code[i] <= '9') ? code[i] - '0' : 0;
    // Positions counted from 1: the even ones weigh 11, the odd ones 1.
    const int s =
        11 * (d[1] + d[3] + d[5] + d[7] + d[9]) + (d[0] + d[2] + d[4] + d[6] + d[8] + d[10]);
    // "12345678901" gives 11 * 20 + 26 = 246, digit sum 12, check digit 2.
    int digitSum = 0;
    for (const char c : std::to_string(s))
        digitSum += c - '0';
    return std::string(code) + static_cast<char>('0' + digitSum % 10);
}

} // namespace vorn::jobs
