// The preferences a new user starts with (resources/models/<model>/Preference.xml, which the data
// source copies into the preferences folder) are the record's new values with the model's own on
// top. The record reads from zeros, so a seed that lacked a key would start the user at 0 there.
// QL_UPDATE_SEEDS=1 writes the seeds anew.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/cf/plist.h"
#include "ui/module/models/preference_info.h"

namespace {

struct Model {
    const char* name;
    std::int32_t lampOffTime;
    double monitorGamma;
};
constexpr Model kModels[] = {{"sim-ccd2", 12, 1.8}};

constexpr char kNote[] =
    "<!-- The preferences a new user starts with, copied into the preferences folder when it has none:\n"
    "     the preference record's new values with the model's own. Generated: QL_UPDATE_SEEDS=1 and the\n"
    "     preference seed test. The profiles and the temporary folder are left out: without them the\n"
    "     source takes the model's profiles, the display's profile and the preferences folder's\n"
    "     \"temp/\", and the interface keeps its temporary folder unset. -->\n";

cf::Dictionary seedOf(const Model& m) {
    ZEZ1800_PreferenceInfo record;
    record.setLampTime(m.lampOffTime);
    record.setMonitorGamma(m.monitorGamma);
    const cf::Dictionary d = record.getDictionary();
    // Present but empty, these would name a folder "/" to the interface and an empty output
    // profile to the data source: absent, both take their own defaults.
    d.remove("TempFilePath");
    const cf::Dictionary color = d.get("Color").dictionary();
    for (const char* key :
         {"InProfileStr", "InProfileFilePath", "InProfileNegaStr", "InProfileNegaFilePath", "InProfilePosiStr",
          "InProfilePosiFilePath", "OutProfileStr", "OutProfileFilePath", "OutProfileFileName"})
        color.remove(key);
    return d;
}

std::filesystem::path seedPath(const Model& m) {
    return std::filesystem::path(QL_TEST_DIR) / "../../../resources/models" / m.name / "Preference.xml";
}

TEST(uim_records_seed, SeedsEqualTheirRegeneratedForm) {
    const bool update = std::getenv("QL_UPDATE_SEEDS") != nullptr;
    for (const Model& m : kModels) {
        const cf::Dictionary want = seedOf(m);
        if (update) {
            std::string text = cf::writePlist(want).value_or("");
            const auto at = text.find("<plist");
            ASSERT_NE(at, std::string::npos);
            text.insert(at, kNote);
            std::ofstream(seedPath(m)) << text;
        }
        auto stored = cf::readPlistFile(seedPath(m).string());
        ASSERT_TRUE(stored) << m.name;
        EXPECT_EQ(stored->dictionary(), want) << m.name << ": run the test with QL_UPDATE_SEEDS=1";

        // What a new user starts with equals a new record, except the fields left out.
        const ZEZ1800_PreferenceInfo read(stored->dictionary());
        ZEZ1800_PreferenceInfo fresh;
        fresh.setLampTime(m.lampOffTime);
        fresh.setMonitorGamma(m.monitorGamma);
        fresh.setMusicPath("");
        fresh.setSoundPath("");
        EXPECT_TRUE(read.compare(fresh)) << m.name;
        EXPECT_FALSE(read.getTempPath());
    }
}

}  // namespace
