/*
 * Exercises the parameter container searches, the byte accessors and the load and save functions
 * against containers built in memory. sample() describes two modules, ipp::build turns them into
 * bytes, and the tests then search those bytes, cut them short or patch single fields and compare
 * the result codes. References made from a vector point into its storage, so the vector has to
 * stay alive and unresized while they are in use. The file test also goes through a temporary file
 * on disk.
 */
#include "filters/common/ipp_container.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "filters/common/ipp_source.h"

namespace {

// A keyBytes of 0 means the length of `key`. The text is copied without its terminating NUL, so a
// full key may fill all 16 bytes, and a longer one would overrun the array. The sub-block comes
// out 32 bytes larger than `payload`: 8 bytes of payload give 40, the length the search test
// expects.
ipp::Product product(const char* key, std::uint16_t subId, std::size_t payload = 8, std::size_t keyBytes = 0) {
    ipp::Product p;
    std::memcpy(p.key.data(), key, keyBytes ? keyBytes : std::strlen(key));
    p.subId = subId;
    p.subBlock = ipp::frameSubBlock("TESTSB  ", 7, std::vector<std::uint8_t>(payload, 0x5A));
    return p;
}

// Two modules: 0x10200 with "ABC" (NUL-padded) and "ABC" blank-padded, 0x11000 with "XYZ" sub-id 1.
ipp::Source sample() {
    ipp::Source s;
    ipp::Module a;
    a.id = 0x10200;
    a.products.push_back(product("ABC", 0));
    a.products.push_back(product("ABC             ", 2, 8, 16));
    a.products.push_back(product("FULLSIXTEENCHARS", 0, 8, 16));
    ipp::Module b;
    b.id = 0x11000;
    b.products.push_back(product("XYZ", 1, 24));
    s.modules = {a, b};
    return s;
}

// The vector is taken by non-const reference because the searches hand back writable pointers into
// it; resizing it afterwards would leave the reference dangling.
IPPBlockRef ref(std::vector<std::uint8_t>& b) { return IPPBlockRef{b.data(), b.size()}; }

// The process id in the name keeps test processes running at the same time apart, but two objects
// in one process would share a path. The constructor creates no file, and removing a path that
// does not exist is not an error, so the destructor also works after a test has deleted the file
// itself.
class TempFile {
public:
    TempFile() : path_(std::filesystem::temp_directory_path() / ("ipp_" + std::to_string(::getpid()) + ".bin")) {}
    ~TempFile() { std::filesystem::remove(path_); }
    std::string path() const { return path_.string(); }
    void write(const std::vector<std::uint8_t>& b) const {
        std::FILE* f = std::fopen(path().c_str(), "wb");
        std::fwrite(b.data(), 1, b.size(), f);
        std::fclose(f);
    }

private:
    std::filesystem::path path_;
};

}  // namespace

