/*
 * Runs the colour API end to end on ICC files that each test writes into a temporary folder. The
 * Colour fixture covers opening, locations, the display profile and matching; it clears the
 * display profile variable first, so that the built-in sRGB is the known default. The
 * ColourProfiles tests run without it and walk search folders through a callback that records into
 * a Seen passed as refCon. Expected values follow from what the test wrote, so the writer's
 * arguments and the assertions change together. Both environment variables are process-wide, so
 * tests that use them must not run concurrently in one process.
 */
#include "platform/colour/colour.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/colour/testing/icc_writer.h"
#include "platform/testing/temp_folder.h"

namespace fs = std::filesystem;
using namespace colour;

namespace {

class Colour : public ::testing::Test {
protected:
    void SetUp() override {
        // Copied into a string because the pointer from getenv may not survive the unsetenv below.
        if (const char* v = std::getenv(kDisplayProfileVariable)) savedEnv_ = v;
        unsetenv(kDisplayProfileVariable);
        // With an empty folder, path("x") would be the relative name "x" in the working directory.
        ASSERT_FALSE(dir_.empty());
    }
    // Runs even after a failed ASSERT, so a test may set the variable without cleaning up. The
    // optional tells a variable that was unset from one that was set but empty, and each is
    // restored as it was.
    void TearDown() override {
        if (savedEnv_) {
            setenv(kDisplayProfileVariable, savedEnv_->c_str(), 1);
        } else {
            unsetenv(kDisplayProfileVariable);
        }
    }
    std::string path(const char* name) const { return (dir_ / name).string(); }
    // Uses EXPECT because ASSERT returns without a value and cannot stand in a function that
    // returns one.
    static CMProfileLocation location(const std::string& p) {
        CMProfileLocation loc;
        EXPECT_EQ(CMMakePathLocation(p, &loc), cmNoErr);
        return loc;
    }
    static CMError open(const std::string& p, CMProfileRef* prof) {
        const CMProfileLocation loc = location(p);
        return CMOpenProfile(prof, &loc);
    }

