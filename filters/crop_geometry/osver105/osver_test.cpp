// The system questions against set locales, metric settings and screen scales, through the bundle
// loaded by its identifiers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "devices/lld/testing/plugin_conformance.h"
#include "filters/crop_geometry/osver105/osver105.h"
#include "filters/crop_geometry/osver105/osver_locale.h"
#include "platform/plugin/plugin_loader.h"
#include "platform/sys/screen_scale.h"
#include "platform/sys/testing/sys_testing.h"

namespace {

// Drives the plug-in's function tables while changing the process-wide settings that its answers
// depend on. A test first loads one interface version and keeps a reference to its table, then
// alters environment, metric setting or screen scale and calls through that same table. The
// reference must not outlive the loaded object, which releases the plug-in at scope end. Scoped
// locale changes keep one case from leaking into the next.
const std::string kBundle = (std::string(QL_BUNDLE_DIR) + "/osver105.plugin");

// The environment of one case, put back afterwards.
class Locale {
public:
    Locale(const char* all, const char* measurement, const char* lang) {
        set("LC_ALL", all);
        set("LC_MEASUREMENT", measurement);
        set("LANG", lang);
    }
    ~Locale() {
        // A variable that was unset is removed again, not set to an empty string, so the two
        // states stay distinct.
        for (const auto& [name, value] : saved_)
            value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
        // Clears the metric setting and screen scale too, so a case may change them after building
        // this object and leave nothing behind.
        sys::testing::resetAll();
    }

private:
    void set(const char* name, const char* value) {
        const char* old = std::getenv(name);
        // The old value is copied before setenv runs, since the pointer from getenv may not
        // survive the change.
        saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// The plug-in loaded through the scan module's loader by the identifiers of `iid`.
struct Loaded {
    PlugInInfo* info = nullptr;
    explicit Loaded(std::string_view iid) {
        cf::Dictionary entry;
        entry.set("Plugin", kBundle);
        entry.set("Factory", kOsverFactoryID);
        entry.set("Type", kOsverPlugInTypeID);
        entry.set("Interface", iid);
        // A fatal assertion cannot be used in a constructor, so a failed load is only recorded
        // here; each test checks info and its interface before using the table.
        EXPECT_EQ(getPluginInfo(cf::Value(entry), &info), 0);
    }
    ~Loaded() { freePluginInfo(info); }
    template <class Table>
    const Table& table() const {
        // The interface points to an object whose first word is the table's address, hence two
        // dereferences. Table must match the identifier given to the constructor, as the cast
        // checks nothing.
        return **static_cast<Table* const*>(info->interface);
    }
};

TEST(Osver, AnswersFollowTheLocaleAtEveryCall) {
    Loaded v2(kOsverInterfaceIDVersion2);
    ASSERT_TRUE(v2.info && v2.info->interface);
    const auto& t = v2.table<OsverFunctionTable>();
    struct Case {
        const char *all, *measurement, *lang;
        std::optional<bool> metric;
        std::int32_t paper, film;
    } cases[] = {
        {"en_CA.UTF-8", nullptr, nullptr, true, 1, 1}, {nullptr, "ja_JP.UTF-8", "en_US.UTF-8", false, 0, 0},
        {"", "", "de_DE@euro", false, 0, 1},           {"en_US", nullptr, nullptr, true, 1, 1},
        {"C", "en_US.UTF-8", nullptr, true, 0, 0},     {nullptr, nullptr, "POSIX", true, 0, 0},
        {nullptr, nullptr, "de", false, 1, 1},         {nullptr, nullptr, nullptr, false, 1, 1},
        {nullptr, nullptr, "en_.UTF-8", true, 0, 0},
    };
    // Wherever a territory is found, the metric setting is chosen to contradict the expected paper
    // size, so a wrong fallback shows. For en_CA, metric is true, which alone would give 0, yet 1
    // is expected.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.all ? c.all : "-") << " " << (c.measurement ? c.measurement : "-") << " "
                                        << (c.lang ? c.lang : "-"));
        Locale locale(c.all, c.measurement, c.lang);
        sys::testing::setMetric(c.metric);
        EXPECT_EQ(t.GetDefaultPaperSize(), c.paper);
        EXPECT_EQ(t.GetDefaultFilmSize(), c.film);
    }
    EXPECT_EQ(osver::territoryOf("en_CA.UTF-8"), "CA");
    EXPECT_EQ(osver::territoryOf("sr_RS@latin"), "RS");
}

TEST(Osver, TheScaleFactorFollowsTheScreen) {
    Loaded v1(kOsverInterfaceIDVersion1);
    ASSERT_TRUE(v1.info && v1.info->interface);
    const auto& t = v1.table<OsverFunctionTableVersion1>();
    sys::testing::resetAll();
    EXPECT_EQ(t.GetUserSpaceScaleFactor(), 1.0) << "no main screen";
    sys::setMainScreenScaleFactor(2.0);
    EXPECT_EQ(t.GetUserSpaceScaleFactor(), 2.0);
    sys::setMainScreenScaleFactor(1.5);
    EXPECT_EQ(t.GetUserSpaceScaleFactor(), 1.5);
    // A factor of zero must read as 1.0, the same answer as with no main screen.
    sys::setMainScreenScaleFactor(0);
    EXPECT_EQ(t.GetUserSpaceScaleFactor(), 1.0);
    {
        Locale locale("en_US.UTF-8", nullptr, nullptr);
        EXPECT_EQ(t.GetDefaultPaperSize(), 1);
    }
}

// Each identifier is paired with its own slot count, so both table lengths are checked.
TEST(OsverBundle, ConformsWithBothTables) {
    plugin_conformance::Check(kBundle, {{std::string(kOsverInterfaceIDVersion1), kOsverFunctionTableSlotsVersion1},
                                        {std::string(kOsverInterfaceIDVersion2), kOsverFunctionTableSlots}});
}

}  // namespace
