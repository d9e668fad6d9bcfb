#include "host/testing/fake_sources.h"

#include <filesystem>
#include <system_error>

#include "platform/cf/plist.h"
#include "platform/cf/value.h"

namespace twain_testing {

std::string makeFakeSourceBundle(const std::string& folder, const std::string& name, const std::string& productBytes) {
    namespace fs = std::filesystem;
    const fs::path bundle = fs::path(folder) / name;
    const fs::path code = bundle / "Contents" / "Linux";
    std::error_code ec;
    fs::create_directories(code, ec);
    if (ec) return {};
    // A copy per bundle, so that each loads as an image of its own and finds its own Info.plist.
    // Named as a source manager looks for it: a file whose name holds ".ds".
    fs::copy_file(QL_FAKE_DATA_SOURCE_MODULE, code / "fake_data_source.ds", fs::copy_options::overwrite_existing, ec);
    if (ec) return {};
    cf::Dictionary info;
    info.set("CFBundleExecutable", "fake_data_source.ds");
    info.set("TWAINProductName", cf::Value::data(productBytes.data(), productBytes.size()));
    if (!cf::writePlistFile((bundle / "Contents" / "Info.plist").string(), info)) return {};
    return bundle.string();
}

}  // namespace twain_testing
