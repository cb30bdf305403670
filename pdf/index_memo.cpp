/*
 * Keeps up to eight parsed indexes per thread, most recently used first, each beside the file
 * bytes it was made from, so that a lookup can compare those bytes with the open file before it
 * copies the index out.
 */
#include "pdf/index_memo.h"

#include <deque>

namespace vorn::pdf {
namespace {

struct Memo {
    SourceIndex index;
    std::string bytes;
};

constexpr std::size_t kMemos = 8;

std::deque<Memo>& Memos() {
    thread_local std::deque<Memo> memos;
    return memos;
}

} // namespace

bool RecallIndex(const std::string& key, SourceFile& file, SourceIndex& into) {
    if (file.Size() >= kRememberedFileLimit)
        return false;
    std::deque<Memo>& memos = Memos();
    for (auto it = memos.begin(); it != memos.end(); ++it) {
        if (it->index.key != key)
            continue;
        if (!file.Holds(it->bytes))
            return false; // the file at this path has changed since
        into = it->index;
        if (it != memos.begin()) {
            // Moved out first, because the erase destroys the element and invalidates `it`.
            Memo used = std::move(*it);
            memos.erase(it);
            memos.push_front(std::move(used));
        }
        return true;
    }
    return false;
}

void RememberIndex(const SourceIndex& index, SourceFile& file) {
    if (file.Size() >= kRememberedFileLimit)
        return;
    std::string bytes = file.Read(0, static_cast<std::size_t>(file.Size()));
    // A short read would pair the index with incomplete bytes, so nothing is stored.
    if (static_cast<std::int64_t>(bytes.size()) != file.Size())
        return;
    std::deque<Memo>& memos = Memos();
    // Leaves one memo per key, which lets RecallIndex stop at the first match.
    for (auto it = memos.begin(); it != memos.end();)
        it = it->index.key == index.key ? memos.erase(it) : it + 1;
    memos.push_front(Memo{index, std::move(bytes)});
    if (memos.size() > kMemos)
        memos.pop_back();
}

} // namespace vorn::pdf
