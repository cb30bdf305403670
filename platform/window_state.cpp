/*
 * Builds the pointer lists over the window's tables once, then finds tables by scanning them by
 * name.
 */
#include "platform/window_state.h"

#include "platform/vb_text.h"

#include <stdexcept>
#include <string>

namespace vorn::platform {

WindowState::WindowState() {
    size_t k = 0;
// The macro must name exactly kJobListCount tables: k is unchecked, so one more writes past the
// array, one fewer leaves a null.
#define VORN_LIST_JOB(n) jobLists_[k++] = &n;
    VORN_JOB_LISTS(VORN_LIST_JOB)
#undef VORN_LIST_JOB
#define VORN_LIST_ALL(n) all_.push_back(&n);
    VORN_JOB_LISTS(VORN_LIST_ALL)
    VORN_OTHER_TABLES(VORN_LIST_ALL)
#undef VORN_LIST_ALL
}

ListTable* WindowState::find(std::string_view name) {
    for (ListTable* t : all_)
        if (vb::equalsNoCase(t->name(), name))
            return t;
    return nullptr;
}

const ListTable* WindowState::find(std::string_view name) const {
    // Casting const away is sound because the shared scan modifies nothing.
    return const_cast<WindowState*>(this)->find(name);
}

ListTable& WindowState::table(std::string_view name) {
    ListTable* t = find(name);
    if (!t)
        throw std::out_of_range("no window table named " + std::string(name));
    return *t;
}

} // namespace vorn::platform
