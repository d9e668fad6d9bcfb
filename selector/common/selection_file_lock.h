// Every read-modify-write of "PCVSelector.plist" holds flock on "PCVSelector.plist.lock" in the
// same folder, so that the selector and the launcher never lose each other's choices. The file
// itself is replaced by a rename, so it cannot carry the lock. Readers take no lock.
#pragma once

#include <string>

class SelectionFileLock {
public:
    // Blocks until the lock is had; held() is false when the lock file cannot be opened. A thread
    // that holds the lock already takes it again at once (a save inside a locked change).
    explicit SelectionFileLock(const std::string& folder);
    ~SelectionFileLock();
    SelectionFileLock(const SelectionFileLock&) = delete;
    SelectionFileLock& operator=(const SelectionFileLock&) = delete;
    bool held() const { return fd_ >= 0 || nested_; }

private:
    int fd_ = -1;
    bool nested_ = false;
};
