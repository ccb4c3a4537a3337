#pragma once
// Files are replaced by writing a temporary file beside them and renaming it over the old
// one, so a failed or interrupted write never leaves a damaged file behind.
#include <filesystem>
#include <string_view>

namespace atomic_file {

// Returns 0 on success or the classic error code of the failure: 70 write-protected or
// access denied, 61 disk full, 71 the folder is gone, 72 any other disk error.
// The temporary file gets a name of its own, created exclusively and never through a link,
// so a file planted under any name cannot be written or wait on the save, and two programs
// saving at once each write a whole file. It takes the old file's permission bits and is
// on the disk before the rename. When `file` is a symbolic link, the file it points to is
// replaced and the link stays.
int replace(const std::filesystem::path& file, std::string_view bytes);

// Test seam: the next `times` calls of replace() fail with `code` after writing part of
// the temporary file (as a full disk would), leaving the old file untouched.
void inject_fault(int code, int times = 1);

}  // namespace atomic_file
