// The folders a test reads (QL_SOURCE_DIR, QL_BINARY_DIR, QL_BUNDLE_DIR, QL_TEST_DIR, the fixtures'
// paths) are found when the test runs, from the folder its program lies in, instead of being
// compiled in as absolute paths: a test's objects then name no folder, and a clone in another
// folder shares the compiler cache. The build gives each program the way from its folder to the
// roots (ql_tree_program in cmake/QLHelpers.cmake); every source of a test program sees this first.
#pragma once

#include <unistd.h>
#include <climits>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>

namespace ql::testing {

// The path that `relative` names from the running program's folder, absolute. The answer stays
// valid for the life of the process, also in the destructors of static objects, so what it keeps
// is never destroyed.
inline const char* treePath(const char* relative) {
    struct Answers {
        std::mutex lock;
        std::filesystem::path programFolder;
        std::map<std::string, std::string> paths;
    };
    static Answers& answers = *[] {
        auto* made = new Answers;
        char buffer[PATH_MAX];
        const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
        if (n > 0) {
            buffer[n] = '\0';
            made->programFolder = std::filesystem::path(buffer).parent_path();
        } else {
            made->programFolder = std::filesystem::current_path();
        }
        return made;
    }();
    std::lock_guard<std::mutex> hold(answers.lock);
    auto [it, fresh] = answers.paths.try_emplace(relative);
    if (fresh) {
        std::string path = (answers.programFolder / relative).lexically_normal().string();
        while (path.size() > 1 && path.back() == '/') path.pop_back();
        it->second = std::move(path);
    }
    return it->second.c_str();
}

}  // namespace ql::testing

// A path under the build tree's or the source tree's root.
#define QL_BUILD_PATH(relative) ::ql::testing::treePath(QL_PROGRAM_TO_BUILD "/" relative)
#define QL_SOURCE_PATH(relative) ::ql::testing::treePath(QL_PROGRAM_TO_SOURCE "/" relative)
