// The content being recorded: the open page's, the form object's and the tiling pattern's
// operator texts, with which of the last two is open; operators go to the form object, else
// the tiling pattern, else the open page.
#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace vorn::pdf {

class ContentRecorder {
public:
    // BeginPage, BeginOnPage: the open page's content starts empty.
    void ClearPage() { page_.clear(); }

    // BeginObject: the form object's recording opens, empty; false when one is open already.
    bool OpenForm();
    // EndObject: the form object's recording is closed and its text dropped (formText() is
    // read before).
    void CloseForm() {
        formOpen_ = false;
        form_.clear();
    }

    // BeginTiling: the tiling pattern's recording opens with `text` (the cell's transform).
    void OpenTiling(std::string text) {
        tilingOpen_ = true;
        tiling_ = std::move(text);
    }
    // Whether the open tiling pattern takes its colour when used (BeginTiling's style 1).
    void SetTilingUncoloured(bool uncoloured) { uncolouredTiling_ = uncoloured; }
    // EndTiling: the tiling pattern's recording is closed; answers its text.
    std::string CloseTiling();

    // Appends an operator line to the content being recorded: the form object, else the tiling
    // pattern, else the open page (when one is open); without any the line is dropped.
    void Append(bool pageOpen, std::string_view text);

    const std::string& pageText() const { return page_; }
    const std::string& formText() const { return form_; }
    bool formOpen() const { return formOpen_; }
    bool tilingOpen() const { return tilingOpen_; }
    // The open tiling pattern takes its colour when used.
    bool uncolouredTiling() const { return uncolouredTiling_; }

    // A new document's state.
    void Reset() { *this = ContentRecorder{}; }

private:
    std::string page_;
    std::string form_;
    std::string tiling_;
    bool formOpen_ = false;
    bool tilingOpen_ = false;
    bool uncolouredTiling_ = false;
};

} // namespace vorn::pdf
