// ipptool on the models' sources: build, dump and build again give the same bytes; every
// malformed variant of a model's container gives its code, to the searches and the book-shadow
// reader, and the dump refuses or reads it without a crash.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "filters/book_shadow/ruze_parameter.h"
#include "filters/common/ipp_source.h"
#include "filters/crop_geometry/moire/moire_filter.h"
#include "filters/crop_geometry/moire/moire_source.h"
#include "filters/crop_geometry/tiva/tiva_filter.h"
#include "filters/crop_geometry/tiva/tiva_source.h"
#include "filters/tone_colour/divur/divur_param.h"
#include "filters/tone_colour/racs/racs_source.h"
#include "platform/cf/plist.h"
#include "platform/cf/value.h"

namespace fs = std::filesystem;

namespace {

// Each name serves as the directory and as the file stem below resources/models, in the source
// tree and in the build tree alike.
const char* const kModels[] = {"sim-ccd2", "sim-ccd4", "sim-cis"};

// Runs the tool as a separate process, through the shell, on files in a scratch directory that
// lasts for one test. IPPTOOL, QL_SOURCE_DIR and QL_BINARY_DIR are macros that must be defined
// when this file is compiled.
class IppTool : public ::testing::Test {
protected:
    // The process id keeps test processes that run side by side apart; otherwise the TearDown of
    // one could delete files another is still using.
    fs::path dir = fs::temp_directory_path() / ("ipptool_" + std::to_string(::getpid()));
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }

