#pragma once
// The configuration report lvwINFO: a two-column list ("variable", "value") to which the
// settings readers and the orders-interface reader append one row per reported setting, in the
// order of their calls; the about box shows it. Passwords and keys never get a row with their
// value: a row's value is kept as shownINFO gives it.

#include "platform/list_table.h"

#include <string>

namespace vorn::shell {

// The value of a row as it may be shown: masked where the row's key (the name's part after its
// last "|") names a secret, and the secret parts of a connection text masked (secret_mask.h).
std::string shownINFO(const std::string& name, const std::string& value);

// With `clear` the list is emptied first; then, when `name` is not empty, the row is appended.
void addINFO(platform::ListTable& lvwINFO, const std::string& name, const std::string& value,
             bool clear = false);

// The row of that name gets the value (the first such row), or is appended when there is none:
// for readers that run again while the server runs, so that the report does not grow.
void setINFO(platform::ListTable& lvwINFO, const std::string& name, const std::string& value);

} // namespace vorn::shell
