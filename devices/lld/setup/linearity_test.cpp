// The linearity files: the generated sim-ccd4 file, malformed files and the table mapping.
#include "devices/lld/setup/linearity.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

#include "devices/lld/description/scanner_description.h"
#include "platform/testing/temp_folder.h"

namespace {

// Written into the build tree by the generator, so the build must have made it before this test
// runs.
const std::string kGenerated = (std::string(QL_BINARY_DIR) + "/resources/models/sim-ccd4/SIM-CCD4.lnr");

struct ContextDeleter {
    void operator()(LLDContext* c) const { freeMemoryLLDC(c); }
};

// With table[i] = i, one correction leaves exactly the file's curve in each channel table, so a
// test can read the curve from it directly.
std::unique_ptr<LLDContext, ContextDeleter> contextWithIdentityTables() {
    std::unique_ptr<LLDContext, ContextDeleter> c(newLLDContext());
    EXPECT_TRUE(allocMemoryLLDC(c.get()));
    for (auto& t : c->channelTables) {
        t = std::make_unique<std::uint16_t[]>(kChannelTableEntries);
        for (std::size_t i = 0; i < kChannelTableEntries; ++i) t[i] = static_cast<std::uint16_t>(i);
    }
    return c;
}

// Each row's value at 1000 tells the curves apart: 1000 / 2 = 500, 65535 - 1000 = 64535, and 1000
// × 1000 / 65535 = 15 after truncation.
TEST(Linearity, GeneratedFileFirstEntryOfTheKeyElseTheLast) {
    void* image = nullptr;
    ASSERT_EQ(ReadLinerityTbl(&image, kGenerated.c_str()), 1);
    struct Row {
        std::uint8_t source, filmType;
        std::uint16_t at1000;  // the curve of the key: half, invert, square; key 3 takes the last
    } rows[] = {{0, 0, 500}, {2, 0, 64535}, {2, 1, 15}, {1, 0, 15}};
    for (const Row& row : rows) {
        // A fresh context for each row, since lnrAdjust48 rewrites the tables in place and a
        // second call would stack one curve on another.
        auto c = contextWithIdentityTables();
        SCANPARAMETER r{};
        r.source = row.source;
        r.filmType = row.filmType;
        ASSERT_EQ(lnrAdjust48(c.get(), image, &r), 0);
        for (const auto& t : c->channelTables) EXPECT_EQ(t[1000], row.at1000) << int(row.source);
    }
    std::free(image);
}

TEST(Linearity, MalformedFilesAreRefused) {
    LinearityEntry e;
    e.key = 0;
    e.red.assign(65536, 1);
    e.green = e.blue = e.red;
    const std::vector<std::uint8_t> good = makeLinearityImage({e});
    ASSERT_TRUE(linearityImageValid(good.data(), good.size()));
    struct Case {
        const char* name;
        std::vector<std::uint8_t> image;
    } cases[] = {
        {"shorter than the header", std::vector<std::uint8_t>(good.begin(), good.begin() + 20)},
        {"count beyond the file",
         [&] {
             auto b = good;
             // The top byte of the count on a little-endian host: 1 entry becomes 16777217, whose
             // entry list alone is longer than the file.
             b[23] = 1;
             return b;
         }()},
        {"table cut short", std::vector<std::uint8_t>(good.begin(), good.end() - 1)},
        {"offset beyond the file",
         [&] {
             // Bytes 32 to 34 are the low three bytes of the green offset, which becomes 16777215,
             // far past the end; the red table stays valid, so the check has to look beyond the
             // first channel.
             auto b = good;
             b[24 + 8] = 0xFF;
             b[24 + 9] = 0xFF;
             b[24 + 10] = 0xFF;
             return b;
         }()},
    };
    const ql_testing::TempFolder folder("linearity_test");
    const std::string path = folder / "bad.lnr";
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_FALSE(linearityImageValid(k.image.data(), k.image.size()));
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(k.image.data()), static_cast<std::streamsize>(k.image.size()));
        // Starts as a non-null marker, so the null expected below shows that the reader itself
        // clears the pointer when it refuses a file.
        void* image = reinterpret_cast<void*>(1);
        EXPECT_EQ(ReadLinerityTbl(&image, path.c_str()), 0);
        EXPECT_EQ(image, nullptr);
    }
}

}  // namespace
