// Who may read what the server makes. Its logs, job journals, code reservations, scratch files,
// databases and the folders for them hold recipients' names and addresses and the codes given
// out: they are the server's account's alone (0700 folders, 0600 files), or also its service
// group's (0750, 0640) when the program folder belongs to one, whoever starts the server and
// whatever file-creation mask it inherits. What is handed to a peer in a share folder (the job
// copies in the hot folder, the inserter's job file, the receipts beside the customers'
// documents) is given the read rights that folder grants, so that a peer that may list the
// folder can read it.
#pragma once

#include <filesystem>
#include <string_view>
#include <sys/stat.h>
#include <sys/types.h>

namespace vorn::platform {

class FileLayer;

// The file-creation mask for a program folder with the status `programFolder`, for an account
// whose own group is `accountGroup`: 0077, or 0027 when the folder's group is another group and
// the folder lets it in (a service group); never less than the `inherited` mask.
mode_t serverUmask(mode_t inherited, const struct stat& programFolder, gid_t accountGroup);

// Sets the process's file-creation mask by serverUmask for the program folder (before anything
// is made); answers the mask in force before. A program folder that cannot be read counts as
// one without a service group.
mode_t applyServerUmask(const std::filesystem::path& programFolder);

// Gives the file at `path`, or the folder there and everything in it, the rights that `folder`
// grants its group and others to read (and, for folders, to enter), on top of what the owner
// has; no link is followed and nothing but folders and regular files is changed. False when
// either path cannot be resolved or opened.
bool grantLike(const FileLayer& files, std::string_view path, std::string_view folder);

} // namespace vorn::platform
