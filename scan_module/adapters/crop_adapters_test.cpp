/*
 * Drives the crop adapters against scripted fake plug-ins and checks both what the adapters return
 * and what the plug-ins were given. A test puts results, counts or failure codes into the control
 * block behind ctl(), calls an adapter, and reads the recorded calls back through calls() or
 * ops(). The control block is shared with the fakes, so it is written under its lock. clearCalls()
 * starts a new recording where a test looks calls up by index again.
 */
#include "scan_module/adapters/crop_adapters.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/testing/temp_folder.h"
#include "scan_module/adapters/adapter_common.h"
#include "scan_module/adapters/testing/adapter_test_support.h"

using namespace adapter_testing;

namespace {

using Bytes = std::vector<std::uint8_t>;

// A raw multi-crop result as a plug-in writes it: count, then entries of `entryBytes` (48 for
// version 1, 56 later) of ten or fourteen 32-bit values.
Bytes rawResult(std::uint16_t count, const std::vector<std::vector<std::int32_t>>& entries, std::size_t entryBytes) {
    // 900 bytes are the full record of the later versions: 4 bytes up to the first entry and 16
    // entries of 56. At most 16 entries may be passed, as the copy below does not check the room.
    Bytes raw(900, 0);
    std::memcpy(raw.data(), &count, 2);
    // box() gives 14 values, 56 bytes; with entryBytes 48 the last two, flag and res, are cut off,
    // as in a version-1 record.
    for (std::size_t i = 0; i < entries.size(); ++i)
        std::memcpy(raw.data() + 4 + i * entryBytes, entries[i].data(),
                    std::min(entryBytes, entries[i].size() * sizeof(std::int32_t)));
    return raw;
}

// Order of the values: min, max, then the corners clockwise from the top left. The defaults 7 and
// 75 are not zero, so a test can tell a copied field from a cleared one.
std::vector<std::int32_t> box(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b, std::int32_t flag = 7,
                              std::int32_t res = 75) {
    return {l, t, r, b, l, t, r, t, r, b, l, b, flag, res};
}

std::int64_t num(const cf::Value& v) { return v.intValue(-1); }

class CropAdapters : public FakeFilters {
protected:
    void scriptResult(Bytes raw) {
        std::lock_guard<std::mutex> g(ctl().lock);
        ctl().mcResult = std::move(raw);
    }
    std::string parameterFile(const std::string& content) {
        const std::string path = folder / "param.bin";
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    // A tag-record file of `size` bytes whose size field says `declared`: 8 bytes, size, count 0.
    static std::string tagFile(std::uint32_t declared, std::size_t size) {
        // Eight bytes, which puts the size field at offset 8, where the adapter looks for it, and
        // ends the header at 16. The last resize pads with zeros or cuts, so size 15 loses the
        // last header byte.
        std::string f = "MCPARAMS";
        f.append(reinterpret_cast<const char*>(&declared), 4);
        f.append(4, '\0');
        f.resize(size, '\0');
        return f;
    }
    ql_testing::TempFolder folder{"ql-crop"};
};

TEST_F(CropAdapters, VersionOneResultsAreWidenedTo56ByteEntries) {
    auto mc = fake_filters::load("MC", {}, 2);  // an identifier of no later version
    ASSERT_TRUE(mc);
    // The second entry starts at byte 4 + 48 = 52. Read without widening, at 4 + 56 = 60, its
    // min.x would come out as 70, the third value of the box, instead of 50.
    scriptResult(rawResult(2, {box(1, 2, 30, 40), box(50, 60, 70, 80)}, kMCVersion1EntryBytes));
    auto bitmap = memoryBitmap(100, 100, 3, 8, 75, 75);
    MCSearchResultPtr result;
    ASSERT_EQ(MC2_search(mc.get(), bitmap.get(), &result, 1), 0);
    ASSERT_TRUE(result);
    ASSERT_EQ(result->count, 2);
    EXPECT_EQ(result->entry[1].min.x, 50);
    EXPECT_EQ(result->entry[1].p[3].y, 80);
    EXPECT_EQ(result->entry[0].flag, 0u);
    EXPECT_EQ(result->entry[1].resolution, 0u);
    // The short image information of versions 1 and 2.
    const auto info = as<MC_IMAGE_INFO_SHORT>(calls("MC")[1].records[0]);
    EXPECT_EQ(info.width, 100);
    EXPECT_EQ(info.bitsPerPixel, 24);

    const cf::Array crops = Make_MC2_Array(result.get());
    ASSERT_EQ(crops.size(), 2u);
    const cf::Dictionary first = crops.at(0).dictionary();
    EXPECT_EQ(num(first.get("min").dictionary().get("X")), 1);
    EXPECT_EQ(num(first.get("max").dictionary().get("Y")), 40);
    const cf::Array points = first.get("points").array();
    ASSERT_EQ(points.size(), 4u);
    EXPECT_EQ(num(points.at(2).dictionary().get("X")), 30);
    EXPECT_EQ(num(points.at(3).dictionary().get("Y")), 40);
}

TEST_F(CropAdapters, AHostileCropCountIsClamped) {
    auto mc = fake_filters::load("MC", {}, 1);  // version 3
    std::vector<std::vector<std::int32_t>> entries(16, box(1, 1, 9, 9));
    scriptResult(rawResult(200, entries, 56));
    auto bitmap = memoryBitmap(20, 20, 3, 8, 75, 75);
    MCSearchResultPtr result;
    ASSERT_EQ(MC2_search(mc.get(), bitmap.get(), &result, 3), 0);
    EXPECT_EQ(result->count, 16);
    EXPECT_EQ(result->entry[15].flag, 7u);
    EXPECT_EQ(Make_MC2_Array(result.get()).size(), 16u);
    // Call 0 is the initialisation, call 1 the search. Eight 32-bit fields make 32 bytes; the
    // short form has 16.
    EXPECT_EQ(calls("MC")[1].records[0].size(), 32u);  // the long form

    // A hand-made result with a hostile count reads no further than 16 entries either.
    MC_SEARCH_RESULT forged{};
    forged.count = 0xFFFF;
    EXPECT_EQ(Make_MC2_Array(&forged).size(), 16u);

    // Operation 4 is the search. The result still holds the crops from above, so its being null
    // afterwards shows that a failed search clears it.
    script("MC", 4, 2);
    EXPECT_EQ(MC2_search(mc.get(), bitmap.get(), &result, 3), 0x04000002);
    EXPECT_FALSE(result);
    script("MC", 4, 2);
    EXPECT_FALSE(MC2(mc.get(), bitmap.get(), 3));
}

TEST_F(CropAdapters, StartLoadsTheParameterFromVersionTwo) {
    const std::string path = parameterFile(tagFile(16, 16));
    auto v1 = fake_filters::load("MC", path, 2);
    ASSERT_EQ(startMC(v1.get(), 1), 0);
    EXPECT_EQ(str(calls("MC")[0].records[0]), path.substr(0, 4));  // the path text
    clearCalls();
    auto v2 = fake_filters::load("MC", path, 0);
    ASSERT_EQ(startMC(v2.get(), 2), 0);
    EXPECT_EQ(str(calls("MC")[0].records[0]), "MCPA");  // the file's bytes
    auto missing = fake_filters::load("MC", folder / "none", 0);
    EXPECT_EQ(startMC(missing.get(), 3), 0x0400FFFF);
}

TEST_F(CropAdapters, ALoadedFileShorterThanItsHeaderOrSizeFieldIsRefused) {
    // Three cases: a header cut to 15 bytes, 40 bytes that declare 64, and 64 bytes that declare
    // 40. Only the last is accepted, as a file may be longer than it declares.
    for (const auto& [content, expected] : {std::pair{tagFile(16, 15), 0x0400FFFF},
                                            std::pair{tagFile(64, 40), 0x0400FFFF}, std::pair{tagFile(40, 64), 0}}) {
        clearCalls();
        auto mc = fake_filters::load("MC", parameterFile(content), 0);
        EXPECT_EQ(startMC(mc.get(), 3), expected) << content.size();
        EXPECT_EQ(calls("MC").empty(), expected != 0);  // refused before the plug-in reads it
        auto bitmap = memoryBitmap(20, 20, 3, 8, 75, 75);
        MCSearchResultPtr result;
        // The search makes the same check itself, so an entry refused at the start is refused here
        // too.
        EXPECT_EQ(MC2_search(mc.get(), bitmap.get(), &result, 3), expected);
    }
}

TEST_F(CropAdapters, NotFoundCoversThePageAtTheMultiCropResolution) {
    auto bitmap = memoryBitmap(800, 400, 3, 8, 600, 600);
    const MCSearchResultPtr r = MC2_not_found(bitmap.get(), 75, 75);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->count, 1);
    EXPECT_EQ(r->entry[0].max.x, 800 / 8 - 1);
    EXPECT_EQ(r->entry[0].max.y, 400 / 8 - 1);
    EXPECT_EQ(r->entry[0].p[1].x, 99);
    EXPECT_EQ(r->entry[0].p[3].y, 49);
    EXPECT_EQ(MC2_NOPAPER(bitmap.get(), 75, 75).size(), 1u);
    // A zero multi-crop resolution does not divide by zero.
    EXPECT_EQ(MC2_not_found(bitmap.get(), 0, 0)->entry[0].max.x, 799);
}

TEST_F(CropAdapters, CutOutThroughPlugInResamplerAndFileAgree) {
    auto mc = fake_filters::load("MC", {}, 1);
    constexpr std::int32_t w = 12, h = 10;
    auto bitmap = memoryBitmap(w, h, 3, 16, 300, 300, 5);
    // An axis-aligned crop of 5 × 4 pixels from (2, 1).
    MCINFO crop{};
    // min and max name the first and last pixel, while the corners lie on the outer edges: 2 to 6
    // are five pixels, and 7 - 2 is 5 as well.
    crop.min = {2, 1};
    crop.max = {6, 4};
    crop.p[0] = {2, 1};
    crop.p[1] = {7, 1};
    crop.p[2] = {7, 5};
    crop.p[3] = {2, 5};

    std::unique_ptr<smBITMAP_5> viaPlugIn, viaMemory, viaFile;
    ASSERT_EQ(DoAdjustImage(mc.get(), bitmap.get(), &crop, &viaPlugIn, 3, 0, 0, w, h), 0);
    // The last argument equals the bitmap's resolution, so the crop coordinates are already image
    // pixels and the cut is expected to return them unchanged.
    ASSERT_EQ(DoAdjustImageMCK(bitmap.get(), &crop, &viaMemory, 0, 0, w, h, MCKTrim{}, 0, 0, 300), 0);

    // The file form reads its source from a file-backed copy.
    auto stored = std::make_unique<smBITMAP_5>();
    ASSERT_EQ(stored->CreateSMBitmap(1, 1, w, h, 3, 16, 300, 300, folder / "source"), 0);
    stored->Reset();
    for (std::int32_t y = 0; y < h; ++y)
        std::memcpy(stored->WriteNext(), bitmap->GetBitmapPointer() + y * bitmap->lineBytes, bitmap->lineBytes);
    stored->Reset();
    ASSERT_EQ(DoAdjustImageMCKF(stored.get(), &crop, &viaFile, 0, 0, w, h, MCKTrim{}, 0, 0, 300, folder / "cut"), 0);

    for (auto* b : {viaPlugIn.get(), viaMemory.get(), viaFile.get()}) {
        ASSERT_TRUE(b);
        EXPECT_EQ(b->width, 5);
        EXPECT_EQ(b->height, 4);
        EXPECT_EQ(b->samples, 3);
        EXPECT_EQ(b->depth, 16);
    }
    // Five pixels of 3 samples with 2 bytes each, 30 bytes. Just these are compared, since the
    // line lengths may include padding.
    const std::size_t row = 5 * 6;
    viaFile->Reset();
    for (std::int32_t y = 0; y < 4; ++y) {
        // The crop's top left corner in the source: one row down and 2 pixels of 6 bytes, 12
        // bytes, in.
        const std::uint8_t* source = bitmap->GetBitmapPointer() + (1 + y) * bitmap->lineBytes + 2 * 6;
        const Bytes want(source, source + row);
        EXPECT_EQ(Bytes(viaPlugIn->GetBitmapPointer() + y * viaPlugIn->lineBytes,
                        viaPlugIn->GetBitmapPointer() + y * viaPlugIn->lineBytes + row),
                  want);
        EXPECT_EQ(Bytes(viaMemory->GetBitmapPointer() + y * viaMemory->lineBytes,
                        viaMemory->GetBitmapPointer() + y * viaMemory->lineBytes + row),
                  want);
        const std::uint8_t* line = viaFile->ReadNext();
        EXPECT_EQ(Bytes(line, line + row), want) << "file row " << y;
    }

    // A degenerate crop is refused by the resampler, as the adapter's code.
    MCINFO flat = crop;
    // With p[1] on p[0] the upper edge has no length. viaMemory still holds the good cut-out, so
    // the null below also shows that it was cleared.
    flat.p[1] = flat.p[0];
    EXPECT_EQ(DoAdjustImageMCK(bitmap.get(), &flat, &viaMemory, 0, 0, w, h, MCKTrim{}, 0, 0, 300), 0x04000003);
    EXPECT_FALSE(viaMemory);
    script("MC", 5, 224);
    EXPECT_EQ(DoAdjustImage(mc.get(), bitmap.get(), &crop, &viaPlugIn, 3, 0, 0, w, h), 0x040000E0);
    // Creating a file does not create its folder, so the open fails. The result carries the
    // category of a failed open, and its low 16 bits are 0.
    EXPECT_EQ(DoAdjustImageMCKF(stored.get(), &crop, &viaFile, 0, 0, w, h, MCKTrim{}, 0, 0, 300,
                                folder / "no-such-folder/cut"),
              0x04040000);
}

TEST_F(CropAdapters, CheckAndDocumentTypeComeThroughTheirFakes) {
    auto mc2p = fake_filters::load("MC2P", {}, 0);  // version 2
    auto ddt = fake_filters::load("DDT");
    ASSERT_TRUE(mc2p && ddt);
    {
        std::lock_guard<std::mutex> g(ctl().lock);
        ctl().mc2pCount = 1;
        ctl().ddtFlags = 0x0C;
    }
    auto bitmap = memoryBitmap(20, 20, 3, 8, 75, 75);
    MC_SEARCH_RESULT r{};
    // Starts at 3 so that the 1 below must come from the plug-in: the result is changed in place.
    r.count = 3;
    ASSERT_EQ(MC2P_search(mc2p.get(), bitmap.get(), &r, 2), 0);
    EXPECT_EQ(r.count, 1);
    // Here version 2 already gets the long form.
    EXPECT_EQ(calls("MC2P").back().records[0].size(), 32u);
    std::uint32_t flags = 0;
    EXPECT_EQ(DetectDocumentType(ddt.get(), &r, 0, 0, &flags), 0);
    EXPECT_EQ(flags, 0x0Cu);
    EXPECT_EQ(ops("DDT"), (std::vector<int>{3, 5, 4}));
    // An exec code comes back bare as 240, an init code with the module number on top.
    script("DDT", 5, 240);
    EXPECT_EQ(DetectDocumentType(ddt.get(), &r, 3, 0, &flags), 240);
    script("DDT", 3, 5);
    EXPECT_EQ(DetectDocumentType(ddt.get(), &r, 0, 0, &flags), 0x04000005);
}

TEST_F(CropAdapters, SingleDocumentSearchWantsExactlyOneRegion) {
    auto nbs = fake_filters::load("NBS");
    ASSERT_TRUE(nbs);
    auto bitmap = memoryBitmap(64, 48, 3, 16, 1200, 1200);
    // count is what the fake reports, with -1 for the true number of regions; found is whether
    // NBS4 gives a crop, and qualifying is what NBS4_COUNT gives. The five numbers of a region are
    // x, y, width, height and kind.
    struct Row {
        std::vector<std::array<std::uint16_t, 5>> regions;
        std::int32_t count;
        bool found;
        std::int32_t qualifying;
    };
    const Row rows[] = {
        {{{4, 5, 40, 30, 4}}, -1, true, 1},
        {{{4, 5, 40, 30, 4}, {1, 1, 30, 30, 5}}, -1, false, 2},  // two give no crop, like none
        {{}, -1, false, 0},
        {{{4, 5, 40, 30, 3}, {1, 1, 29, 30, 5}, {1, 1, 130, 30, 5}}, -1, false, 0},  // kind, size, ratio
        {{{4, 5, 40, 30, 5}}, 0xFFFF, true, 1},  // a count past the buffer is clamped
    };
    for (const Row& row : rows) {
        {
            std::lock_guard<std::mutex> g(ctl().lock);
            ctl().nbsRegions = row.regions;
            ctl().nbsCount = row.count;
        }
        clearCalls();
        const cf::Array crops = NBS4(nbs.get(), bitmap.get());
        EXPECT_EQ(static_cast<bool>(crops), row.found);
        EXPECT_EQ(NBS4_COUNT(nbs.get(), bitmap.get()), row.qualifying);
        if (row.found) {
            ASSERT_EQ(crops.size(), 1u);
            const cf::Dictionary d = crops.at(0).dictionary();
            // Inclusive ends: x 4 and width 40 give 43, y 5 and height 30 give 34.
            EXPECT_EQ(num(d.get("max").dictionary().get("X")), 4 + 40 - 1);
            EXPECT_EQ(num(d.get("points").array().at(2).dictionary().get("Y")), 5 + 30 - 1);
        }
        const auto c = calls("NBS");
        ASSERT_GE(c.size(), 4u);
        EXPECT_EQ(c[0].ints, (std::vector<std::int64_t>{64, 48, 1}));
        EXPECT_EQ(c[1].ints, (std::vector<std::int64_t>{0, 1}));
        EXPECT_EQ(c[2].ints, (std::vector<std::int64_t>{513, 128}));
        EXPECT_EQ(c[3].ints, (std::vector<std::int64_t>{8, 64, 48, 600, 1, 0x100000, 0}));
    }
    // The reduced search through the zoom.
    auto zoom = fake_filters::load("ZOOM");
    {
        std::lock_guard<std::mutex> g(ctl().lock);
        ctl().nbsRegions = {{2, 3, 30, 40, 4}};
        ctl().nbsCount = -1;
    }
    // Both factors are 2, so the zoom makes 32 by 24 from 64 by 48. The corner stays in reduced
    // coordinates: 2 + 30 - 1 = 31 and 3 + 40 - 1 = 42, not multiplied back.
    const MCSearchResultPtr r = msr_NBS4(nbs.get(), zoom.get(), bitmap.get(), 2, 2);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->entry[0].p[2].x, 31);
    EXPECT_EQ(r->entry[0].p[2].y, 42);
    EXPECT_EQ(calls("ZOOM").at(0).ints, (std::vector<std::int64_t>{32, 24, 64, 48, 48}));
}

