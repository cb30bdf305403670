// Waiting documents put into the store as the intake scan lists them: the document, its entry
// in lvwFILE's list and its row in lvwFILE.
#pragma once

#include "platform/vb_format.h"
#include "shell/services.h"
#include "shell/waiting_store.h"

#include <cstddef>
#include <cstdint>

namespace vorn::test {

// Answers the document's place in the store.
inline size_t listDocument(shell::Services& svc, records::WaitingDocument d) {
    shell::WaitingStore& store = svc.waiting();
    platform::ListTable& lvwFILE = svc.window().lvwFILE;
    shell::ListedDocument e{store.size(),
                            vb::Format(static_cast<int64_t>(store.size() + 1), "0000"), d.basinKey};
    lvwFILE.add(shell::documentRow(d, e));
    store.add(std::move(d));
    store.list(lvwFILE.name()).entries.push_back(std::move(e));
    return store.size() - 1;
}

// lvwFILE's row `row` taken out of the list (the document stays in the store, unlisted).
inline void unlistDocument(shell::Services& svc, size_t row) {
    platform::ListTable& lvwFILE = svc.window().lvwFILE;
    auto& entries = svc.waiting().list(lvwFILE.name()).entries;
    entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(row));
    lvwFILE.remove(row);
}

} // namespace vorn::test