TEST(IppBytes, LittleEndianWhateverTheMachine) {
    // Filled with 0xFF so that the zero bytes expected below can only come from Set32i writing
    // them.
    std::uint8_t b[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    Set32i(b, 0x00010000);
    EXPECT_EQ(b[0], 0x00);
    EXPECT_EQ(b[1], 0x00);
    EXPECT_EQ(b[2], 0x01);
    EXPECT_EQ(b[3], 0x00);
    EXPECT_EQ(Get32i(b), 0x00010000u);
    // The value is wider than 16 bits: 0x12345 loses its top digit and 0x2345 is stored, low byte
    // first.
    Set16i(b, 0x12345);
    EXPECT_EQ(b[0], 0x45);
    EXPECT_EQ(b[1], 0x23);
    EXPECT_EQ(Get16i(b), 0x2345);
}

TEST(IppSearch, ModulesAndProducts) {
    std::vector<std::uint8_t> bytes = ipp::build(sample());
    IPPBlockRef whole = ref(bytes), module, sub;
    ASSERT_EQ(SearchModuleBlock(&module, &whole, 0x10200), 0);
    EXPECT_EQ(std::memcmp(module.pointer, "IPPB    ", 8), 0);

    struct Row {
        const char* key;
        std::uint16_t subId;
        std::int32_t expected;
        std::uint64_t index;  // of the entry found
    };
    const Row rows[] = {
        {"ABC", 0, 0, 0},                 // a shorter key finds its NUL-padded entry
        {"ABC             ", 0, 214, 0},  // the blank-padded key does not match a NUL-padded entry
        {"ABC             ", 2, 0, 1},
        {"ABC", 2, 214, 0},  // nor the short key a blank-padded one
        {"FULLSIXTEENCHARS", 0, 0, 2},
        {"ABD", 0, 214, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.key) + "/" + std::to_string(r.subId));
        const std::uint8_t* entry = reinterpret_cast<const std::uint8_t*>(1);
        ASSERT_EQ(SearchProductSubBlock2(&entry, &sub, &module, r.key, r.subId), r.expected);
        // `sub` is shared by all rows and still holds the first row's match when the second one
        // fails, so these checks show that a failed search clears its output.
        if (r.expected != 0) {
            EXPECT_EQ(sub.pointer, nullptr);
            EXPECT_EQ(sub.length, 0u);
            continue;
        }
        // Entries start after the 32-byte block header and are 32 bytes long, so index 2 lies at
        // byte 96 of the block.
        EXPECT_EQ(entry, module.pointer + 32 + 32 * r.index);
        EXPECT_EQ(sub.length, 40u);
        EXPECT_EQ(std::memcmp(sub.pointer, "TESTSB  ", 8), 0);
        EXPECT_EQ(ipp::CheckSubBlockFrame(sub, "TESTSB  ", 7), 0);
    }

    ASSERT_EQ(SearchModuleBlock(&module, &whole, 0x11000), 0);
    EXPECT_EQ(SearchProductSubBlock(&sub, &module, "XYZ", 0), 214) << "sub-id 1 only";
    EXPECT_EQ(SearchProductSubBlock(&sub, &module, "XYZ", 1), 0);
    // `module` still refers to block 0x11000 here; the null pointer below shows that the failed
    // search cleared it.
    EXPECT_EQ(SearchModuleBlock(&module, &whole, 0x10400), 211);
    EXPECT_EQ(module.pointer, nullptr);
}

TEST(IppSearch, GetProductIDBounds) {
    std::vector<std::uint8_t> bytes = ipp::build(sample());
    IPPBlockRef whole = ref(bytes), module;
    ASSERT_EQ(SearchModuleBlock(&module, &whole, 0x10200), 0);
    EXPECT_STREQ(GetProductID(&module, 0), "ABC");
    EXPECT_STREQ(GetProductID(&module, 1), "ABC             ");
    const char* full = GetProductID(&module, 2);
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(std::strlen(full), 16u);
    EXPECT_EQ(GetProductID(&module, 3), nullptr) << "index equal to the count";
    EXPECT_EQ(GetProductID(&module, -1), nullptr);
    // 40 bytes are the 32-byte block header plus the first 8 bytes of entry 0, so even index 0 has
    // to be refused although the count would allow it.
    IPPBlockRef cut{module.pointer, 40};  // the count says 3, the reference holds part of one entry
    EXPECT_EQ(GetProductID(&cut, 0), nullptr);
}

TEST(IppSearch, ReferencesTooShortForTheirHeaders) {
    std::vector<std::uint8_t> bytes = ipp::build(sample());
    IPPBlockRef module, sub;
    // 31 is one byte less than a header. The product search is given container bytes, which do not
    // start with the module tag, and still answers 208, so the length is tested before the tag.
    for (std::uint64_t n : {0ull, 8ull, 31ull}) {
        IPPBlockRef cut{bytes.data(), n};
        EXPECT_EQ(SearchModuleBlock(&module, &cut, 0x10200), 208) << n;
        EXPECT_EQ(SearchProductSubBlock(&sub, &cut, "ABC", 0), 208) << n;
    }
    IPPBlockRef none{};
    EXPECT_EQ(SearchModuleBlock(&module, &none, 0x10200), 208);
    EXPECT_EQ(GetProductID(&none, 0), nullptr);
}

