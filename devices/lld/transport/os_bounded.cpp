// The bounded string and file helpers of the I/O layer.
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "devices/lld/transport/os_depend.h"

namespace {

// A failed string helper leaves an empty string where it can.
int failString(char* destination, std::size_t destinationSize, int error) {
    if (destination && destinationSize > 0) destination[0] = '\0';
    return error;
}

}  // namespace

std::size_t strnlen_s(const char* s, std::size_t maximum) { return s ? strnlen(s, maximum) : 0; }

int memcpy_s(void* destination, std::size_t destinationSize, const void* source, std::size_t count) {
    if (!destination) return EINVAL;
    if (!source || count > destinationSize) {
        std::memset(destination, 0, destinationSize);
        return source ? ERANGE : EINVAL;
    }
    std::memmove(destination, source, count);
    return 0;
}

int strcat_s(char* destination, std::size_t destinationSize, const char* source) {
    if (!destination || destinationSize == 0) return EINVAL;
    if (!source) return failString(destination, destinationSize, EINVAL);
    const std::size_t used = strnlen(destination, destinationSize);
    if (used == destinationSize) return failString(destination, destinationSize, EINVAL);
    const std::size_t length = std::strlen(source);
    if (length >= destinationSize - used) return failString(destination, destinationSize, ERANGE);
    std::memcpy(destination + used, source, length + 1);
    return 0;
}

int strncpy_s(char* destination, std::size_t destinationSize, const char* source, std::size_t count) {
    if (!destination || destinationSize == 0) return EINVAL;
    if (!source) return failString(destination, destinationSize, EINVAL);
    const std::size_t length = strnlen(source, count);
    if (length >= destinationSize) return failString(destination, destinationSize, ERANGE);
    std::memcpy(destination, source, length);
    destination[length] = '\0';
    return 0;
}

int strcpy_s(char* destination, std::size_t destinationSize, const char* source) {
    if (!destination || destinationSize == 0) return EINVAL;
    if (!source) return failString(destination, destinationSize, EINVAL);
    const std::size_t length = std::strlen(source);
    if (length >= destinationSize) return failString(destination, destinationSize, ERANGE);
    std::memcpy(destination, source, length + 1);
    return 0;
}

int vsprintf_s(char* destination, std::size_t destinationSize, const char* format, va_list arguments) {
    if (!destination || destinationSize == 0 || !format) {
        failString(destination, destinationSize, EINVAL);
        return -1;
    }
    const int n = std::vsnprintf(destination, destinationSize, format, arguments);
    if (n < 0 || static_cast<std::size_t>(n) >= destinationSize) {
        failString(destination, destinationSize, ERANGE);
        return -1;
    }
    return n;
}

int sprintf_s(char* destination, std::size_t destinationSize, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const int n = vsprintf_s(destination, destinationSize, format, arguments);
    va_end(arguments);
    return n;
}

int fopen_s(std::FILE** file, const char* path, const char* mode) {
    if (!file) return EINVAL;
    *file = path && mode ? std::fopen(path, mode) : nullptr;
    return *file ? 0 : EINVAL;
}

std::uint32_t getFileSize(const char* path) {
    struct stat st {};
    if (!path || ::stat(path, &st) != 0) return 0;
    return static_cast<std::uint32_t>(st.st_size);
}
