// For the fuzz targets of file readers: the input written as a file that lives for one input, in
// a private folder made once per process (mkdtemp) and removed, with the sub-folders made in it,
// when the process exits. Keeping the folder spares a mkdir and rmdir per input, which cost more
// than most readers, and keeps the paths that a reader sees the same for every input.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace ql_testing {

class FuzzInputFile {
public:
    // The file is `name` inside the folder; `name` may lead through sub-folders ("a/b/file"),
    // which are made the first time. Aborts when the file cannot be written.
    FuzzInputFile(const uint8_t* data, size_t size, const std::string& name = "input") {
        Folder& folder = processFolder();
        folder.makeParents(name);
        path_ = folder.path + "/" + name;
        FILE* file = std::fopen(path_.c_str(), "wb");
        if (!file) std::abort();
        const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
        if (std::fclose(file) != 0 || !written) std::abort();
    }
    ~FuzzInputFile() { std::remove(path_.c_str()); }
    FuzzInputFile(const FuzzInputFile&) = delete;
    FuzzInputFile& operator=(const FuzzInputFile&) = delete;

    const std::string& path() const { return path_; }
    static const std::string& folder() { return processFolder().path; }

private:
    struct Folder {
        std::string path;
        std::vector<std::string> made;  // sub-folders, parents first

        Folder() {
            char name[] = "/tmp/ql_fuzz.XXXXXX";
            if (!mkdtemp(name)) std::abort();
            path = name;
        }
        ~Folder() {
            for (auto it = made.rbegin(); it != made.rend(); ++it) rmdir(it->c_str());
            rmdir(path.c_str());
        }
        void makeParents(const std::string& name) {
            for (size_t slash = name.find('/'); slash != std::string::npos; slash = name.find('/', slash + 1)) {
                const std::string sub = path + "/" + name.substr(0, slash);
                struct stat st {};
                if (stat(sub.c_str(), &st) == 0) continue;
                if (mkdir(sub.c_str(), 0700) != 0) std::abort();
                made.push_back(sub);
            }
        }
    };
    static Folder& processFolder() {
        static Folder folder;
        return folder;
    }

    std::string path_;
};

}  // namespace ql_testing
