/*
 * Masks secrets in settings values and puts the stored ones back after editing. partsOf() cuts a
 * text at its semicolons and notes where each value lies; replaceSecretParts() copies the text and
 * exchanges only those stretches, so order, spacing and the other parts survive. shownValue() and
 * unmaskedValue() both go through it and through isSecretName(), which keeps hiding and restoring
 * in step.
 */
#include "shell/secret_mask.h"

#include "platform/vb_text.h"
#include "shell/settings.h"

#include <vector>

namespace vorn::shell {

namespace {

bool containsNoCase(std::string_view text, std::string_view part) {
    return vb::InStr(text, part, vb::Compare::Text) > 0;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// One "name=value" part of a connection text, as positions in the text: the name without the
// blanks around it, the value as written (braces included).
struct Part {
    // Points into the text given to partsOf(), which must outlive the part.
    std::string_view name;
    std::size_t valueBegin = 0, valueEnd = 0;
    bool hasValue = false;
};

std::vector<Part> partsOf(std::string_view text) {
    std::vector<Part> parts;
    std::size_t at = 0;
    // The "<=" gives a text that is empty or ends in ";" one last part without a value, which
    // replaceSecretParts() skips.
    while (at <= text.size()) {
        Part p;
        const std::size_t begin = at;
        while (at < text.size() && text[at] != ';' && text[at] != '=')
            ++at;
        p.name = trimmed(text.substr(begin, at - begin));
        if (at < text.size() && text[at] == '=') {
            p.hasValue = true;
            p.valueBegin = ++at;
            std::size_t v = at;
            while (v < text.size() && isBlank(text[v]))
                ++v;
            if (v < text.size() && text[v] == '{') {
                // A braced value runs to its closing brace ("}}" stands for one brace).
                for (++v; v < text.size(); ++v)
                    if (text[v] == '}') {
                        if (v + 1 < text.size() && text[v + 1] == '}')
                            ++v;
                        else
                            break;
                    }
                // In "PWD={a;b}}c};UID=x" the value is "{a;b}}c}". Without a closing brace it runs
                // to the end of the text, so nothing behind a ";" inside it escapes the mask.
                at = v < text.size() ? v + 1 : v;
            }
            while (at < text.size() && text[at] != ';')
                ++at;
            p.valueEnd = at;
        }
        parts.push_back(p);
        ++at; // past the ";"
    }
    return parts;
}

std::string_view valueOf(std::string_view text, const Part& p) {
    return text.substr(p.valueBegin, p.valueEnd - p.valueBegin);
}

// The text with the value of each secret part replaced by what `with` answers for it.
template <class With> std::string replaceSecretParts(std::string_view text, With with) {
    std::string out;
    std::size_t copied = 0;
    for (const Part& p : partsOf(text)) {
        if (!p.hasValue || !isSecretName(p.name))
            continue;
        const std::string_view value = valueOf(text, p);
        // An empty value stays empty, so the mask shows that something is set.
        if (trimmed(value).empty())
            continue;
        // For "UID=u;PWD=abc;X=1" the first 10 characters are copied, then the replacement; copied
        // becomes 13 and the rest, ";X=1", follows after the loop.
        out.append(text.substr(copied, p.valueBegin - copied));
        out += with(p, value);
        copied = p.valueEnd;
    }
    out.append(text.substr(copied));
    return out;
}

} // namespace

bool isSecretName(std::string_view name) {
    static constexpr std::string_view kParts[] = {"password", "passwd", "pswd",   "pwd", "secret",
                                                  "session",  "token",  "cookie", "key"};
    for (std::string_view part : kParts)
        if (containsNoCase(name, part))
            return true;
    // "pw" counts at the end only: "dbPW" is a secret, "pwr" is not.
    return name.size() >= 2 && vb::equalsNoCase(name.substr(name.size() - 2), "pw");
}

std::string shownValue(std::string_view name, std::string_view value) {
    if (isSecretName(name))
        return value.empty() ? std::string() : Secret::masked();
    return replaceSecretParts(value,
                              [](const Part&, std::string_view) { return Secret::masked(); });
}

std::string unmaskedValue(std::string_view name, std::string_view edited, std::string_view stored) {
    // Blanks around the mask are ignored, so they do not turn it into a new value.
    if (isSecretName(name))
        return trimmed(edited) == Secret::kMask ? std::string(stored) : std::string(edited);
    const std::vector<Part> storedParts = partsOf(stored);
    return replaceSecretParts(edited, [&](const Part& p, std::string_view value) {
        if (trimmed(value) != Secret::kMask)
            return std::string(value); // typed over the mask
        // Parts are matched by name, not position, so they may be reordered; the first of equal
        // names wins.
        for (const Part& s : storedParts)
            if (s.hasValue && vb::equalsNoCase(s.name, p.name))
                return std::string(valueOf(stored, s));
        // No stored part has this name, so the text stays as it is.
        return std::string(value);
    });
}

} // namespace vorn::shell
