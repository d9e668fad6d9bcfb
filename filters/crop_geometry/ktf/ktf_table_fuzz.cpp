// libFuzzer over the 3D colour table files: the file is loaded as each of its readers loads it and
// every id (or mode word) that its directory names is prepared for 8- and 16-bit lines and run over
// one line: the scan module's stage on this plug-in's table, and the low-level driver's own
// conversion.
#include <sys/stat.h>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "devices/lld/description/scanner_description.h"
#include "devices/lld/filters/colour_conversion.h"
#include "filters/crop_geometry/ktf/ktf_filter.h"
#include "platform/plugin/plugin_object.h"
#include "platform/testing/fuzz_input_file.h"
#include "scan_module/adapters/adapter_common.h"
#include "scan_module/adapters/tone_adapters.h"

extern "C" void* PelvaScannerKTF(void* allocator, const CFUUIDBytes* typeId) noexcept;

namespace {

constexpr std::int32_t kPixels = 9;

// The plug-in's interface object, made once in this process as the loader would make it.
void* interfaceObject() {
    static void* object = [] {
        const CFUUIDBytes type = cf::Uuid::parse(kKTFPlugInTypeID)->cfBytes();
        void* factory = PelvaScannerKTF(nullptr, &type);
        void* out = nullptr;
        const PlugInFactoryTable& table = **static_cast<PlugInFactoryTable**>(factory);
        table.QueryInterface(factory, cf::Uuid::parse(kKTFInterfaceID)->cfBytes(), &out);
        // The loaders' order: the factory goes once the interface is in hand.
        table.Release(factory);
        return out;
    }();
    return object;
}

// The 16-bit words at byte `at` of each directory entry that lies inside the data.
std::set<std::uint16_t> named(const std::uint8_t* data, std::size_t size, std::size_t at) {
    std::set<std::uint16_t> out;
    if (size < 24) return out;
    std::int32_t count;
    std::memcpy(&count, data + 20, 4);
    for (std::size_t i = 0; count > 0 && i < static_cast<std::size_t>(count) && 24 + 24 * (i + 1) <= size && i < 64;
         ++i) {
        std::uint16_t v;
        std::memcpy(&v, data + 24 + 24 * i + at, 2);
        out.insert(v);
    }
    return out;
}

void throughTheStage(const std::string& path, const std::set<std::uint16_t>& ids) {
    PlugInInfo entry{};
    entry.Parameter = strdup(path.c_str());
    entry.interface = interfaceObject();
    if (entry.interface && startKTFSHLIB(&entry) == 0) {
        for (const std::uint16_t id : ids)
            for (const std::int32_t depth : {8, 16})
                for (const std::int32_t samples : {1, 3}) {
                    void* work = nullptr;
                    if (ktfshlib_initialize(&work, &entry, 0, id, kPixels, 1, depth, samples, samples == 1 ? 1 : 3) !=
                        0)
                        continue;
                    std::vector<std::uint8_t> line(std::size_t(kPixels) * 3 * (depth / 8));
                    for (std::size_t i = 0; i < line.size(); ++i) line[i] = static_cast<std::uint8_t>(i * 37);
                    ktfshlib_set_and_get_line(work, line.data());
                    ktfshlib_terminate(&work);
                }
    }
    std::free(entry.Parameter);
}

void throughTheDriver(const std::string& path, const std::set<std::uint16_t>& modeWords) {
    std::string p = path;
    ParamInfo_struct file{p.data(), nullptr};
    if (startKTFSHLIB(&file) == 0) {
        struct stat st {};
        const std::size_t size =
            ::stat(p.c_str(), &st) == 0 && st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 0;
        for (std::uint8_t kind = 0; kind < 7; ++kind)
            for (const std::uint8_t bit : {1, 2, 4, 8}) {
                if (!modeWords.count(ktfModeWord(kind, bit))) continue;
                for (const std::uint8_t bits : {8, 16}) {
                    KTFConversionWork* work = nullptr;
                    if (ktfshlib_initialize(&work, &file, size, kind, bit, kPixels, 1, bits) == 0) {
                        std::vector<std::uint8_t> line(std::size_t(kPixels) * 3 * (bits / 8), 0x5A);
                        ktfshlib_set_and_get_line(work, line.data());
                    }
                    ktfshlib_terminate(&work);
                }
            }
    }
    std::free(file.contents);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const ql_testing::FuzzInputFile input(data, size, "KTFSHLIB.ktf");
    const std::set<std::uint16_t> words = named(data, size, 0);
    throughTheStage(input.path(), words);
    throughTheDriver(input.path(), words);
    return 0;
}