    // Must stay declared before dir_, whose initialiser reads temp_; members are initialised in
    // declaration order.
    ql_testing::TempFolder temp_{"colour_test"};
    fs::path dir_ = temp_.path();
    std::optional<std::string> savedEnv_;
};

// Describes the samples as a single row and borrows the vector's storage, so the vector must
// outlive the bitmap and not be resized meanwhile. For example, 30 samples give a width of 10 and
// 60 bytes per row.
CMBitmap line48(std::vector<std::uint16_t>& pixels) {
    CMBitmap b;
    b.image = reinterpret_cast<char*>(pixels.data());
    b.width = pixels.size() / 3;
    b.height = 1;
    b.rowBytes = b.width * 6;
    b.pixelSize = 48;
    b.space = cmRGB48Space;
    return b;
}

TEST_F(Colour, SRGBToSRGBStaysWithinOneStepOfIdentity) {
    const std::string srgb = path("srgb.icc");
    ASSERT_TRUE(colour::testing::WriteSRGBProfile(srgb));
    CMProfileRef src = nullptr, dst = nullptr;
    ASSERT_EQ(open(srgb, &src), cmNoErr);
    ASSERT_EQ(CMGetDefaultProfileByUse(cmDisplayUse, &dst), cmNoErr);  // the built-in sRGB
    CMWorldRef world = nullptr;
    ASSERT_EQ(NCWNewColorWorld(&world, src, dst), cmNoErr);
    // Both profiles are closed before matching, which shows that the world no longer depends on
    // them.
    CMCloseProfile(src);
    CMCloseProfile(dst);

    // The fixed seed gives the same samples on each run, so a failure can be reproduced.
    std::mt19937 rng(7);
    std::vector<std::uint16_t> pixels(3 * 4096);
    for (auto& v : pixels) v = static_cast<std::uint16_t>(rng());
    // Four pixels replace the first random ones: black, white, pure red, and values beside both
    // ends and at the middle, where rounding or clamping would show.
    const std::uint16_t edges[] = {0, 0, 0, 65535, 65535, 65535, 65535, 0, 0, 1, 32768, 65534};
    std::memcpy(pixels.data(), edges, sizeof edges);
    // Taken after the edge pixels are in place, since the match overwrites its input.
    const std::vector<std::uint16_t> before = pixels;
    CMBitmap bitmap = line48(pixels);
    ASSERT_EQ(CWMatchBitmap(world, &bitmap), cmNoErr);
    // One step of 65535 is left for rounding: 32768 may come back as 32767 or 32769, but not as
    // 32770.
    for (std::size_t i = 0; i < pixels.size(); ++i)
        ASSERT_LE(std::abs(int(pixels[i]) - int(before[i])), 1) << "sample " << i;
    CWDisposeColorWorld(world);
}

TEST_F(Colour, AnOpenedProfileAnswersItsPath) {
    const std::string gamma = path("gamma18.icc");
    ASSERT_TRUE(colour::testing::WriteGammaRGBProfile(gamma, 1.8));
    CMProfileRef prof = nullptr;
    ASSERT_EQ(open(gamma, &prof), cmNoErr);
    CMProfileLocation got;
    std::uint32_t size = sizeof got;
    ASSERT_EQ(NCMGetProfileLocation(prof, &got, &size), cmNoErr);
    EXPECT_EQ(size, sizeof(CMProfileLocation));
    EXPECT_EQ(got.locType, cmPathBasedProfile);
    EXPECT_STREQ(got.u.path, gamma.c_str());
    // One byte less than the record, 1031, is the largest size that must be refused.
    std::uint32_t small = sizeof got - 1;
    EXPECT_EQ(NCMGetProfileLocation(prof, &got, &small), cmParamErr);
    CMCloseProfile(prof);
}

TEST_F(Colour, UnreadableAndTruncatedFilesAreRefused) {
    const std::string srgb = path("srgb.icc");
    ASSERT_TRUE(colour::testing::WriteSRGBProfile(srgb));
    std::vector<char> whole(fs::file_size(srgb));
    std::ifstream(srgb, std::ios::binary).read(whole.data(), std::streamsize(whole.size()));
    // Writes the first `bytes` bytes of the valid profile, so `bytes` must not exceed its size.
    // The temporary stream is destroyed at the end of its statement, so the file is closed before
    // its path is returned.
    auto write = [&](const char* name, std::size_t bytes) {
        std::ofstream(path(name), std::ios::binary).write(whole.data(), std::streamsize(bytes));
        return path(name);
    };
    // The size field, the first four bytes, reads 0x78787878 here, about 2 GB, and the ICC
    // signature is absent.
    std::vector<char> garbage(whole.size(), 'x');
    std::ofstream(path("garbage.icc"), std::ios::binary).write(garbage.data(), std::streamsize(garbage.size()));
    fs::create_directories(path("folder.icc"));

    // The files are written while this table is being initialised. A path that cannot be read as a
    // file gives cmFileNotFoundErr, while readable but incomplete content gives cmProfileError.
    // The 100-byte case ends inside the 128-byte ICC header; the case one byte short has a full
    // header and fails only against the length stated there.
    const struct {
        std::string file;
        CMError expected;
    } cases[] = {
        {path("missing.icc"), cmFileNotFoundErr},
        {path("folder.icc"), cmFileNotFoundErr},
        {write("empty.icc", 0), cmProfileError},
        {write("header.icc", 100), cmProfileError},
        {write("half.icc", whole.size() / 2), cmProfileError},
        {write("short.icc", whole.size() - 1), cmProfileError},
        {path("garbage.icc"), cmProfileError},
    };
    for (const auto& c : cases) {
        // Starts as a non-null marker, never dereferenced here, so that the null check below
        // proves the failed open cleared it.
        CMProfileRef prof = reinterpret_cast<CMProfileRef>(&whole);
        EXPECT_EQ(open(c.file, &prof), c.expected) << c.file;
        EXPECT_EQ(prof, nullptr) << c.file;
    }
    // The same bytes at full length open, so the refusals above come from the truncation and not
    // from the copying.
    CMProfileRef prof = nullptr;
    ASSERT_EQ(open(write("whole.icc", whole.size()), &prof), cmNoErr);
    CMCloseProfile(prof);
}

TEST_F(Colour, LocationsOutsideTheirFormAreRefused) {
    CMProfileLocation loc;
    EXPECT_EQ(CMMakePathLocation(std::string(255, 'a'), &loc), cmNoErr);
    EXPECT_EQ(CMMakePathLocation(std::string(256, 'a'), &loc), cmParamErr);
    EXPECT_EQ(CMMakePathLocation("", &loc), cmParamErr);
    // The explicit length keeps the embedded zero; without it the string would end after "a" and
    // be valid.
    EXPECT_EQ(CMMakePathLocation(std::string("a\0b", 3), &loc), cmParamErr);
    // The first call filled this same record with a path, so kind 0 shows that a refused call
    // clears it.
    EXPECT_EQ(loc.locType, cmNoProfileBase);

    CMProfileRef prof = nullptr;
    CMProfileLocation none;  // kind 0
    EXPECT_EQ(CMOpenProfile(&prof, &none), cmParamErr);
    CMProfileLocation unterminated;
    unterminated.locType = cmPathBasedProfile;
    // The record starts zeroed, so a zero does follow at index 300, but it lies beyond the 256
    // bytes in which a path must end.
    std::memset(unterminated.u.path, 'a', 300);
    EXPECT_EQ(CMOpenProfile(&prof, &unterminated), cmParamErr);
    CMProfileLocation unknownBuiltIn;
    unknownBuiltIn.locType = cmBuiltInProfile;
    std::strcpy(unknownBuiltIn.u.path, "AdobeRGB");
    EXPECT_EQ(CMOpenProfile(&prof, &unknownBuiltIn), cmParamErr);
    EXPECT_EQ(CMOpenProfile(&prof, nullptr), cmParamErr);
    EXPECT_EQ(prof, nullptr);
}

TEST_F(Colour, TheDisplayProfileIsTheConfiguredFileElseSRGB) {
    CMProfileRef prof = nullptr;
    CMProfileLocation got;
    std::uint32_t size = sizeof got;
    ASSERT_EQ(CMGetDefaultProfileByUse(cmDisplayUse, &prof), cmNoErr);
    ASSERT_EQ(NCMGetProfileLocation(prof, &got, &size), cmNoErr);
    EXPECT_EQ(got.locType, cmBuiltInProfile);
    EXPECT_STREQ(got.u.path, kBuiltInSRGB);
    CMCloseProfile(prof);
    // The built-in location opens again, as a request carries it.
    ASSERT_EQ(CMOpenProfile(&prof, &got), cmNoErr);
    CMCloseProfile(prof);

    const std::string gamma = path("display.icc");
    ASSERT_TRUE(colour::testing::WriteGammaRGBProfile(gamma, 1.8));
    setenv(kDisplayProfileVariable, gamma.c_str(), 1);
    ASSERT_EQ(CMGetDefaultProfileByUse(cmDisplayUse, &prof), cmNoErr);
    ASSERT_EQ(NCMGetProfileLocation(prof, &got, &size), cmNoErr);
    EXPECT_EQ(got.locType, cmPathBasedProfile);
    EXPECT_STREQ(got.u.path, gamma.c_str());
    CMCloseProfile(prof);

    // A configured file that is missing is reported; there is no silent fall back to sRGB.
    setenv(kDisplayProfileVariable, path("missing.icc").c_str(), 1);
    EXPECT_EQ(CMGetDefaultProfileByUse(cmDisplayUse, &prof), cmFileNotFoundErr);
    EXPECT_EQ(prof, nullptr);
    // The variable still names the missing file, so cmParamErr shows that the use is checked
    // before the file is opened.
    EXPECT_EQ(CMGetDefaultProfileByUse(0x70727472 /* 'prtr' */, &prof), cmParamErr);
}

TEST_F(Colour, WorldsNeedRGBProfilesAndBitmapsTheirForm) {
    const std::string gray = path("gray.icc");
    ASSERT_TRUE(colour::testing::WriteGrayProfile(gray, 2.2));
    CMProfileRef grayProf = nullptr;
    ASSERT_EQ(open(gray, &grayProf), cmNoErr);
    CMWorldRef world = reinterpret_cast<CMWorldRef>(&grayProf);
    // The null destination is the built-in sRGB here, which leaves the gray source as the reason
    // for the refusal.
    EXPECT_EQ(NCWNewColorWorld(&world, grayProf, nullptr), cmMethodError);
    EXPECT_EQ(world, nullptr);
    CMCloseProfile(grayProf);

    ASSERT_EQ(NCWNewColorWorld(&world, nullptr, nullptr), cmNoErr);
    std::vector<std::uint16_t> pixels(30, 1000);
    const std::vector<std::uint16_t> before = pixels;
    // Each entry spoils one field of a valid bitmap. For the short row, 10 pixels need 60 bytes
    // and the case offers 59.
    const struct {
        const char* what;
        void (*spoil)(CMBitmap&);
    } cases[] = {
        {"space", [](CMBitmap& b) { b.space = 0x6900; }},
        {"pixel size", [](CMBitmap& b) { b.pixelSize = 24; }},
        {"row shorter than the width", [](CMBitmap& b) { b.rowBytes = b.width * 6 - 1; }},
        {"no image", [](CMBitmap& b) { b.image = nullptr; }},
    };
    for (const auto& c : cases) {
        // Built anew for each case, so that one case's damage does not carry into the next.
        CMBitmap b = line48(pixels);
        c.spoil(b);
        EXPECT_EQ(CWMatchBitmap(world, &b), cmParamErr) << c.what;
        // A refused bitmap must leave its samples untouched.
        EXPECT_EQ(pixels, before) << c.what;
    }
    CWDisposeColorWorld(world);
    CWDisposeColorWorld(nullptr);
    EXPECT_EQ(CMCloseProfile(nullptr), cmNoErr);
}

}  // namespace

