// Interim: the frame picker with the least the module asks of it: it only keeps the calls it takes.
// The message functions (messages/mes_functions.h) and the windows at the end of a scan
// (endwindows/) are the real ones.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/cf/value.h"
#include "ui/module/core/preview_info.h"
#include "ui/module/scantime/endwindows/check_box_dialog.h"
#include "ui/module/scantime/endwindows/close_select_dialog.h"
#include "ui/module/scantime/endwindows/process_image_dialog.h"
#include "ui/module/scantime/endwindows/scan_result_dialog.h"
#include "ui/module/scantime/messages/mes_functions.h"

namespace ui {
class Window;
class Button;
}  // namespace ui
class ZEZ1800_MainWindow;
class ZEZ1800_PreferenceInfo;
class ZEZ1800_UIScannerInfo;


class ZEZ1800_UILessScanMode : public uim::ScanModeGeometry {
public:
    void setTWAINObject(const void* object) { mTwObject = object; mCalls.push_back("setTWAINObject"); }
    void setUIMObject(const void* module) { mUIMObject = module; mCalls.push_back("setUIMObject"); }
    void createDialog() { mCalls.push_back("createDialog"); }
    void showDialog() { mCalls.push_back("showDialog"); }
    void closeDialog() { mCalls.push_back("closeDialog"); }
    void setScanDic(const cf::Dictionary& scan) { mScanDic = scan; mCalls.push_back("setScanDic"); }
    const cf::Dictionary& getScanDic() const { return mScanDic; }
    void previewStart() { mCalls.push_back("previewStart"); }
    void setEnabledAllControl(bool enabled, bool) { mCalls.push_back(enabled ? "setEnabledAllControl:1" : "setEnabledAllControl:0"); }
    void createThumbnail(ZEZ1800_PreviewInfo*, const cf::Array& frames, std::int32_t filmSize, std::int32_t posiNega) {
        mFrames = frames;
        mCalls.push_back("createThumbnail:" + std::to_string(filmSize) + ":" + std::to_string(posiNega));
    }
    void setThumbnailImage(ZEZ1800_PreviewInfo* model) {
        if (model) mCalls.push_back("setThumbnailImage");
    }
    void setScannerInfo(std::shared_ptr<ZEZ1800_UIScannerInfo> info) { mScannerInfo = std::move(info); }
    const std::shared_ptr<ZEZ1800_UIScannerInfo>& getScannerInfo() const { return mScannerInfo; }
    const std::shared_ptr<ui::Window>& getWindow() const { return mWindow; }
    std::shared_ptr<ZEZ1800_UIScannerInfo> mScannerInfo;
    std::shared_ptr<ui::Window> mWindow;
    cf::Array mFrames = cf::Array::null();
    // What the request builders read: stored values (set by tests).
    std::int32_t getInputSource() const { return mInputSource; }
    SRectDouble getFilmPlatenRect_Pixel96() const override { return mFilmPlatenRect; }
    SSizeDouble getPaperSizeWH_Pixel96(std::int32_t) const override { return {}; }
    SPointDouble getPaperSizePoint_Pixel96(std::int32_t) const override { return {}; }
    const uim::ThumbnailList& getThumbnailList() const { return mThumbnailList; }
    const std::shared_ptr<ZEZ1800_PreferenceInfo>& getPreferenceInfo() const { return mPreferenceInfo; }
    std::vector<std::string> mCalls;
    std::int32_t mInputSource = 0;
    SRectDouble mFilmPlatenRect{};
    uim::ThumbnailList mThumbnailList;
    std::shared_ptr<ZEZ1800_PreferenceInfo> mPreferenceInfo;

private:
    const void* mTwObject = nullptr;
    const void* mUIMObject = nullptr;
    cf::Dictionary mScanDic = cf::Dictionary::null();
};

