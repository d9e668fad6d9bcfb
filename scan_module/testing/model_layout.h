// A model's parameter list laid out in a test's folder as the data source packs it: the built model
// bundle's resources (the list's own parameter files with them) in <root>/Contents/Resources/<model>,
// every built bundle linked at <root>, three folders up. The list itself is a copy, so a test may
// rewrite it; everything else is a link. Needs QL_BUNDLE_DIR and the model's bundle target built.
#pragma once

#include <filesystem>
#include <string>

namespace sm_testing {

inline std::filesystem::path layOutModel(const std::filesystem::path& root, const std::string& model) {
    namespace fs = std::filesystem;
    const fs::path bundles(QL_BUNDLE_DIR);
    const fs::path folder = root / "Contents" / "Resources" / model;
    fs::create_directories(folder);
    for (const fs::directory_entry& e : fs::directory_iterator(bundles)) {
        if (e.path().extension() == ".plugin") fs::create_directory_symlink(e.path(), root / e.path().filename());
    }
    const fs::path resources = bundles / ("twain_source-" + model + ".plugin") / "Contents" / "Resources";
    for (const fs::directory_entry& e : fs::directory_iterator(resources)) {
        const fs::path to = folder / e.path().filename();
        if (e.path().filename() == "SMPARAM.plist") {
            fs::copy_file(e.path(), to);
        } else if (e.is_directory()) {
            fs::create_directory_symlink(e.path(), to);
        } else {
            fs::create_symlink(e.path(), to);
        }
    }
    return folder / "SMPARAM.plist";
}

}  // namespace sm_testing
