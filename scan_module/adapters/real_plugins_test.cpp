// The adapters on the built plug-in bundles, loaded as the scan module loads them: the 3D colour
// table stage, the scaler and the rotation stage, each against the plug-in's own code run here.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "devices/lld/filters/ktf_writer.h"
#include "filters/crop_geometry/fsh_table/fsh_table.h"
#include "filters/crop_geometry/ktf/ktf_filter.h"
#include "filters/crop_geometry/rotate/rotate_filter.h"
#include "filters/crop_geometry/zoom/zoom_scaler.h"
#include "platform/plugin/plugin_loader.h"
#include "platform/testing/temp_folder.h"
#include "scan_module/adapters/geometry_adapters.h"
#include "scan_module/adapters/testing/adapter_test_support.h"
#include "scan_module/adapters/tone_adapters.h"
#include "scan_module/session/scan_interface.h"
#include "scan_module/session/sm_commands.h"
#include "scan_module/session/sm_keys.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Lines = std::vector<Bytes>;

// A parameter-list entry of a built bundle, loaded.
PlugInInfoPtr load(const std::string& bundle, std::string_view factory, std::string_view type, std::string_view iid,
                   const std::string& parameter = "") {
    // Zeroed memory, so a field that is not filled in below, such as Parameter when none is given,
    // reads as zero.
    PlugInInfoPtr info(static_cast<PlugInInfo*>(std::calloc(1, sizeof(PlugInInfo))));
    info->Plugin = getStringInfo((std::string(QL_BUNDLE_DIR) + "/") + bundle);
    info->Factory = getStringInfo(std::string(factory));
    info->Type = getStringInfo(std::string(type));
    info->Interface = getStringInfo(std::string(iid));
    if (!parameter.empty()) info->Parameter = getStringInfo(parameter);
    // EXPECT and not ASSERT, since ASSERT needs a function that returns void. A bundle that fails
    // to load is still returned, so the tests check entry->interface before they use it.
    EXPECT_EQ(load_plugin_2(info.get()), 0) << bundle;
    return info;
}

Lines patternLines(int n, std::size_t bytes, int seed) {
    Lines lines(static_cast<std::size_t>(n), Bytes(bytes));
    for (int y = 0; y < n; ++y)
        for (std::size_t i = 0; i < bytes; ++i) lines[y][i] = static_cast<std::uint8_t>(seed + y * 37 + i * 13 + i * i);
    return lines;
}

// Every line set, the stage drained after each, then asked until `want` lines are out.
std::int32_t pump(void* work, std::int32_t (*set)(void*, std::uint8_t*), std::int32_t (*get)(void*, std::uint8_t*),
                  const Lines& in, std::size_t want, std::size_t outBytes, Lines* out) {
    // One buffer serves every get; push_back stores a copy, so the next line does not overwrite
    // those already collected.
    Bytes buffer(outBytes);
    for (const Bytes& line : in) {
        // The set function takes a writable pointer, so it gets a copy. The input stays as it was
        // for the reference run that follows in the tests.
        Bytes copy = line;
        const std::int32_t s = set(work, copy.data());
        // 0 and 1 both count as success for a fed line; any other value is an error code and ends
        // the run with it.
        if (s != 0 && s != 1) return s;
        // Starts at 0 because get is not called at all once `want` lines are out, and the check
        // after the loop must then pass.
        std::int32_t r = 0;
        while (out->size() < want && (r = get(work, buffer.data())) == 1) out->push_back(buffer);
        // A 0 from get means that no line is ready yet, so the next input line is fed.
        if (r != 0 && r != 1) return r;
    }
    // With all input in, each further line has to come at once. A stage that runs dry gives 0 here
    // and pump returns that 0 with too few lines in `out`, so a caller must compare the lines as
    // well as the result.
    while (out->size() < want) {
        const std::int32_t r = get(work, buffer.data());
        if (r != 1) return r;
        out->push_back(buffer);
    }
    return 0;
}

