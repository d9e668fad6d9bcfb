// For the fuzz targets of file readers: the input written as a file in a private folder, both
// removed again when the object goes. libFuzzer may leave the process without running exit
// handlers, so nothing outlives one input.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzz_testing {

class InputFile {
public:
    // The file is named `name` inside the folder; aborts when it cannot be written.
    InputFile(const uint8_t* data, size_t size, const char* name = "input") {
        char folder[] = "/tmp/ql_fuzz.XXXXXX";
        if (!mkdtemp(folder))
            std::abort();
        folder_ = folder;
        path_ = folder_ + "/" + name;
        FILE* file = std::fopen(path_.c_str(), "wb");
        if (!file)
            std::abort();
        const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
        if (std::fclose(file) != 0 || !written)
            std::abort();
    }
    ~InputFile() {
        std::remove(path_.c_str());
        rmdir(folder_.c_str());
    }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    const std::string& path() const { return path_; }
    const std::string& folder() const { return folder_; }

private:
    std::string folder_, path_;
};

}  // namespace fuzz_testing
