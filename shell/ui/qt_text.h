// Program text (Windows-1252) to and from QString, through the codec.
#pragma once

#include "platform/codec.h"

#include <QString>

#include <string>
#include <string_view>

namespace vorn::shell::ui {

inline QString qs(std::string_view cp1252) {
    return QString::fromUtf8(platform::cp1252ToUtf8(cp1252).c_str());
}
inline std::string cp(const QString& text) {
    return platform::utf8ToCp1252(text.toUtf8().toStdString());
}

} // namespace vorn::shell::ui
