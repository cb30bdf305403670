// The content recorder's bookkeeping: which recording is open and where an operator line goes.
#include "pdf/detail/content_recorder.h"

namespace vorn::pdf {

bool ContentRecorder::OpenForm() {
    if (formOpen_)
        return false;
    formOpen_ = true;
    form_.clear();
    return true;
}

std::string ContentRecorder::CloseTiling() {
    tilingOpen_ = false;
    uncolouredTiling_ = false;
    return std::exchange(tiling_, std::string());
}

void ContentRecorder::Append(bool pageOpen, std::string_view text) {
    std::string* target = formOpen_ ? &form_ : tilingOpen_ ? &tiling_ : pageOpen ? &page_ : nullptr;
    if (!target)
        return;
    target->push_back('\r');
    target->append(text);
}

} // namespace vorn::pdf