TEST(IppVariants, EachGivesItsCode) {
    const ipp::Source s = sample();
    for (std::uint32_t id : {0x10200u, 0x11000u}) {
        const ipp::Product& target = s.modules[id == 0x10200 ? 0 : 1].products[0];
        // A key of 16 characters has no NUL in its array, so the length is bounded by strnlen and
        // the std::string supplies the terminator that c_str() needs.
        const std::string key(reinterpret_cast<const char*>(target.key.data()),
                              strnlen(reinterpret_cast<const char*>(target.key.data()), 16));
        const auto variants = ipp::malformedVariants(s, id);
        // malformedVariants returns an empty list when it finds no usable module, and the loop
        // below would then pass without testing anything.
        ASSERT_GE(variants.size(), 25u);
        for (const ipp::Variant& v : variants) {
            SCOPED_TRACE(v.name);
            EXPECT_EQ(ipp::searchChain(v.bytes, id, key.c_str(), target.subId, "TESTSB  ", 7), v.expected);
        }
    }
    // The unpatched container has to pass the same chain, otherwise the failures above could have
    // a cause other than their patch.
    const std::vector<std::uint8_t> good = ipp::build(s);
    EXPECT_EQ(ipp::searchChain(good, 0x10200, "ABC", 0, "TESTSB  ", 7), 0);
}

TEST(IppFiles, LoadAndSaveCheckTheHeader) {
    TempFile file;
    std::vector<std::uint8_t> bytes = ipp::build(sample());
    file.write(bytes);
    IPPBlockRef loaded;
    ASSERT_EQ(LoadParameterFile(&loaded, file.path().c_str()), 0);
    ASSERT_EQ(loaded.length, bytes.size());
    EXPECT_EQ(std::memcmp(loaded.pointer, bytes.data(), bytes.size()), 0);
    std::free(loaded.pointer);

    struct Row {
        const char* name;
        void (*change)(std::vector<std::uint8_t>&);
    };
    const Row rows[] = {
        {"total size one larger",
         [](std::vector<std::uint8_t>& b) { Set32i(b.data() + 12, static_cast<std::uint32_t>(b.size() + 1)); }},
        {"version 0x20000", [](std::vector<std::uint8_t>& b) { Set32i(b.data() + 8, 0x20000); }},
        {"magic", [](std::vector<std::uint8_t>& b) { b[7] = 'G'; }},
        {"shorter than a header", [](std::vector<std::uint8_t>& b) { b.resize(10); }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        std::vector<std::uint8_t> bad = bytes;
        r.change(bad);
        file.write(bad);
        // The reference starts with a bogus pointer and length to show that a failed load resets
        // both instead of leaving them as they were.
        IPPBlockRef out{reinterpret_cast<std::uint8_t*>(1), 5};
        EXPECT_EQ(LoadParameterFile(&out, file.path().c_str()), 3);
        EXPECT_EQ(out.pointer, nullptr);
        EXPECT_EQ(out.length, 0u);

        // The same header is not saved, and nothing is written.
        std::filesystem::remove(file.path());
        IPPBlockRef in{bad.data(), bad.size()};
        EXPECT_EQ(SaveParameterFile(&in, file.path().c_str()), 3);
        EXPECT_FALSE(std::filesystem::exists(file.path()));
    }
    // `whole` shares its storage with `bytes`, so patches to the vector are seen through it. The
    // same wrong total size that gives 3 when loading gives 210 from the search.
    IPPBlockRef whole{bytes.data(), bytes.size()}, module;
    Set32i(bytes.data() + 12, static_cast<std::uint32_t>(bytes.size() + 1));
    EXPECT_EQ(SearchModuleBlock(&module, &whole, 0x10200), 210);

    IPPBlockRef out;
    EXPECT_EQ(LoadParameterFile(&out, "/nonexistent/ipp.bin"), 1);
    // Puts the right total size back, so that the next save gets past the header check and fails
    // on the path alone.
    Set32i(bytes.data() + 12, static_cast<std::uint32_t>(bytes.size()));
    EXPECT_EQ(SaveParameterFile(&whole, "/nonexistent/ipp.bin"), 1);
    EXPECT_EQ(SaveParameterFile(&whole, file.path().c_str()), 0);
    EXPECT_EQ(std::filesystem::file_size(file.path()), bytes.size());
}