namespace {

// What the callback saw, one entry per profile at the same index in the three vectors. A negative
// stopAfter never stops the iteration.
struct Seen {
    std::vector<std::string> paths;
    std::vector<std::uint32_t> versions;
    std::vector<std::u16string> names;
    int stopAfter = -1;
};

// Copies the path and name, as the iteration's data need not outlive the call. It records before
// it checks stopAfter, so a limit of 1 leaves one path and then returns -1, the non-zero answer
// that ends the walk.
CMError collect(CMProfileIterateData* d, void* refCon) {
    auto* seen = static_cast<Seen*>(refCon);
    seen->paths.push_back(d->location.u.path);
    // Keeps the major version: 4.3 is stored as 0x04300000 and gives 4.
    seen->versions.push_back(d->header.profileVersion >> 24);
    // The count includes the terminating zero, so "First" arrives as 6 and is stored with 5
    // characters.
    seen->names.emplace_back(reinterpret_cast<const char16_t*>(d->uniCodeName), d->uniCodeNameCount - 1);
    if (seen->stopAfter >= 0 && static_cast<int>(seen->paths.size()) == seen->stopAfter) return -1;
    return cmNoErr;
}

TEST(ColourProfiles, IterationWalksTheSearchFoldersInOrder) {
    ql_testing::TempFolder a("colour-a"), b("colour-b");
    // Written before 1.icc, so that the expected order must come from the names and not from
    // creation.
    ASSERT_TRUE(colour::testing::WriteHeaderProfile(a / "2.icc", 2.1, 0x73636e72, 0x52474220, "Second"));
    ASSERT_TRUE(colour::testing::WriteHeaderProfile(a / "1.icc", 4.3, 0x6d6e7472, 0x52474220, "First"));
    fs::create_directory(b / "sub");
    ASSERT_TRUE(colour::testing::WriteHeaderProfile(b / "sub/3.icc", 2.0, 0x70727472, 0x434d594b, "Third"));
    // Neither the junk file nor the link may add an entry; following the link would list the two
    // profiles of the first folder again, giving 5 instead of 3.
    std::ofstream(b / "junk.icc") << "junk";
    fs::create_directory_symlink(a.path(), b / "link");
    setenv(kProfileFoldersVariable, (a.path() + ":" + b.path()).c_str(), 1);
    Seen seen;
    // Starts at a wrong value, so that the final 3 must have been written by the call.
    std::uint32_t count = 99;
    EXPECT_EQ(CMIterateColorSyncFolder(collect, nullptr, &count, &seen), cmNoErr);
    EXPECT_EQ(seen.paths, (std::vector<std::string>{a / "1.icc", a / "2.icc", b / "sub/3.icc"}));
    EXPECT_EQ(seen.versions, (std::vector<std::uint32_t>{4, 2, 2}));
    EXPECT_EQ(seen.names, (std::vector<std::u16string>{u"First", u"Second", u"Third"}));
    EXPECT_EQ(count, 3u);
    Seen stopped;
    stopped.stopAfter = 1;
    EXPECT_EQ(CMIterateColorSyncFolder(collect, nullptr, nullptr, &stopped), -1);
    EXPECT_EQ(stopped.paths.size(), 1u);
    EXPECT_EQ(CMIterateColorSyncFolder(nullptr, nullptr, nullptr, nullptr), cmParamErr);
    unsetenv(kProfileFoldersVariable);
}

TEST(ColourProfiles, DescriptionTexts) {
    ql_testing::TempFolder dir("colour-desc");
    ASSERT_TRUE(colour::testing::WriteHeaderProfile(dir / "p.icc", 2.1, 0x73636e72, 0x52474220, "Scanner 2.1"));
    CMProfileLocation loc;
    ASSERT_EQ(CMMakePathLocation(dir / "p.icc", &loc), cmNoErr);
    CMProfileRef prof = nullptr;
    ASSERT_EQ(CMOpenProfile(&prof, &loc), cmNoErr);
    std::string text;
    EXPECT_EQ(CMCopyProfileLocalizedString(prof, cmProfileDescriptionTag, &text), cmNoErr);
    EXPECT_EQ(text, "Scanner 2.1");
    // The writer sets only the 'desc' text, so this tag is absent.
    EXPECT_NE(CMCopyProfileLocalizedString(prof, cmProfileDescriptionMLTag, &text), cmNoErr);
    std::u16string uni;
    std::uint32_t count = 0;
    EXPECT_EQ(CMGetProfileDescriptions(prof, &uni, &count), cmNoErr);
    EXPECT_EQ(count, 12u) << "eleven characters and the zero";
    // The explicit length of 12 keeps the trailing zero in the expected string.
    EXPECT_EQ(uni, std::u16string(u"Scanner 2.1\0", 12));
    CMCloseProfile(prof);
}

}  // namespace
