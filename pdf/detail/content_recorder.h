// The content being recorded: the open page's, the form object's and the tiling pattern's
// operator texts, with which of the last two is open; operators go to the form object, else
// the tiling pattern, else the open page.
#pragma once

#include <string>
#include <string_view>

namespace vorn::pdf {

// A growable text that collects content operators.
struct ContentBuffer {
    std::string text;
};

class ContentRecorder {
public:
    ContentBuffer& page() { return page_; }
    const ContentBuffer& page() const { return page_; }
    ContentBuffer& form() { return form_; }
    const ContentBuffer& form() const { return form_; }
    ContentBuffer& tiling() { return tiling_; }
    const ContentBuffer& tiling() const { return tiling_; }
    bool& formOpen() { return formOpen_; }
    bool formOpen() const { return formOpen_; }
    bool& tilingOpen() { return tilingOpen_; }
    bool tilingOpen() const { return tilingOpen_; }
    // The open tiling pattern takes its colour when used.
    bool& uncolouredTiling() { return uncolouredTiling_; }
    bool uncolouredTiling() const { return uncolouredTiling_; }

    // Appends an operator line to the content being recorded: the form object, else the tiling
    // pattern, else the open page (when one is open); without any the line is dropped.
    void Append(bool pageOpen, std::string_view text) {
        ContentBuffer* target = formOpen_     ? &form_
                                : tilingOpen_ ? &tiling_
                                : pageOpen    ? &page_
                                              : nullptr;
        if (!target)
            return;
        target->text.push_back('\r');
        target->text.append(text);
    }

    // A new document's state.
    void Reset() { *this = ContentRecorder{}; }

private:
    ContentBuffer page_;
    ContentBuffer form_;
    ContentBuffer tiling_;
    bool formOpen_ = false;
    bool tilingOpen_ = false;
    bool uncolouredTiling_ = false;
};

} // namespace vorn::pdf