TEST_F(CropAdapters, FilmFramesAreClampedAndCheckedByFck) {
    auto caps3 = fake_filters::load("CAPS", {}, 0);
    auto caps1 = fake_filters::load("CAPS", {}, 2);
    auto fck = fake_filters::load("FCK");
    ASSERT_TRUE(caps3 && caps1 && fck);
    auto bitmap = memoryBitmap(40, 30, 3, 8, 300, 300);
    {
        std::lock_guard<std::mutex> g(ctl().lock);
        // A frame is ten numbers: kind, x, y, width, height and five values.
        ctl().capsFrames = {{1, 10, 20, 30, 40, 5, 6, 7, 8, 9}, {2, 1, 2, 3, 4, 0, 0, 0, 0, 0}};
        // A 0 from FCK means passed and gives check 1; the 5 gives check 0.
        ctl().fckResults = {0, 5};
    }
    auto table = getCaps_CAPS(caps3.get(), bitmap.get(), 4, 3, fck.get());
    ASSERT_TRUE(table);
    ASSERT_EQ(table->count, 2u);
    EXPECT_EQ(table->frame[0].kind, 1);
    EXPECT_EQ(table->frame[0].height, 40.0);
    EXPECT_EQ(table->frame[0].values[4], 9);
    EXPECT_EQ(table->frame[0].check, 1);
    EXPECT_EQ(table->frame[1].check, 0);
    const cf::Array crops = createCapsDicitionary(table.get());
    ASSERT_EQ(crops.size(), 2u);
    // 10 + 30 - 1, read as a real number since the table stores frames as doubles.
    EXPECT_EQ(crops.at(0).dictionary().get("max").dictionary().get("X").realValue(), 39.0);
    EXPECT_TRUE(createCapsDicitionaryZero().empty());

    // Without FCK every check is 0; a count of 200 is clamped to 60 in both buffer forms.
    {
        std::lock_guard<std::mutex> g(ctl().lock);
        ctl().capsCount = 200;
    }
    for (auto* caps : {caps3.get(), caps1.get()}) {
        const std::int32_t version = caps == caps1.get() ? 1 : 3;
        table = getCaps_CAPS(caps, bitmap.get(), 0, version, nullptr);
        ASSERT_TRUE(table);
        EXPECT_EQ(table->count, 60u);
        for (std::uint32_t i = 0; i < table->count; ++i) EXPECT_EQ(table->frame[i].check, 0);
        // A correct second frame in both versions shows that the entries of either buffer form are
        // read at the right spacing.
        EXPECT_EQ(table->frame[1].kind, 2);
    }
    // The two calls are those of the first table; a null fck adds none.
    EXPECT_TRUE(calls("FCK").size() == 2u);
    script("CAPS", 4, 1);
    EXPECT_FALSE(getCaps_CAPS(caps3.get(), bitmap.get(), 0, 3, fck.get()));

    // The start loads the file for version 3 only.
    const std::string path = folder / "caps.param";
    std::ofstream(path, std::ios::binary) << "CAPSDATA";
    auto started = fake_filters::load("CAPS", path, 0);
    clearCalls();
    EXPECT_EQ(startCAPS(started.get(), 3), 0);
    EXPECT_EQ(str(calls("CAPS")[0].records[0]), "CAPS");
    script("CAPS", 3, 77);
    // The start returns the plug-in's 77 bare, without the module number that startMC adds.
    EXPECT_EQ(startCAPS(started.get(), 2), 77);
}

}  // namespace