    // The tool's exit status; -1 when it did not exit normally.
    static int run(const std::string& args) {
        // std::system returns a wait status, not the exit code, so 1 from the tool has to be
        // unpacked with WEXITSTATUS. Because a shell reads the line, callers can put redirections
        // into args.
        const int status = std::system((std::string(IPPTOOL) + " " + args).c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // A file that cannot be opened gives an empty vector, not an error, so a caller checks the
    // tool's status before it compares contents.
    static std::vector<std::uint8_t> bytesOf(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static std::string source(const char* model) {
        return std::string(QL_SOURCE_DIR) + "/resources/models/" + model + "/" + model + ".ipp.plist";
    }
};

// ipptool's codecs: the book-shadow block, the correction block and the gamma plug-in's kinds.
const std::vector<ipp::SubBlockCodec> kCodecs = [] {
    // The same table as codecs() in ipptool.cpp. A kind added there belongs here too, or the
    // sources parsed inside the test are read with other kinds than the tool itself knows.
    std::vector<ipp::SubBlockCodec> c = {
        {ruze::kParameterTag, ruze::encodeParameterBlock, ruze::decodeParameterBlock},
        {divur::kParameterTag, divur::encodeParameterBlock, divur::decodeParameterBlock},
        {kTivaSubBlockTag, tiva::encodeParameterBlock, tiva::decodeParameterBlock},
        {kMoireSubBlockTag, moire::encodeParameterBlock, moire::decodeParameterBlock}};
    for (const ipp::SubBlockCodec& r : racs::sourceCodecs()) c.push_back(r);
    return c;
}();

}  // namespace

// Goes from the source to a.ipp, from there to a.plist and on to b.ipp. Equal bytes in a.ipp and
// b.ipp show that the dumped text keeps everything the builder needs.
TEST_F(IppTool, BuildDumpBuildRoundTrips) {
    for (const char* model : kModels) {
        SCOPED_TRACE(model);
        const fs::path a = dir / "a.ipp", text = dir / "a.plist", b = dir / "b.ipp";
        // The file names are the same for each model, so a failed step must end the test; going on
        // could compare files left by the model before.
        ASSERT_EQ(run("build " + source(model) + " -o " + a.string()), 0);
        ASSERT_EQ(run("dump " + a.string() + " > " + text.string()), 0);
        ASSERT_EQ(run("build " + text.string() + " -o " + b.string()), 0);
        const std::vector<std::uint8_t> first = bytesOf(a);
        EXPECT_EQ(bytesOf(b), first);
        EXPECT_EQ(bytesOf(std::string(QL_BINARY_DIR) + "/resources/models/" + model + "/" + model + ".ipp"), first)
            << "the container the build packs";
        // The dump names the fields, not bytes.
        const auto dumped = cf::readPlistFile(text.string());
        // at(0) twice picks the first product of the first module, so a model's source has to
        // start with a block that has these two fields. A block dumped as Payload or Bytes would
        // not have them.
        ASSERT_TRUE(dumped);
        const cf::Dictionary sub = dumped->dictionary()
                                       .get("Modules")
                                       .array()
                                       .at(0)
                                       .dictionary()
                                       .get("Products")
                                       .array()
                                       .at(0)
                                       .dictionary()
                                       .get("SubBlock")
                                       .dictionary();
        EXPECT_EQ(sub.get("resolution").intValue(), 75);
        EXPECT_EQ(sub.get("mergeRatio").stringValue(), "50/100");
    }
}

TEST_F(IppTool, MalformedVariantsGiveTheirCodes) {
    for (const char* model : kModels) {
        SCOPED_TRACE(model);
        std::string error;
        const auto root = cf::readPlistFile(source(model), &error);
        ASSERT_TRUE(root) << error;
        const auto src = ipp::parseSource(root->dictionary(), kCodecs, error);
        ASSERT_TRUE(src) << error;
        // malformedVariants alters the first product of kModuleBookShadow, while the key is taken
        // from the first module of the source. Both mean the same product only as long as that
        // module comes first.
        const ipp::Product& target = src->modules[0].products[0];
        // A key of the full 16 characters has no NUL in the array. The copy adds one, so c_str()
        // below ends at the padding of a shorter key or after the sixteenth character.
        const std::string key(reinterpret_cast<const char*>(target.key.data()), 16);
        const auto variants = ipp::malformedVariants(*src, ipp::kModuleBookShadow);
        // Without a lower bound a generator that returned nothing would let the loop pass with no
        // variant tried.
        ASSERT_GE(variants.size(), 25u);
        for (const ipp::Variant& v : variants) {
            SCOPED_TRACE(v.name);
            IPPBlockRef sub;
            // The reader below runs only when the chain gives 0, since only then does it have a
            // block to read. For a refused variant r keeps the chain's code and the second check
            // sees that same value.
            std::int32_t r = ipp::searchChain(v.bytes, ipp::kModuleBookShadow, key.c_str(), 0, ruze::kParameterTag,
                                              ruze::kParameterVersion, &sub);
            EXPECT_EQ(r, v.expected);
            if (r == 0) {
                tagRUZE_PARAMETER p;
                r = RuZE_GetParameter(&p, &sub);
            }
            // A variant with a cut payload passes the chain with 0 and must then get 216 from the
            // reader; a variant refused by the chain is still compared with its own code.
            EXPECT_EQ(r, v.shortPayload ? 216 : v.expected) << "the book-shadow reader";
            const fs::path f = dir / "v.ipp";
            // The unnamed stream is destroyed at the end of the statement, which closes the file,
            // so the tool started next finds all the bytes.
            std::ofstream(f, std::ios::binary)
                .write(reinterpret_cast<const char*>(v.bytes.data()), static_cast<std::streamsize>(v.bytes.size()));
            const int status = run("dump " + f.string() + " > /dev/null 2>&1");
            // Either answer is allowed, as some damage still leaves a container that can be
            // dumped. A crash shows as -1 or as the shell's status above 128, so it fails here.
            EXPECT_TRUE(status == 0 || status == 1) << status;
        }
    }
}

TEST_F(IppTool, RefusesBadSources) {
    struct Row {
        const char* name;
        const char* text;
    };
    // The key in the second row has 17 characters, one more than the 16 bytes of Product::key. The
    // tag ABCDEFGH in the third belongs to no codec, so its block would need a Payload.
    const Row rows[] = {
        {"no modules", "<dict/>"},
        {"key too long",
         "<dict><key>Modules</key><array><dict><key>Id</key><integer>1</integer><key>Products</key>"
         "<array><dict><key>Key</key><string>SEVENTEEN-CHARS-X</string><key>SubBlock</key><dict>"
         "<key>Tag</key><string>ABCDEFGH</string><key>Payload</key><data></data></dict></dict></array>"
         "</dict></array></dict>"},
        {"unknown kind without payload",
         "<dict><key>Modules</key><array><dict><key>Id</key><integer>1</integer><key>Products</key>"
         "<array><dict><key>Key</key><string>K</string><key>SubBlock</key><dict><key>Tag</key><string>ABCDEFGH</string>"
         "</dict></dict></array></dict></array></dict>"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const fs::path src = dir / "s.plist";
        // The wrapper turns each row into a complete property list, so a row holds just the root
        // dictionary.
        std::ofstream(src) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\">" << r.text
                           << "</plist>";
        EXPECT_EQ(run("build " + src.string() + " -o " + (dir / "s.ipp").string() + " 2>/dev/null"), 1);
    }
    // An unknown command gives 2, the usage status, while a known command that fails on its file
    // gives 1.
    EXPECT_EQ(run("frobnicate 2>/dev/null"), 2);
    EXPECT_EQ(run("dump " + (dir / "missing.ipp").string() + " 2>/dev/null"), 1);
}
