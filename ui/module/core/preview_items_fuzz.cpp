// The preview model's readers of the scan module's answers on arbitrary property lists: the item
// list of a preview ("AutoMultiRect"), the starting auto-crop rectangle ("min", "max"), the
// auto-crop answer ("newPoints") and the retain numbers of restored crops ("CropList" entries).
// Whatever they are given, the kept items are well formed and nothing reads past a table.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/cf/plist.h"
#include "platform/ns/notification_center.h"
#include "ui/module/base/preview_names.h"
#include "ui/module/core/preview_info.h"

using namespace uim::preview;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const std::uint8_t flags = data[0];
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    auto value = cf::readPlist(text);
    if (!value) return 0;
    const cf::Dictionary dict = value->dictionary();
    if (!dict) return 0;

    static int module;
    ZEZ1800_PreviewInfo m;
    m.setUIMObject(&module);
    m.setPreviewWidth(static_cast<std::int32_t>(dict.get("PreviewWidth").intValue(640)));
    m.setPreviewHeight(static_cast<std::int32_t>(dict.get("PreviewHeight").intValue(480)));

    m.setmultiCropPointArray(dict.get("AutoMultiRect").array(), flags & 1, flags >> 1 & 1, flags >> 2 & 1);
    for (const cf::Value& item : m.getMultiCropPoints())
        if (!ZEZ1800_PreviewInfo::isMultiCropItem(item)) std::abort();
    m.setAutoCropInitRect(dict.get("AutoCropRect").dictionary());

    // The scan module's answer, written into the request's carrier.
    const cf::Value answer = dict.get(kNewPoints);
    ns::NotificationCenter::defaultCenter().addObserver(&m, kAuto_Crop2, &module, [&](const ns::Notification& n) {
        const cf::Dictionary carrier = n.userInfo.get(kAutoCropPDic).dictionary();
        if (carrier) carrier.set(kNewPoints, answer);
    });
    uim::CropList crops;
    if (const cf::Array list = dict.get(kCropList).array())
        for (const cf::Value& entry : list)
            if (const cf::Dictionary d = entry.dictionary()) crops.push_back(ZEZ1800_CropInfo::initWithDictionary(d));
    if (!crops.empty()) crops.back()->setFocus(true);
    cf::Dictionary click;
    click.set(kMode, 1);
    click.set(kCropList, uim::cropListValue(crops));
    ns::NotificationCenter::defaultCenter().post(kRemakeCropAutoCropButtonPost, nullptr, click);
    ns::NotificationCenter::defaultCenter().removeObserver(&m, kAuto_Crop2, &module);

    m.setRetainTable(crops);
    for (int i = 0; i < 61; ++i)
        if (m.searchRetainNumber() == 0) break;
    return 0;
}
