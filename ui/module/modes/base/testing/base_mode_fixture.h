// What the base scan mode's tests share: the posts a test watches, the scanner records of each
// generation from testdata/, and the fixture files.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/cf/plist.h"
#include "platform/ns/notification_center.h"
#include "ui/module/models/crop_info.h"
#include "ui/module/models/preference_info.h"
#include "ui/module/models/scanner_info.h"

namespace uim::modes::testing {

inline std::string fixture(const std::string& name) {
    return std::string(QL_SOURCE_DIR) + "/ui/module/modes/base/testdata/" + name;
}

inline cf::Dictionary fixtureDictionary(const std::string& name) {
    const auto root = cf::readPlistFile(fixture(name));
    return root ? root->dictionary() : cf::Dictionary::null();
}

// The "ScannerInfo" of a generation ("310", "1200", ... "1700") with extra keys over it.
inline std::shared_ptr<ZEZ1800_UIScannerInfo> scannerOf(const std::string& generation,
                                                        std::initializer_list<cf::Dictionary::Entry> extra = {}) {
    const cf::Dictionary all = fixtureDictionary("scanner_generations.plist");
    cf::Dictionary info = all ? all.get(generation).dictionary().deepCopy() : cf::Dictionary();
    EXPECT_TRUE(info) << generation;
    if (!info) info = cf::Dictionary();
    for (const auto& [key, value] : extra) info.set(key, value);
    return std::make_shared<ZEZ1800_UIScannerInfo>(info);
}

// A pop-up entry of a mode's dictionary in the model description: its items and its default.
inline cf::Dictionary menu(const std::vector<int>& items, int defaultValue) {
    cf::Array a;
    for (int n : items) a.push_back(cf::Value(n));
    cf::Dictionary d;
    d.set("MenuItem", a);
    d.set("DefaultValue", defaultValue);
    return d;
}

// Every post of the watched names, in order, with its sender and userInfo.
struct Post {
    std::string name;
    const void* object = nullptr;
    cf::Dictionary userInfo = cf::Dictionary::null();
};

class PostRecorder {
public:
    explicit PostRecorder(std::initializer_list<const char*> names) {
        for (const char* name : names)
            ns::NotificationCenter::defaultCenter().addObserver(this, name, nullptr, [this](const ns::Notification& n) {
                posts.push_back({n.name, n.object, n.userInfo});
            });
    }
    ~PostRecorder() { ns::NotificationCenter::defaultCenter().removeObserver(this); }
    PostRecorder(const PostRecorder&) = delete;
    PostRecorder& operator=(const PostRecorder&) = delete;

    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const Post& p : posts) out.push_back(p.name);
        return out;
    }
    const Post* find(const std::string& name) const {
        for (const Post& p : posts)
            if (p.name == name) return &p;
        return nullptr;
    }
    std::vector<Post> posts;
};

// A crop of an output size in preview pixels, a resolution and a colour mode.
inline std::shared_ptr<ZEZ1800_CropInfo> frame(double width, double height, std::int32_t resolution,
                                               std::int32_t colorMode = 3) {
    auto c = ZEZ1800_CropInfo::init();
    c->setOutputSize_Pixel96({width, height});
    c->setInputRect_Pixel96({0, 0, width, height});
    c->setResolution(resolution);
    c->setColorMode(colorMode);
    return c;
}

}  // namespace uim::modes::testing
