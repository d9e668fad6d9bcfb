// Test fixture: a temporary home folder (HOME points at it for the fixture's life) with the
// selection folder made and the given fixture files of testdata/ copied into it.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>

#include "devices/lld/opening/selection_files.h"
#include "platform/testing/temp_folder.h"

class TempHome {
public:
    // Each pair: the fixture's name in testdata/, the name to give it in the selection folder.
    explicit TempHome(std::initializer_list<std::pair<const char*, const char*>> files = {}) {
        if (const char* h = std::getenv("HOME")) saved_ = h;
        ::setenv("HOME", root().c_str(), 1);
        std::filesystem::create_directories(folder());
        for (const auto& [from, to] : files) put(from, to);
    }
    ~TempHome() {
        if (saved_)
            ::setenv("HOME", saved_->c_str(), 1);
        else
            ::unsetenv("HOME");
    }
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    const std::string& root() const { return root_.path(); }
    std::string folder() const { return root_ / kSelectionFolder; }
    void put(const char* fixture, const char* name) const {
        std::filesystem::copy_file((std::string(QL_TEST_DIR) + "/testdata/") + fixture, folder() + "/" + name,
                                   std::filesystem::copy_options::overwrite_existing);
    }

private:
    ql_testing::TempFolder root_{"ql-home"};
    std::optional<std::string> saved_;
};
