/*
 * Maintains the rows of the configuration report: addINFO appends, setINFO replaces the value of a
 * row with exactly the same name or falls back to addINFO, and both store only what shownINFO
 * returns.
 */
#include "shell/info_report.h"

#include "shell/secret_mask.h"

namespace vorn::shell {

namespace {

void ensureColumns(platform::ListTable& t) {
    if (t.columns().empty())
        t.setColumns({"variable", "value"});
}

} // namespace

std::string shownINFO(const std::string& name, const std::string& value) {
    const std::size_t bar = name.rfind('|');
    // Only the key after the last bar is judged: "db|main|user" is looked up as "user".
    return shownValue(bar == std::string::npos ? name : name.substr(bar + 1), value);
}

void addINFO(platform::ListTable& lvwINFO, const std::string& name, const std::string& value,
             bool clear) {
    if (clear)
        lvwINFO.clear();
    if (name.empty())
        return;
    ensureColumns(lvwINFO);
    lvwINFO.add(std::vector<std::string>{name, shownINFO(name, value)});
}

void setINFO(platform::ListTable& lvwINFO, const std::string& name, const std::string& value) {
    for (size_t i = 0; i < lvwINFO.count(); ++i)
        if (lvwINFO.cell(i, 0) == name) {
            lvwINFO.setCell(i, 1, shownINFO(name, value));
            return;
        }
    addINFO(lvwINFO, name, value);
}

} // namespace vorn::shell
