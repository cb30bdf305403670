/*
 * Builds each line with its CR LF first and hands it over as one append, through the held file
 * when one is open and by path otherwise.
 */
#include "records/line_file.h"

#include "platform/file_layer.h"

namespace vorn::records {

bool LineFile::create() { return files_->writeAll(path_, ""); }

bool LineFile::exists() const { return files_->isFile(path_); }

bool LineFile::hold() {
    const std::optional<std::filesystem::path> native = files_->native(path_);
    return native && held_.open(*native);
}

bool LineFile::appendLine(std::string_view line) {
    std::string bytes(line);
    bytes += kCrLf;
    return held_.isOpen() ? held_.append(bytes) : files_->append(path_, bytes);
}

} // namespace vorn::records
