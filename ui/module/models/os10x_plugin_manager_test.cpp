// The OS-version plug-in manager against the delivered plug-in and a scripted double, the path
// rule for the bundles it loads, and the hue-and-saturation and resize clients.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "filters/crop_geometry/zoom/zoom_filter.h"
#include "filters/tone_colour/hsl/hsl_filter.h"
#include "platform/cf/plist.h"
#include "platform/sys/testing/sys_testing.h"
#include "platform/testing/temp_folder.h"
#include "ui/module/models/os10x_plugin_manager.h"
#include "ui/module/models/plugin_clients.h"

namespace {

namespace fs = std::filesystem;
using Manager = ZEZ1800_Os10xPluginManager;

// One case's environment, put back afterwards.
class Env {
public:
    // The old value is copied into a string before the change, because the pointer from getenv
    // need not survive setenv. A null value removes the variable.
    void set(const char* name, const char* value) {
        const char* old = std::getenv(name);
        saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    // LC_ALL and LC_MEASUREMENT take precedence over LANG, so they are removed for lang to decide.
    void locale(const char* lang) {
        set("LC_ALL", nullptr);
        set("LC_MEASUREMENT", nullptr);
        set("LANG", lang);
    }
    ~Env() {
        // Goes backwards because a name may be saved more than once. After QL_OSVER_DOUBLE is set
        // twice, the second record holds the first test value and the first record the state
        // before the test, which has to be restored last.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it)
            it->second ? setenv(it->first.c_str(), it->second->c_str(), 1) : unsetenv(it->first.c_str());
        sys::testing::resetAll();
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// A "PluginInfo.plist" with one entry under `key`.
std::string writeList(const ql_testing::TempFolder& dir, const std::string& key, const std::string& plugin,
                      const char* interface) {
    cf::Dictionary entry;
    entry.set("Plugin", plugin);
    entry.set("Factory", "EB2C7CFC-F2F7-428D-9661-3E38495D74F7");
    entry.set("Interface", interface);
    entry.set("Type", Manager::kTypeID);
    cf::Dictionary root;
    root.set(key, entry);
    // The file name is fixed, so a second call with the same folder replaces the earlier list.
    const std::string path = dir / "PluginInfo.plist";
    EXPECT_TRUE(cf::writePlistFile(path, cf::Value(root)));
    return path;
}

// When loaded is false, scale and units are the start values the manager's constructor chose.
struct Result {
    bool loaded;
    double scale;
    UserLocaleUnits units;
};

// Builds a new manager for every question. Its constructor reads the metric setting and the system
// version, so a test has to set these before calling.
Result ask(const std::optional<std::string>& list, const std::string& folder,
           const std::optional<std::string>& callerInterface = std::nullopt) {
    Manager m;
    // A missing list becomes a path that does not exist. Leaving the path unset would make the
    // manager read the framework bundle's own list instead.
    m.setPluginInfoPath(list.value_or("/nonexistent/PluginInfo.plist"));
    m.setPlugInFolder(folder);
    const bool loaded = m.loadValueWithInterfaceID(callerInterface);
    return {loaded, m.getUserSpaceScaleFactor(), m.getUserLocaleUnits()};
}

// Tells the plug-in's answers from the start values. With metric off the manager starts at paper
// 17 and film 5, so 10 and 3 in the JP case must come from the plug-in; the unit follows the
// metric setting in every case. No system version is set, so the osver105 entries count on a
// default of at least 0x1050.
TEST(uim_osver, LocaleTable) {
    ql_testing::TempFolder dir("uim-osver");
    const std::string delivered = QL_BUNDLE_DIR;
    struct Case {
        const char* name;
        bool metric;
        const char* lang;
        const char* interface;  // of the list; null: no list
        double scale;
        UserLocaleUnits units;
        bool loaded;
    } cases[] = {
        {"metric, nothing loadable", true, "de_DE.UTF-8", nullptr, 1.0, {1, 10, 3}, false},
        {"version 1, US", false, "en_US.UTF-8", Manager::kInterfaceVersion1, 1.0, {0, 17, 5}, true},
        {"version 2, JP", false, "ja_JP.UTF-8", Manager::kInterfaceVersion2, 1.0, {0, 10, 3}, true},
        {"version 2, CA, metric", true, "en_CA.UTF-8", Manager::kInterfaceVersion2, 1.0, {1, 17, 5}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Lives for one pass, so each case starts from the restored environment.
        Env env;
        env.locale(c.lang);
        sys::testing::setMetric(c.metric);
        const auto list =
            c.interface ? std::optional(writeList(dir, "osver105", "osver105.plugin", c.interface)) : std::nullopt;
        const Result r = ask(list, delivered);
        EXPECT_EQ(r.loaded, c.loaded);
        EXPECT_EQ(r.scale, c.scale);
        EXPECT_EQ(r.units, c.units);
    }
}

TEST(uim_osver, TheListWinsOverTheCallersInterface) {
    ql_testing::TempFolder dir("uim-osver");
    Env env;
    env.locale("ja_JP.UTF-8");
    sys::testing::setMetric(false);
    // The list names version 1: the film code keeps its start value although version 2 says JP.
    const auto list = writeList(dir, "osver105", "osver105.plugin", Manager::kInterfaceVersion1);
    const Result r = ask(list, QL_BUNDLE_DIR, std::string(Manager::kInterfaceVersion2));
    EXPECT_TRUE(r.loaded);
    // Paper 10 is the plug-in's answer over the start value 17, while film 5 is the untouched
    // start value, since version 1 is not asked for film.
    EXPECT_EQ(r.units, (UserLocaleUnits{0, 10, 5}));
    // Without a list the caller's identifier counts, but the built-in entry names a folder outside
    // the installation: refused, nothing loaded.
    const Result fallback = ask(std::nullopt, QL_BUNDLE_DIR, std::string(Manager::kInterfaceVersion2));
    EXPECT_FALSE(fallback.loaded);
    // These are the constructor's units for metric off, unchanged by the refused load.
    EXPECT_EQ(fallback.units, (UserLocaleUnits{0, 17, 5}));
}

// Three versions lie inside their generation, and 0x1050 sits on a limit: it is not below 0x1050,
// so it belongs to osver105. Only the dictionary is built here; nothing is loaded.
TEST(uim_osver, BuiltInEntriesFollowTheSystemVersion) {
    Env env;
    struct Case {
        SInt32 version;
        const char* plugin;
        const char* factory;
    } cases[] = {
        {0x1028, "osver102.plugin", "4145926D-D9A6-4E4E-8C82-8F731D6748FD"},
        {0x1039, "osver103.plugin", "0529FB1A-F256-439C-AE41-B1D471B42F15"},
        {0x104B, "osver104.plugin", "D49E379A-8238-476C-A340-81B12EC2625D"},
        {0x1050, "osver105.plugin", "EB2C7CFC-F2F7-428D-9661-3E38495D74F7"},
    };
    for (const Case& c : cases) {
        sys::testing::setSystemVersion(c.version);
        Manager m;
        m.setPluginInfoPath("/nonexistent");
        const cf::Dictionary d = m.makeDictionary(std::nullopt);
        EXPECT_EQ(d.get("Plugin").stringValue(),
                  std::string("/Library/Application Support/Pelva/Quillora/Plugins/") + c.plugin);
        EXPECT_EQ(d.get("Factory").stringValue(), c.factory);
        EXPECT_EQ(d.get("Interface").stringValue(), Manager::kInterfaceVersion1);
        EXPECT_EQ(d.get("Type").stringValue(), Manager::kTypeID);
        EXPECT_EQ(d.get("Parameter").stringValue("x"), "");
    }
}

// Version 0x1068 looks for the key osver105, but the list holds osver104 alone. The listed plug-in
// is a bare name, so the full folder path in the result shows that the built-in entry was used.
TEST(uim_osver, ListWithoutTheRunningGenerationIsNoList) {
    ql_testing::TempFolder dir("uim-osver");
    Env env;
    sys::testing::setSystemVersion(0x1068);
    const auto list = writeList(dir, "osver104", "osver105.plugin", Manager::kInterfaceVersion2);
    Manager m;
    m.setPluginInfoPath(list);
    EXPECT_EQ(m.makeDictionary(std::nullopt).get("Plugin").stringValue(),
              "/Library/Application Support/Pelva/Quillora/Plugins/osver105.plugin");
}

// The double's variable reads as paper, scale, film. In "-1,2.0,0" the paper falls back on metric
// off and gives 17, and film 0 gives 3 over the start value 5.
TEST(uim_osver, ScriptedDoubleAnswers) {
    ql_testing::TempFolder dir("uim-osver");
    Env env;
    sys::testing::setMetric(false);
    env.set("QL_OSVER_DOUBLE", "-1,2.0,0");
    // -1: the paper falls back on the metric setting (off: North American).
    const auto v2 = writeList(dir, "osver105", "osver105.plugin", Manager::kInterfaceVersion2);
    Result r = ask(v2, UIM_OSVER_DOUBLE_DIR);
    EXPECT_TRUE(r.loaded);
    EXPECT_EQ(r.scale, 2.0);
    EXPECT_EQ(r.units, (UserLocaleUnits{0, 17, 3}));
    // Now the film is the one without an answer: -1 with metric on gives 3, and paper 0 gives 10.
    env.set("QL_OSVER_DOUBLE", "0,1.5,-1");
    sys::testing::setMetric(true);
    r = ask(v2, UIM_OSVER_DOUBLE_DIR);
    EXPECT_EQ(r.scale, 1.5);
    EXPECT_EQ(r.units, (UserLocaleUnits{1, 10, 3}));
}

TEST(uim_osver, RefusedPathsCountAsNotLoaded) {
    ql_testing::TempFolder dir("uim-osver");
    Env env;
    sys::testing::setMetric(true);
    // Scale 3.0, paper 17 and film 5 all differ from the start values 1.0, 10 and 3 under metric
    // on, so a load cannot be mistaken for a refusal.
    env.set("QL_OSVER_DOUBLE", "1,3.0,1");
    // A copy of the double that anyone may write to.
    const fs::path open = fs::path(dir.path()) / "plugins";
    fs::create_directories(open);
    // The mode is changed on a copy, leaving the shared double as it was. It is changed on
    // Contents and not on the bundle's top folder, so the walk through the bundle has to find it.
    fs::copy(fs::path(UIM_OSVER_DOUBLE_DIR) / "osver105.plugin", open / "osver105.plugin", fs::copy_options::recursive);
    ::chmod((open / "osver105.plugin/Contents").c_str(), 0777);
    const std::string inside = std::string(UIM_OSVER_DOUBLE_DIR) + "/osver105.plugin";
    // Each refused row ends at a different check of acceptPlugInPath. "." resolves to the folder
    // itself, leaving no component after the comparison, and the absolute path is the same in both
    // rows, with only the folder changed.
    struct Case {
        const char* name;
        std::string plugin;
        std::string folder;
        bool loaded;
    } cases[] = {
        {"relative, inside", "osver105.plugin", UIM_OSVER_DOUBLE_DIR, true},
        {"absolute, inside", inside, UIM_OSVER_DOUBLE_DIR, true},
        {"through ..", "../plugins/osver105.plugin", UIM_OSVER_DOUBLE_DIR, false},
        {"absolute, outside", inside, QL_BUNDLE_DIR, false},
        {"the folder itself", ".", UIM_OSVER_DOUBLE_DIR, false},
        {"world-writable", "osver105.plugin", open.string(), false},
        {"no folder", "osver105.plugin", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Result r = ask(writeList(dir, "osver105", c.plugin, Manager::kInterfaceVersion2), c.folder);
        EXPECT_EQ(r.loaded, c.loaded);
        EXPECT_EQ(r.scale, c.loaded ? 3.0 : 1.0);
        EXPECT_EQ(r.units, c.loaded ? (UserLocaleUnits{1, 17, 5}) : (UserLocaleUnits{1, 10, 3}));
    }
}

// The plug-in folder for each place the framework bundle lies: the build tree's bundle folder, a
// data source's own copy, and an installed tree's shared copy in lib/ with the bundles beside it.
TEST(uim_osver, PlugInFolderFollowsTheFrameworksPlace) {
    ql_testing::TempFolder dir("uim-osver-place");
    // plugInFolderOf returns canonical paths, so the expected ones must start from a canonical
    // root; a temporary folder reached through a link would otherwise fail the string comparison.
    const fs::path root = fs::weakly_canonical(fs::path(dir.path()));
    const fs::path dataSource = root / "inst/bundles/twain_source-x.plugin/Contents/Frameworks/QLUIM_10.framework";
    struct Case {
        const char* name;
        fs::path framework;
        fs::path folder;
    } cases[] = {
        {"build tree", root / "build/QLUIM_10.framework", root / "build"},
        {"a data source's copy", dataSource, root / "inst/bundles"},
        {"installed, shared copy", root / "inst/lib/QLUIM_10.framework", root / "inst/bundles"},
        {"a lib folder without bundles beside it", root / "other/lib/QLUIM_10.framework", root / "other/lib"},
    };
    // All folders must exist before the first check: the installed case finds inst/bundles only
    // because the data source's path creates it, and the last case has no bundles folder beside
    // lib.
    for (const Case& c : cases) fs::create_directories(c.framework);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(uim::plugInFolderOf(c.framework.string()), c.folder.string());
    }
    EXPECT_EQ(uim::plugInFolderOf(""), "");
    // The installed layout's list entry, a bare bundle name, is found there.
    Env env;
    sys::testing::setMetric(true);
    env.set("QL_OSVER_DOUBLE", "1,3.0,1");
    // The double is used for its scale of 3.0, which differs from the manager's start value of
    // 1.0.
    fs::copy(fs::path(UIM_OSVER_DOUBLE_DIR) / "osver105.plugin", root / "inst/bundles/osver105.plugin",
             fs::copy_options::recursive);
    // The bare bundle name is joined to the folder derived from the framework in lib, so list,
    // folder rule and loading are tested together.
    const Result r = ask(writeList(dir, "osver105", "osver105.plugin", Manager::kInterfaceVersion2),
                         uim::plugInFolderOf((root / "inst/lib/QLUIM_10.framework").string()));
    EXPECT_TRUE(r.loaded);
    EXPECT_EQ(r.scale, 3.0);
}

// The delivered plug-in through the client functions, with the answers of its own tests.
TEST(uim_osver, DeliveredPlugInThroughTheClients) {
    Env env;
    cf::Dictionary entry;
    // The path is absolute because the entry goes straight to getPluginInfo, without the manager's
    // step that resolves relative names.
    entry.set("Plugin", std::string(QL_BUNDLE_DIR) + "/osver105.plugin");
    entry.set("Factory", "EB2C7CFC-F2F7-428D-9661-3E38495D74F7");
    entry.set("Interface", Manager::kInterfaceVersion2);
    entry.set("Type", Manager::kTypeID);
    entry.set("Parameter", "");
    PlugInInfo* info = nullptr;
    ASSERT_EQ(getPluginInfo(cf::Value(entry), &info, {}, PlugInEntryReader::UserInterface), 0);
    // The first two rows set the metric flag against the region, and the region wins: CA gives 1
    // with metric on, JP gives 0 with metric off. "de" names no region and null removes LANG, so
    // there the flag decides: off gives 1, on gives 0.
    struct Case {
        const char* lang;
        std::optional<bool> metric;
        std::int32_t paper, film;
    } cases[] = {{"en_CA.UTF-8", true, 1, 1}, {"ja_JP.UTF-8", false, 0, 0}, {"de", false, 1, 1}, {nullptr, true, 0, 0}};
    // The plug-in stays loaded through all cases, so its answers must follow the locale and metric
    // setting at the time of each call.
    for (const Case& c : cases) {
        env.locale(c.lang);
        sys::testing::setMetric(c.metric);
        EXPECT_EQ(UIM_pOs10x_GetDefaultPaperSize(info), c.paper);
        EXPECT_EQ(UIM_pOs10x_GetDefaultFilmSize(info), c.film);
        EXPECT_EQ(UIM_pOs10x_GetUserSpaceScaleFactor(info), 1.0);
    }
    freePluginInfo(info);
    // Without an interface: 1.0 and the metric fallback.
    sys::testing::setMetric(false);
    EXPECT_EQ(UIM_pOs10x_GetUserSpaceScaleFactor(nullptr), 1.0);
    EXPECT_EQ(UIM_pOs10x_GetDefaultPaperSize(nullptr), 1);
    EXPECT_EQ(UIM_pOs10x_GetDefaultFilmSize(nullptr), 1);
}

// A failed load is recorded but does not stop the test, so callers assert on the result before
// using it. They also release it with freePluginInfo.
PlugInInfo* loadFilter(const char* bundle, std::string_view factory, std::string_view type, std::string_view iid) {
    cf::Dictionary entry;
    entry.set("Plugin", std::string(QL_BUNDLE_DIR) + "/" + bundle);
    entry.set("Factory", factory);
    entry.set("Interface", iid);
    entry.set("Type", type);
    entry.set("Parameter", "");
    PlugInInfo* info = nullptr;
    EXPECT_EQ(getPluginInfo(cf::Value(entry), &info, {}, PlugInEntryReader::UserInterface), 0);
    return info;
}

TEST(uim_osver_clients, HueAndSaturation) {
    PlugInInfo* hsl = loadFilter("hsl_filter.plugin", kHSLFactoryID, kHSLPlugInTypeID, kHSLInterfaceID);
    ASSERT_TRUE(hsl && hsl->interface);
    // A non-null marker, so that the null seen after the call proves that Initialize cleared the
    // variable.
    UIM_HSLHandle* handle = reinterpret_cast<UIM_HSLHandle*>(1);
    // With all four adjustments 0 the call succeeds without a handle; a result of 0 therefore does
    // not promise one.
    EXPECT_EQ(UIM_pHSL_Initialize(hsl, &handle, 4, 2, 0, 0, 0, 0, 3, 8), 0);
    EXPECT_EQ(handle, nullptr) << "nothing to apply";
    UIM_pHSL_Terminate(&handle);  // a cleared variable: nothing
    EXPECT_EQ(handle, nullptr);

    ASSERT_EQ(UIM_pHSL_Initialize(hsl, &handle, 4, 2, 30, 0, 0, 20, 3, 8), 0);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(handle->param.pixelFormat, 3);
    // Four pixels of three 8-bit channels make 12 bytes, with no padding.
    EXPECT_EQ(handle->param.bytesPerLine, 12);
    std::vector<std::uint8_t> pixels(4 * 2 * 3, 128);
    EXPECT_EQ(UIM_pHSL_Set_and_Get_line(handle, pixels.data()), 0);
    EXPECT_NE(pixels[0], 128) << "cyan-red moved the red channel";
    UIM_pHSL_Terminate(&handle);
    EXPECT_EQ(handle, nullptr);
    // The format codes of bits and type.
    struct Case {
        // Types 1 and 3 with 8 or 16 bits have a code; type 2 and 12 bits give 0, and Initialize
        // still succeeds. The adjustment of 1 in the loop is there because zeros would produce no
        // handle.
        std::int32_t type, bits, format;
    } cases[] = {{1, 8, 1}, {3, 8, 3}, {1, 16, 2}, {3, 16, 4}, {2, 8, 0}, {3, 12, 0}};
    for (const Case& c : cases) {
        ASSERT_EQ(UIM_pHSL_Initialize(hsl, &handle, 1, 1, 1, 0, 0, 0, c.type, c.bits), 0);
        EXPECT_EQ(handle->param.pixelFormat, c.format);
        UIM_pHSL_Terminate(&handle);
    }
    // Comes after the last handle is terminated, as the handles were made from this plug-in.
    freePluginInfo(hsl);
}

// A resize table that counts its calls and fails the sends it is told to.
struct FakeZoom {
    // Static because the function table takes plain function pointers with no object. The counts
    // therefore last beyond one test.
    static inline int sends = 0, reads = 0, closes = 0;
    static inline std::int32_t sendResult = 0;
    // Keeps the depth in the work pointer as a non-null marker; none of the functions dereferences
    // it.
    static std::int32_t open(void** work, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t bpp) {
        *work = reinterpret_cast<void*>(static_cast<std::intptr_t>(bpp));
        return 0;
    }
    // Reports two ready lines even when it returns an error, so the test can see whether the
    // client trusts that count after a failed send.
    static std::int32_t send(void*, const void*, std::int32_t* ready) {
        ++sends;
        *ready = 2;
        return sendResult;
    }
    // Takes one line off the caller's count, so two reads use up one send.
    static std::int32_t read(void*, void*, std::int32_t* ready) {
        ++reads;
        --*ready;
        return 0;
    }
    static std::int32_t close(void** work) {
        ++closes;
        *work = nullptr;
        return 0;
    }
};

TEST(uim_osver_clients, ResizeTakesLinesOnlyAfterAnAcceptedSend) {
    ZoomFunctionTable table{};
    table.kImg_ZoomOpen = FakeZoom::open;
    table.kImg_ZoomSend = FakeZoom::send;
    table.kImg_ZoomRead = FakeZoom::read;
    table.kImg_ZoomClose = FakeZoom::close;
    // PlugInInfo holds the address of a pointer to the table, hence the extra variable. Both live
    // on the stack, so the record is not passed to freePluginInfo.
    ZoomFunctionTable* object = &table;
    PlugInInfo info{};
    info.interface = &object;

    UIM_ResizeHandle* handle = nullptr;
    ASSERT_EQ(UIM_resize_Initialize(&handle, &info, 10, 10, 20, 20, 3, 8), 0);
    // Three channels of 8 bits: 3 * 8 = 24.
    EXPECT_EQ(handle->bitsPerPixel, 24);
    std::uint8_t line[64] = {};
    EXPECT_EQ(UIM_resize_Set_line(handle, line), 0);
    EXPECT_TRUE(UIM_resize_Get_line(handle, line));
    EXPECT_TRUE(UIM_resize_Get_line(handle, line));
    // The count has gone from 2 to 0, so the client answers by itself; reads staying at 2 shows
    // that the table was not called.
    EXPECT_FALSE(UIM_resize_Get_line(handle, line)) << "no line ready";
    EXPECT_EQ(FakeZoom::reads, 2);
    FakeZoom::sendResult = 5;
    // The table's own error code comes back unchanged.
    EXPECT_EQ(UIM_resize_Set_line(handle, line), 5);
    EXPECT_FALSE(UIM_resize_Get_line(handle, line));
    EXPECT_EQ(FakeZoom::reads, 2) << "a failed send asks nothing";
    UIM_resize_Terminate(&handle);
    EXPECT_EQ(handle, nullptr);
    EXPECT_EQ(FakeZoom::closes, 1);
    UIM_resize_Terminate(&handle);
    EXPECT_EQ(FakeZoom::closes, 1) << "a cleared variable: nothing";
    // Depths of the other types.
    for (auto [type, bits, bpp] : {std::tuple{3, 16, 48}, {1, 8, 8}, {1, 16, 16}}) {
        // The depth is type times bits, as in 3 * 16 = 48. sendResult is still 5 here, which does
        // not matter because no line is sent.
        ASSERT_EQ(UIM_resize_Initialize(&handle, &info, 1, 1, 1, 1, type, bits), 0);
        EXPECT_EQ(handle->bitsPerPixel, bpp);
        UIM_resize_Terminate(&handle);
    }
}

TEST(uim_osver_clients, DeliveredResizePlugIn) {
    PlugInInfo* zoom = loadFilter("zoom_filter.plugin", kZoomFactoryID, kZoomPlugInTypeID, kZoomInterfaceID);
    ASSERT_TRUE(zoom && zoom->interface);
    UIM_ResizeHandle* handle = nullptr;
    EXPECT_EQ(UIM_resize_Initialize(&handle, zoom, 0, 0, 4, 4, 3, 8), -1) << "zero sizes are refused";
    EXPECT_EQ(handle, nullptr);
    // The first pair of sizes is the output and the second the source, as the buffers show: in
    // holds 4 pixels and out holds 2.
    ASSERT_EQ(UIM_resize_Initialize(&handle, zoom, 2, 2, 4, 4, 3, 8), 0);
    std::vector<std::uint8_t> in(4 * 3, 200), out(2 * 3, 0);
    int lines = 0;
    // Ready lines are drained after every send, since one source line may yield none. Four source
    // lines give two output lines in total.
    for (int y = 0; y < 4; ++y) {
        ASSERT_EQ(UIM_resize_Set_line(handle, in.data()), 0);
        while (UIM_resize_Get_line(handle, out.data())) ++lines;
    }
    EXPECT_EQ(lines, 2);
    // Every source byte is 200, so scaling must leave the value unchanged.
    EXPECT_EQ(out[0], 200);
    UIM_resize_Terminate(&handle);
    freePluginInfo(zoom);
}

}  // namespace
