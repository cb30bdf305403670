// The checks of the settings keys and the built-in defaults of a fresh Settings.

#include "shell/settings_catalogue.h"

#include "platform/vb_text.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

namespace vorn::shell {

namespace settings_detail {

namespace {

// The numeric value of a key: the number its leading characters form, 0 when none.
double numericValue(const std::string& value) { return vb::Val(value); }

// A whole number within 32 bits, rounded as the VB runtime rounds (half to even); false when the
// value does not fit, so an absurd key keeps its default instead of wrapping round.
bool toWhole(double v, int& out) {
    if (!std::isfinite(v))
        return false;
    try {
        out = vb::CLng(v);
    } catch (const vb::VbError&) {
        return false;
    }
    return true;
}

bool allDigits(const std::string& s) {
    if (s.empty())
        return false;
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

} // namespace

bool checkText(Rule rule, int width, const std::string& value, std::string& out) {
    switch (rule) {
    case Rule::Digits:
        // A time, a minute or the send-day pattern: exactly `width` decimal digits, so that
        // "07:30", "730" or "7.30" never reach the scheduler's number comparisons.
        if (static_cast<int>(value.size()) != width || !allDigits(value))
            return false;
        out = value;
        return true;
    case Rule::Folder:
        if (value.empty())
            return false;
        out = vb::RTrim(value);
        if (out.empty() || out.back() != '\\')
            out += '\\';
        return true;
    case Rule::UrlNoSlash:
        if (value.empty())
            return false;
        out = value;
        if (!out.empty() && out.back() == '/')
            out.pop_back();
        return true;
    case Rule::TlsMode: {
        const std::string mode = vb::LCase(value);
        if (mode != "none" && mode != "try" && mode != "required")
            return false;
        out = mode;
        return true;
    }
    default:
        if (value.empty())
            return false;
        out = value;
        return true;
    }
}

bool checkInt(Rule rule, const std::string& value, int& out) {
    switch (rule) {
    case Rule::TimerMs: {
        // Outside the range the interval is the default 10,000 ms, not the previous value.
        int ms = 0;
        const double v = numericValue(value);
        if (!(v >= 2500 && v <= 60000) || !toWhole(v, ms))
            return false;
        out = ms;
        return true;
    }
    case Rule::TimerMin: {
        // Any other value is the default 0 (off).
        const double v = numericValue(value);
        if (v != 0 && v != 2 && v != 5 && v != 10)
            return false;
        out = static_cast<int>(v);
        return true;
    }
    case Rule::Numeric:
    case Rule::Recipients: {
        if (value.empty())
            return false;
        const auto v = vb::tryCDbl(value);
        int n = 0;
        if (!v || !toWhole(*v, n))
            return false;
        if (rule == Rule::Recipients) {
            // Only five warning recipients exist: a count above 5 means all five, and 0 (or
            // less) means the first one.
            if (n < 1)
                n = 1;
            if (n > 5)
                n = 5;
        }
        out = n;
        return true;
    }
    case Rule::Positive: {
        const double v = numericValue(value);
        int n = 0;
        if (!(v > 0) || !toWhole(v, n) || n <= 0)
            return false;
        out = n;
        return true;
    }
    case Rule::Port: {
        const double v = numericValue(value);
        int n = 0;
        if (!(v >= 1 && v <= 65535) || !toWhole(v, n) || v != n)
            return false;
        out = n;
        return true;
    }
    case Rule::ValueOf: {
        int n = 0;
        out = toWhole(numericValue(value), n) ? n : 0;
        return true;
    }
    default: { // Number
        const double v = numericValue(value);
        int n = 0;
        if (v == 0 || !toWhole(v, n))
            return false;
        out = n;
        return true;
    }
    }
}

bool checkFloat(Rule rule, const std::string& value, float& out) {
    // The postcard layout: the numeric test first (the Italian reading, "3,5" passes), then
    // the value as Val reads it ("3,5" gives 3).
    if (rule == Rule::NumericVal && !vb::IsNumeric(value))
        return false;
    const double v = numericValue(value);
    if (!std::isfinite(v) || std::fabs(v) > std::numeric_limits<float>::max())
        return false;
    // NumericVal takes 0 and negative values too.
    if (rule == Rule::Positive ? !(v > 0) : rule != Rule::NumericVal && v == 0)
        return false;
    out = static_cast<float>(v);
    return true;
}

bool checkSwitch(Rule rule, const std::string& value, bool& out) {
    switch (rule) {
    case Rule::OnUnless0:
        out = value != "0";
        return true;
    case Rule::OnWhen1:
        out = value == "1";
        return true;
    case Rule::OnUnlessEmpty0:
        out = !value.empty() && value != "0";
        return true;
    default: // OnWhenNonZero
        out = numericValue(value) != 0;
        return true;
    }
}

std::string numberText(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", v);
    return text;
}

int defaultInt(const char* def) { return static_cast<int>(std::lround(vb::Val(def))); }
int twiceOf(int mib) {
    return static_cast<int>(std::min<int64_t>(int64_t{2} * mib, std::numeric_limits<int>::max()));
}
float defaultFloat(const char* def) { return static_cast<float>(vb::Val(def)); }

} // namespace settings_detail

using namespace settings_detail;

Settings::Settings() {
    applyDefaults(kGeneral, general);
    applyDefaults(kOrari, orari);
    applyDefaults(kNotifiche, notifiche);
    applyDefaults(kSftp, sftp);
    applyDefaults(kMulti, multi);
    applyDefaults(kCounters, counters);
    applyDefaults(kPrint, print);
    applyDefaults(kPrintLayout, print);
    applyDefaults(kCartSmart, cartoline.smart);
    applyDefaults(kCartMarket, cartoline.market);
    applyDefaults(kMySql, mysql);
    applyDefaults(kDu, du);
    applyDefaults(kDuQE, duQE);
    applyDefaults(kDuVM, duVM);
    applyDefaults(kBackup, backup);
    applyDefaults(kI40, i40);
    applyDefaults(kI40Shares, i40);
    applyDefaults(kReport, report);
    applyDefaults(kIpTest, ip);
    applyDefaults(kTools, tools);
    applyDefaults(kLimits, limits);
    // Defaults that are other settings' values, as the readers set them.
    print.bcUL = print.bc02;
    print.omUL = print.om02;
    notifiche.senderUSER = notifiche.senderMAIL;
    notifiche.pathJOBMAKER = general.jobDIR;
    i40.kyoCAFILE = general.tlsCAFILE;
    du.duTempNAME = kDuTempName;
    limits.maxUNZIPTOTMB = twiceOf(general.maxUNZIPMB);
}

int MySqlSet::portNumber() const {
    const std::string p = vb::Trim(port);
    if (p.empty() || p.size() > 5)
        return 3306;
    for (char c : p)
        if (c < '0' || c > '9')
            return 3306;
    const int n = std::stoi(p);
    return (n >= 1 && n <= 65535) ? n : 3306;
}

std::vector<std::string> toolArgv(const std::string& argvTemplate,
                                  const std::vector<std::pair<std::string, std::string>>& values) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false, quoted = false;
    for (char c : argvTemplate) {
        if (c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (inWord)
                words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        words.push_back(word);
    for (auto& w : words)
        for (const auto& [name, value] : values)
            if (w == "{" + name + "}") {
                w = value;
                break;
            }
    return words;
}

} // namespace vorn::shell
