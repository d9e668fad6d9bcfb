// The sound picker: an open panel for the one file played when a scan ends, with an accessory
// view whose pop-up filters the list by file name extension (compared exactly, case included).
// Its own delegate; texts from the data source's bundle.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/open_panel.h"

class NoFocusViewC1400;
class CUIM_PopUpButtonC1400;
namespace ui {
class TextField;
}

class ZEZ1800_SoundOpenDialog : public ui::OpenPanel, public ui::OpenPanelDelegate {
public:
    ZEZ1800_SoundOpenDialog();
    ~ZEZ1800_SoundOpenDialog() override;

    // 0 all sounds, 1 MIDI, 2 AIFF and WAV, 3 MP3; any other index shows every file.
    void setFileType(std::int32_t index);
    void changeFileTypePopup();

    bool panelShouldShowFilename(ui::OpenPanel* panel, const std::string& path) override;
    bool panelShouldEnableURL(ui::OpenPanel* panel, const std::string& url) override;
    bool canCreateDirectories() override { return true; }

    // The extensions of a choice; nullopt for any index outside the table.
    static std::optional<std::vector<std::string>> extensionsOf(std::int32_t index);

    NoFocusViewC1400* fileTypeView() const { return mFileTypeView.get(); }
    CUIM_PopUpButtonC1400* popup() const { return mPopupBT.get(); }
    const std::optional<std::vector<std::string>>& enabledFileTypes() const { return mEnabledFileTypes; }

private:
    std::shared_ptr<NoFocusViewC1400> mFileTypeView;
    std::shared_ptr<ui::TextField> mTextF;
    std::shared_ptr<CUIM_PopUpButtonC1400> mPopupBT;
    std::optional<std::vector<std::string>> mEnabledFileTypes;
};
