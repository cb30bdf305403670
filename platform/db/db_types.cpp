/*
 * Accepts a name only if it is plain ASCII, then wraps it in the engine's quote character for use
 * in SQL text.
 */
#include "platform/db/db_types.h"

#include <algorithm>

namespace vorn::platform::db {

bool isValidIdentifier(std::string_view name) {
    if (name.empty() || name.size() > 64)
        return false;
    bool allDigits = true;
    for (char c : name) {
        const bool digit = c >= '0' && c <= '9';
        const bool ok =
            digit || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '$';
        if (!ok)
            return false;
        allDigits = allDigits && digit;
    }
    // "2024" is refused here, while "2024_a" passes.
    return !allDigits;
}

std::string quoteIdentifier(DbEngine engine, std::string_view name) {
    if (!isValidIdentifier(name))
        throw DbError(engine, 0, "42000", "invalid identifier '" + std::string(name) + "'");
    const char q = engine == DbEngine::MariaDb ? '`' : '"';
    std::string out;
    out.reserve(name.size() + 2);
    // Nothing in the name needs escaping, since the check above has already refused both quote
    // characters.
    out += q;
    out += name;
    out += q;
    return out;
}

} // namespace vorn::platform::db
