#include "print/print_context.h"

#include "shell/services.h"

namespace vorn::print {

std::unique_ptr<pdf::vbPDF> PrintContext::newEngine() const {
    return std::make_unique<pdf::vbPDF>(engineHooks);
}

std::optional<std::string> PrintContext::native(std::string_view pathText) const {
    const auto p = services.files().native(pathText);
    if (!p)
        return std::nullopt;
    return p->string();
}

std::string PrintContext::programPath(std::string_view relative) const {
    const bool rooted = !relative.empty() && (relative[0] == '\\' || relative[0] == '/');
    const bool drive = relative.size() >= 2 && relative[1] == ':';
    if (rooted || drive)
        return std::string(relative);
    return services.peRC() + std::string(relative);
}

} // namespace vorn::print
