// The start of the user-interface module from a start-settings dictionary of the test: a private
// settings folder, model files per generation written into it, and the fake data source of
// module_fixture.h recording what the module posts (with the post's userInfo).
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/cf/plist.h"
#include "platform/testing/temp_folder.h"
#include "ui/module/core/testing/module_fixture.h"

namespace uim::testing {

// What a model file of the test says.
struct ModelTraits {
    int generation = 1400;  // 1300 .. 1800
    bool mfp = false;
    bool closeSelect = true;
    int startUpPreview = 0;
    cf::Dictionary extra = cf::Dictionary::null();  // further top-level keys
};

inline cf::Dictionary modelDictionary(const ModelTraits& traits) {
    cf::Dictionary info;
    for (int g : {1300, 1400, 1500, 1600, 1700, 1800})
        info.set("Ver" + std::to_string(g) + "Later", traits.generation >= g);
    info.set("MFP", traits.mfp);
    info.set("CloseSelect", traits.closeSelect);
    info.set("StartUpPreview", traits.startUpPreview);
    cf::Dictionary model;
    model.set("ScannerInfo", info);
    if (traits.extra)
        for (const auto& [k, v] : traits.extra) model.set(k, v);
    return model;
}

struct StartFixture {
    ql_testing::TempFolder dir{"uim-start"};
    FakeDataSource ds;
    std::vector<std::pair<std::string, cf::Dictionary>> posts;  // name and userInfo

    std::string prefs() const { return dir.path() + "/prefs/"; }
    std::string modelPath(const std::string& name = "QLTEST.xml") const { return dir / name; }

    std::string writeModel(const ModelTraits& traits, const std::string& name = "QLTEST.xml") {
        const std::string path = modelPath(name);
        EXPECT_TRUE(cf::writePlistFile(path, cf::Value(modelDictionary(traits))));
        return path;
    }

    // A start dictionary with a flatbed, the settings folder and the model file.
    cf::Dictionary settings(const std::string& model) const {
        cf::Dictionary d;
        d.set("InitFile", model);
        d.set("PreferencePath", prefs());
        d.set("Version", "1.0");
        d.set("LLDversion", "2.0");
        d.set("PortType", "USB2.0");
        d.set("OpticalResolution", 2400);
        cf::Dictionary flatbed;
        for (auto [k, v] : {std::pair{"X", 0}, {"Y", 0}, {"W", 20400}, {"H", 28080}, {"PreviewResX", 150}})
            flatbed.set(k, v);
        d.set("Flatbed", flatbed);
        return d;
    }

    // The module through creation, the start settings and the data source's object; posts of the
    // module are recorded from its creation on.
    std::shared_ptr<ZEZ1800_UserInterfaceModuleObject> start(
        const cf::Dictionary& settings, const std::function<void(ZEZ1800_UserInterfaceModuleObject&)>& before = {}) {
        auto m = std::make_shared<ZEZ1800_UserInterfaceModuleObject>();
        ns::NotificationCenter::defaultCenter().addObserver(
            this, "", m.get(), [this](const ns::Notification& n) { posts.emplace_back(n.name, n.userInfo); });
        m->setSMInterfaceMode();
        m->setTWAINRequest(cf::Dictionary());
        m->createMainWindowMainThreadMode();
        if (before) before(*m);
        m->setInitSettingMainThreadMode(settings);
        m->setTWAINObject(&ds.identity);
        return m;
    }
    ~StartFixture() { ns::NotificationCenter::defaultCenter().removeObserver(this); }

    int postCount(const std::string& name) const {
        int n = 0;
        for (const auto& p : posts) n += p.first == name;
        return n;
    }
    cf::Dictionary lastPost(const std::string& name) const {
        for (auto it = posts.rbegin(); it != posts.rend(); ++it)
            if (it->first == name) return it->second;
        return cf::Dictionary::null();
    }
};

}  // namespace uim::testing
