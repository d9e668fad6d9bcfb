/*
 * Loads one file through a bare descriptor and words a failure for a message. The kind of failure
 * and the errno of open or read are stored in the FileText, so describeFailure still has them
 * after later calls have changed errno. A failed read carries no text; only `failure` tells it
 * from an empty file.
 */
#include "platform/cf/read_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace cf {

FileText readRegularFile(const std::string& path) {
    FileText file;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        file.failure = FileText::Failure::Open;
        file.error = errno;
        return file;
    }
    struct stat st {};
    // Asks the open descriptor, not the path, so the file checked is the file read.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        file.failure = FileText::Failure::NotRegular;
    } else if (static_cast<std::uint64_t>(st.st_size) > kMaxFileText) {
        file.failure = FileText::Failure::TooLarge;
    } else {
        // One byte more than the size, for the read that finds the end; a file that grows (or a
        // size of 0, as special files give) is read on in larger steps.
        std::string& t = file.text;
        // A size of 10000 gives 10001 bytes: the last one leaves room for the read that answers 0.
        // A size of 0 gives 4096.
        t.resize(std::max<std::size_t>(static_cast<std::size_t>(st.st_size), 4095) + 1);
        std::size_t have = 0;
        for (;;) {
            // A read into no space would answer 0 and pass for the end of the file.
            if (have == t.size()) t.resize(t.size() * 2);
            const ssize_t n = ::read(fd, t.data() + have, t.size() - have);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                file.failure = FileText::Failure::Read;
                file.error = errno;
                break;
            }
            if (n == 0) break;
            have += static_cast<std::size_t>(n);
            if (have > kMaxFileText) {
                file.failure = FileText::Failure::TooLarge;
                break;
            }
        }
        t.resize(file.failure == FileText::Failure::None ? have : 0);
    }
    ::close(fd);
    return file;
}

std::string describeFailure(const FileText& file, const std::string& path) {
    switch (file.failure) {
    case FileText::Failure::None: return {};
    case FileText::Failure::Open: return "cannot open " + path + ": " + std::strerror(file.error);
    case FileText::Failure::NotRegular: return "cannot read " + path + ": not a regular file";
    case FileText::Failure::Read: return "cannot read " + path + ": " + std::strerror(file.error);
    case FileText::Failure::TooLarge: return "cannot read " + path + ": larger than 4 GiB";
    }
    return {};
}

}  // namespace cf
