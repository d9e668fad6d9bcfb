/*
 * Takes an exclusive flock for the object's lifetime and counts the locks per thread, because a
 * second flock through a newly opened descriptor would block on the thread's own first one.
 */
#include "selector/common/selection_file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "selector/common/PCVSelector_keys.h"

namespace {
thread_local int tDepth = 0;  // locks this thread holds
}  // namespace

SelectionFileLock::SelectionFileLock(const std::string& folder) {
    if (tDepth > 0) {
        nested_ = true;
        ++tDepth;
        return;
    }
    const std::string path = folder + "/" + kPCVSelectorLockName;
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0) return;
    int rc;
    do {
        // A signal handler can interrupt the blocking call, hence the retry on EINTR.
        rc = ::flock(fd_, LOCK_EX);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        ::close(fd_);
        fd_ = -1;
        return;
    }
    ++tDepth;
}

SelectionFileLock::~SelectionFileLock() {
    if (nested_ || fd_ >= 0) --tDepth;
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
}
