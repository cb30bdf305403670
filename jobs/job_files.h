// The plain-text files of a job that readers outside the server take (the GU file of each
// batch, the general CSV and the batch CSV) are records of the system: their formats and writers
// live in records/ (included here for the job's code). This header adds what only a job needs:
// the names of the folder it fills.
#pragma once

#include "records/csv_row.h"
#include "records/gu_file.h"
#include "records/line_file.h"
#include "records/metadata_file.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace vorn::platform {
class FileLayer;
}

namespace vorn::jobs {

namespace meta = records::meta;

// The names in a folder the job fills itself (its backup job folder), listed once and kept up to
// date by the job's own moves into it: the name a file goes to is found in whatever letter case
// it has there without listing the folder at every document, as the folder grows with the job.
class FolderNames {
public:
    // Lists the folder; false when it cannot be resolved or listed.
    bool open(const platform::FileLayer& files, std::string_view folder);
    bool isOpen() const { return folder_.has_value(); }
    // The native path a file of this name takes in the folder: the name there in another letter
    // case, else the name as written.
    std::optional<std::filesystem::path> target(std::string_view name) const;
    // A name the job has just put into the folder.
    void add(std::string_view name);

private:
    std::optional<std::filesystem::path> folder_;
    std::map<std::string, std::string, std::less<>> names_; // in capitals -> as in the folder
};

} // namespace vorn::jobs
