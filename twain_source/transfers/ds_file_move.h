// The one way a page file reaches the name that the host gave for a file transfer.
#pragma once

#include <string>

// Renames `from` to `to`: 0 or the errno of the failure. Tests replace it to make a move fail, or
// to answer EXDEV ("another file system"); nullptr restores rename(2). Returns the previous one.
using DSRenameFunction = int (*)(const char* from, const char* to);
DSRenameFunction DSSetRenameFunction(DSRenameFunction rename);

// Moves the file `from` to `to`. The file at `to`, if any, is replaced only once the new one is
// complete: by rename, or across file systems by copying into a temporary file beside `to`,
// renaming that over `to` and removing `from`. 0 or the errno of the failure; a failure leaves
// `to` as it was and no temporary file behind.
int DSMoveFile(const std::string& from, const std::string& to);