// Runs one line at each depth through the stage and through FSHExec, and expects equal bytes. The
// file holds two tables and the stage is opened for id 0x8001, so it has to pick the first, which
// is the one the expected lattice is made from.
TEST(RealPlugIns, ColourTableStageEqualsTheConversion) {
    ql_testing::TempFolder t("ql-ktf");
    std::string error;
    const auto tables = parseKTFSource("0x8001 1.10 0.92 1.04 1.08\n0x8011 0.95 1.0 1.0 1.0\n", &error);
    ASSERT_TRUE(tables) << error;
    const Bytes file = writeKTFTables(*tables);
    // The stream is a temporary: it is flushed and closed at the end of this statement, before the
    // plug-in is given the file.
    std::ofstream(t / "KTFSHLIB.ktf", std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    PlugInInfoPtr entry =
        load("ktf_filter.plugin", kKTFFactoryID, kKTFPlugInTypeID, kKTFInterfaceID, t / "KTFSHLIB.ktf");
    ASSERT_TRUE(entry->interface);
    // Called once on the loaded entry, ahead of the two ktfshlib_initialize calls that use it.
    ASSERT_EQ(startKTFSHLIB(entry.get()), 0);
    // Taken from the parsed tables and not from the file, so the comparison also covers writing
    // the file and reading it back.
    const std::vector<std::uint16_t> lattice = ktfTableLattice((*tables)[0]);
    constexpr std::int32_t kWidth = 301;
    for (const std::int32_t depth : {8, 16}) {
        SCOPED_TRACE(depth);
        void* work = nullptr;
        ASSERT_EQ(ktfshlib_initialize(&work, entry.get(), 0, 0x8001, kWidth, 1, depth, 3, 3), 0);
        // 301 pixels of three samples make 903 bytes at depth 8 and 1806 at depth 16.
        const Bytes line = patternLines(1, std::size_t(kWidth) * 3 * depth / 8, depth)[0];
        Bytes converted = line;
        // The stage converts in place and answers 1, the line being ready in the same call. The
        // untouched `line` stays as input for the reference.
        EXPECT_EQ(ktfshlib_set_and_get_line(work, converted.data()), 1);
        ktfshlib_terminate(&work);

        // The conversion run here: 16-bit lines through the file's lattice, 8-bit lines through it
        // in bytes.
        const FSHParam p{static_cast<std::uint16_t>(depth == 16 ? 0xF101 : 0xF100),
                         static_cast<std::uint16_t>(depth),
                         3,
                         17,
                         17,
                         17,
                         nullptr,
                         nullptr,
                         nullptr};
        void* h = nullptr;
        ASSERT_EQ(FSHAlloc(&h, &p), 0);
        Bytes expected(line.size());
        if (depth == 16) {
            ASSERT_EQ(FSHExec(&h, line.data(), expected.data(), lattice.data(), kWidth, 3, 3), 0);
        } else {
            Bytes bytes(lattice.size());
            // Rounds a 16-bit entry to the nearest byte, 257 being 65535 / 255: 65535 gives 65663
            // / 257 = 255, 129 gives 1 and 128 gives 0.
            for (std::size_t i = 0; i < lattice.size(); ++i)
                bytes[i] = static_cast<std::uint8_t>((lattice[i] + 128) / 257);
            ASSERT_EQ(FSHExec(&h, line.data(), expected.data(), bytes.data(), kWidth, 3, 3), 0);
        }
        FSHFree(&h);
        EXPECT_EQ(converted, expected);
        // Without this check the test would also pass if neither side changed the line.
        EXPECT_NE(converted, line) << "a mild correction, not an identity";
    }
}

// Feeds the same lines to the adapter and straight to the scaler's own functions and expects the
// same output, over both depths and both sample counts.
TEST(RealPlugIns, ScalerStageEqualsThePlugIn) {
    PlugInInfoPtr entry = load("zoom_filter.plugin", kZoomFactoryID, kZoomPlugInTypeID, kZoomInterfaceID);
    ASSERT_TRUE(entry->interface);
    struct Case {
        std::int32_t sw, sh, dw, dh, samples, depth;
    };
    // The cases reduce both ways, enlarge both ways, narrow while growing taller, and change the
    // height alone.
    for (const Case c : {Case{30, 20, 20, 13, 3, 8}, Case{9, 7, 31, 18, 3, 16}, Case{25, 9, 7, 30, 1, 8},
                         Case{12, 12, 12, 5, 1, 16}}) {
        SCOPED_TRACE(testing::Message() << c.sw << "x" << c.sh << " -> " << c.dw << "x" << c.dh);
        // Lines are packed: 30 pixels of 3 samples at 8 bits are 90 bytes, 9 pixels of 3 samples
        // at 16 bits are 54.
        const std::size_t inBytes = std::size_t(c.sw) * c.samples * c.depth / 8;
        const std::size_t outBytes = std::size_t(c.dw) * c.samples * c.depth / 8;
        const Lines in = patternLines(c.sh, inBytes, c.sw);
        void* work = nullptr;
        // The target size comes before the source size, here as in kImg_ZoomOpen; swapped
        // arguments would still compile.
        ASSERT_EQ(resize_initialze(&work, entry.get(), c.dw, c.dh, c.sw, c.sh, c.samples, c.depth), 0);
        Lines got;
        EXPECT_EQ(pump(work, resize_set_line, resize_get_line, in, std::size_t(c.dh), outBytes, &got), 0);
        resize_teminate(&work);

        void* h = nullptr;
        // The scaler takes bits per pixel and not samples and depth: 24, 48, 8 and 16 for the four
        // cases.
        ASSERT_EQ(kImg_ZoomOpen(&h, c.dw, c.dh, c.sw, c.sh, c.samples * c.depth), 0);
        Lines want;
        Bytes buffer(outBytes);
        // One sent line can make several output lines ready or none, as when 7 lines become 18 or
        // 12 become 5. Send and Read both update `ready`, so each line is drained before the next
        // is sent.
        for (const Bytes& line : in) {
            std::int32_t ready = 0;
            kImg_ZoomSend(h, line.data(), &ready);
            while (ready > 0) {
                kImg_ZoomRead(h, buffer.data(), &ready);
                want.push_back(buffer);
            }
        }
        kImg_ZoomClose(&h);
        // `got` stops at c.dh lines while `want` takes whatever the scaler gives, so equality also
        // shows that the scaler gives exactly the target height.
        EXPECT_EQ(got, want);
    }
}

// The preview's "ResizeBitmap" command on the real scaler: the picture it writes is the one the
// scaler gives line by line, whether it reduces, enlarges or does both.
TEST(RealPlugIns, ResizeBitmapEqualsThePlugIn) {
    ScanInterface_5 m;
    m.spam = std::make_unique<SPAM>();
    m.spam->ZOOM = load("zoom_filter.plugin", kZoomFactoryID, kZoomPlugInTypeID, kZoomInterfaceID);
    ASSERT_TRUE(m.spam->ZOOM->interface);
    struct Case {
        std::int32_t sw, sh, dw, dh;
    };
    // Besides plain reducing and enlarging, one case narrows while growing taller, one makes three
    // lines from a single source line, and one keeps the size.
    for (const Case c :
         {Case{40, 30, 20, 15}, Case{13, 9, 40, 27}, Case{31, 17, 12, 50}, Case{64, 1, 64, 3}, Case{7, 11, 7, 11}}) {
        SCOPED_TRACE(testing::Message() << c.sw << "x" << c.sh << " -> " << c.dw << "x" << c.dh);
        // Three bytes a pixel with no padding at the row ends, in the source as in the
        // destination.
        const std::size_t inBytes = std::size_t(c.sw) * 3, outBytes = std::size_t(c.dw) * 3;
        const Lines in = patternLines(c.sh, inBytes, c.sw + c.dh);
        // The destination is filled with 0xEE first, so that a row the command leaves unwritten
        // shows up in the comparison.
        Bytes src, dst(outBytes * c.dh, 0xEE);
        for (const Bytes& line : in) src.insert(src.end(), line.begin(), line.end());
        cf::Dictionary d;
        d.set(sm::kSrcWidth, c.sw);
        d.set(sm::kSrcHeight, c.sh);
        d.set(sm::kDstWidth, c.dw);
        d.set(sm::kDstHeight, c.dh);
        // The pointers are taken only after `src` is complete, since an insert may move its
        // storage. Both vectors live until the comparison below.
        d.set(sm::kSrcBitmap, cf::Value::pointer(src.data(), src.size()));
        d.set(sm::kDstBitmap, cf::Value::pointer(dst.data(), dst.size()));
        m.ResizeBitmap(ns::Notification{sm::kResizeBitmap, nullptr, d});

        void* h = nullptr;
        // 24 bits per pixel: the command is given no sample count or depth, and the bitmaps here
        // are 8-bit colour.
        ASSERT_EQ(kImg_ZoomOpen(&h, c.dw, c.dh, c.sw, c.sh, 24), 0);
        Bytes want, buffer(outBytes);
        for (const Bytes& line : in) {
            std::int32_t ready = 0;
            kImg_ZoomSend(h, line.data(), &ready);
            while (ready > 0) {
                kImg_ZoomRead(h, buffer.data(), &ready);
                want.insert(want.end(), buffer.begin(), buffer.end());
            }
        }
        kImg_ZoomClose(&h);
        // Checked before the contents, so that a wrong line count is told apart from wrong pixels.
        ASSERT_EQ(want.size(), dst.size()) << "the scaler gives the whole destination";
        EXPECT_EQ(dst, want);
    }
    m.spam.reset();
}

// Covers both interface versions, memory and file storage, the three turns and the mirror: 24
// runs, each against referenceRotate.
TEST(RealPlugIns, RotationStageOnBothTablesEqualsTheReference) {
    // The sides differ, so a quarter turn that kept the line length would fail: 23 lines of 111
    // bytes have to become 37 lines of 69.
    constexpr std::int32_t w = 37, h = 23, f = 3;
    const Lines in = patternLines(h, w * f, 5);
    for (const int version : {1, 2}) {
        PlugInInfoPtr entry = load("rotate_filter.plugin", kRotateFactoryID, kRotatePlugInTypeID,
                                   version == 1 ? kRotateInterfaceIDVersion1 : kRotateInterfaceIDVersion2);
        ASSERT_TRUE(entry->interface);
        for (int inFile = 0; inFile <= 1; ++inFile)
            for (std::int32_t rotation = 1; rotation <= 3; ++rotation)
                for (std::int32_t mirror = 0; mirror <= 1; ++mirror) {
                    SCOPED_TRACE(testing::Message() << "version " << version << " file " << inFile << " rotation "
                                                    << rotation << " mirror " << mirror);
                    // A new folder for each run, so the strip count at the end concerns this run
                    // alone.
                    ql_testing::TempFolder folder("ql-rotate");
                    QLGIP_struct gip = adapter_testing::descriptor(w, h, 3, 8);
                    QLGIPRotateOption option{};
                    option.rotation = rotation;
                    option.mirror = mirror;
                    // `option` holds only the c_str pointers, so these strings have to outlive the
                    // stage's start.
                    std::string paths[4];
                    for (int i = 0; i < 4; ++i) {
                        paths[i] = folder / ("rotate" + std::to_string(i + 1));
                        option.path[i] = paths[i].c_str();
                    }
                    // The folder is passed as a prefix that already ends in a slash.
                    const std::string prefix = folder.path() + "/";
                    option.temporaryFolder = &prefix;
                    option.version = version;
                    gip.optionType = kQLGIPRotate;
                    gip.options = &option;
                    // No memory to spare: the image goes through files (strips or bands).
                    SMSetRotateMemoryLimit(inFile ? 0 : -1);
                    void* work = nullptr;
                    ASSERT_EQ(rotate_initialze(&work, entry.get(), &gip), 0);
                    // With the mirror on, the stage turns the mirrored line the other way, so
                    // rotation 1 is compared with three turns and rotation 3 with one. A half turn
                    // is the same either way.
                    const std::int32_t turns = mirror && rotation != 2 ? 4 - rotation : rotation;
                    const Lines want = adapter_testing::referenceRotate(in, w, f, turns, mirror);
                    Lines out;
                    EXPECT_EQ(pump(work, rotate_set_line, rotate_get_line, in, want.size(), want[0].size(), &out), 0);
                    EXPECT_EQ(out, want);
                    rotate_terminate(&work);
                    // The limit is shared by the whole process, so it goes back to -1, no limit,
                    // before the next run.
                    SMSetRotateMemoryLimit(-1);
                    // Counts names that begin with "rotate_". The stage's own files are called
                    // rotate1 to rotate4, without the underscore, and are not counted.
                    std::size_t strips = 0;
                    for (const auto& e : std::filesystem::directory_iterator(folder.path()))
                        strips += e.path().filename().string().rfind("rotate_", 0) == 0;
                    EXPECT_EQ(strips, 0u) << "no strip file is left";
                }
    }
}

// The models' parameter lists name the three bundles by their headers' identifiers, and each data
// source carries a colour table for every id the chain can ask (platen, feeder and both films;
// either colour setting; with and without automatic tone; colour and gray).
TEST(RealPlugIns, ModelListsNameTheBundlesAndCarryTheirTables) {
    struct Entry {
        const char* key;
        std::string_view bundle, factory, type, iid;
    };
    // Three steps up from a model's Contents/Resources lead to QL_BUNDLE_DIR, the folder load()
    // takes the bundles from.
    const Entry entries[] = {
        {"KTFSHLIB", "../../../ktf_filter.plugin", kKTFFactoryID, kKTFPlugInTypeID, kKTFInterfaceID},
        {"ZOOM", "../../../zoom_filter.plugin", kZoomFactoryID, kZoomPlugInTypeID, kZoomInterfaceID},
        {"ROTATE", "../../../rotate_filter.plugin", kRotateFactoryID, kRotatePlugInTypeID, kRotateInterfaceIDVersion2},
    };
    for (const char* model : {"sim-ccd2", "sim-cis", "sim-ccd4"}) {
        SCOPED_TRACE(model);
        const std::string resources =
            std::string(QL_BUNDLE_DIR) + "/twain_source-" + model + ".plugin/Contents/Resources";
        const auto list = LoadSMParam((resources + "/SMPARAM.plist").c_str());
        ASSERT_TRUE(list);
        const cf::Dictionary root = list->dictionary();
        for (const Entry& e : entries) {
            const cf::Dictionary d = root.get(e.key).dictionary();
            ASSERT_TRUE(d) << e.key;
            EXPECT_EQ(d.get("Plugin").stringValue(), e.bundle);
            EXPECT_EQ(d.get("Factory").stringValue(), e.factory);
            EXPECT_EQ(d.get("Type").stringValue(), e.type);
            EXPECT_EQ(d.get("Interface").stringValue(), e.iid);
        }
        // Only sim-ccd4 converts through its tables, so that sim-ccd2's pages stay as they were.
        EXPECT_EQ(root.get("D2007").dictionary().get("USEKTFSHLIB").intValue(-1),
                  std::string(model) == "sim-ccd4" ? 1 : 0);
        // The list gives the table file's name relative to the model's Resources folder.
        const std::string table = resources + "/" + root.get("KTFSHLIB").dictionary().get("Parameter").stringValue();
        std::ifstream in(table, std::ios::binary);
        // The extra parentheses keep this from being read as a function declaration.
        const Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The count sits in bytes 20 to 23 and the entries start at byte 24, so a shorter file
        // could not be read below.
        ASSERT_GE(bytes.size(), 24u) << table;
        std::int32_t count = 0;
        std::memcpy(&count, &bytes[20], 4);
        std::set<std::uint16_t> ids;
        // Entries are 24 bytes long, each with its id in the first two. The size test ends the
        // loop at the last entry that is whole, whatever the count says: 32 entries need 24 + 32 ×
        // 24 = 792 bytes.
        for (std::int32_t i = 0; i < count && 24 + 24 * std::size_t(i + 1) <= bytes.size(); ++i) {
            std::uint16_t id;
            std::memcpy(&id, &bytes[24 + 24 * std::size_t(i)], 2);
            ids.insert(id);
        }
        // The four parts use separate bits, so the sums are 32 different ids, from 0x2001 to
        // 0x9311. For example 0x8000 + 0x200 + 0x101 + 0x10 = 0x8311.
        for (std::uint16_t source : {0x8000, 0x9000, 0x2000, 0x4000})
            for (std::uint16_t setting : {0, 0x200})
                for (std::uint16_t tone : {0x001, 0x101})
                    for (std::uint16_t gray : {0, 0x10})
                        EXPECT_TRUE(ids.count(static_cast<std::uint16_t>(source + setting + tone + gray)))
                            << std::hex << source + setting + tone + gray;
    }
}

}  // namespace
