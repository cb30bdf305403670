// Secrets in what the server shows (the about box, the configuration report): a value is a
// secret when the name of its key says so, whether or not the settings catalogue lists the key,
// and a connection text ("DRIVER=...;UID=vorn;PWD=...") keeps its other parts in view but not
// the value of a part whose name says it is a secret.
#pragma once

#include <string>
#include <string_view>

namespace vorn::shell {

// True when a key's name names a secret: it holds "password", "passwd", "pswd", "pwd",
// "secret", "session", "token", "cookie" or "key", or it ends in "pw" (letter case ignored).
bool isSecretName(std::string_view name);

// The value of the key `name` as it may be shown: the mask in place of a secret's value (an
// empty value stays empty); any other value with the value of every secret "name=value" part
// of a connection text (parts separated by ";", a value in braces may hold ";") masked.
std::string shownValue(std::string_view name, std::string_view value);

// A value shown by shownValue and then edited, given back what the mask stood for: where the
// whole value is still the mask, `stored` (the value the mask hid); where a secret part of a
// connection text still holds the mask, the value of the part of that name in `stored`.
// Everything typed is kept as typed.
std::string unmaskedValue(std::string_view name, std::string_view edited, std::string_view stored);

} // namespace vorn::shell
