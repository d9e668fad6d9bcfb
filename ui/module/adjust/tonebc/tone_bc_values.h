// The view-free value logic of the brightness and contrast panel: the channel slots of a
// ToneBCValues record, the writer of one quantity of one channel into the selected crops, its
// change test, the reset of Defaults, and the table of the ways a pending typed value is resolved
// (which posts, focus and change reports each trigger gives).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "ui/module/adjust/protocol/crop_values.h"

namespace adjust::tonebc {

inline constexpr std::int32_t kMin = -127, kMax = 127;
inline constexpr std::size_t kFieldLength = 4;

enum class Quantity : int { Brightness = 0, Contrast = 1 };

// The slot of a channel (0 master, 1 red, 2 green, 3 blue); nullptr for any other channel, which
// selects nothing.
std::int32_t* channelSlot(ChannelValues& v, std::int32_t channel);
// 0 for a channel that selects nothing.
std::int32_t channelValue(const ChannelValues& v, std::int32_t channel);

ChannelValues& quantity(ToneBCValues& v, Quantity q);
const ChannelValues& quantity(const ToneBCValues& v, Quantity q);

// The stored value of channel c of quantity q in the shown crop; 0 when there is none.
std::int32_t storedValue(const CropList* list, ZEZ1800_CropInfo* templateCrop, Quantity q, std::int32_t channel);

// Whether storing v as channel c of quantity q would change one of the targets.
bool wouldChange(const std::vector<ZEZ1800_CropInfo*>& targets, Quantity q, std::int32_t channel, std::int32_t v);
// Stores v as channel c of quantity q in every target, each keeping its other channels and its
// other quantity. The four values of q of the last target written, nullopt when none was.
std::optional<ChannelValues> write(const std::vector<ZEZ1800_CropInfo*>& targets, Quantity q, std::int32_t channel,
                                   std::int32_t v);
// Defaults: every value of every target to 0 and its brightness/contrast channel to 0; answers
// whether some value was not 0.
bool reset(const std::vector<ZEZ1800_CropInfo*>& targets);

// The eight values the graph previews while a stepper is held: the shown crop's (the template
// crop's when the list is empty or nothing has the focus) with channel c of both quantities
// replaced by the fields' values.
ToneBCValues previewValues(const CropList* list, ZEZ1800_CropInfo* templateCrop, std::int32_t channel,
                           std::int32_t brightness, std::int32_t contrast);

// ---- resolving a pending typed value

// What makes the panel resolve a pending edit. willCloseDlg's silent commit is the panel's own.
enum class Trigger : int {
    Control,       // a mouse-down on a slider or a stepper
    ChannelPopup,  // a mouse-down on the channel pop-up
    Button,        // a mouse-down on the fold, Defaults or Close button, before it acts
    Background,    // a mouse-down on the background, the graph or a picture
    Key,           // another panel asks this one to take the key
    Commit,        // another panel asks this one to commit its acceptable value
    MainWindow,    // the main window asks this panel to take the key
    Focus,         // the field refused to give up the focus
    EndOfEditing,  // Return, Tab or the loss of the focus
};
inline constexpr int kTriggerCount = 9;

enum class When : std::uint8_t { Never, Always, Accepted };

struct Resolution {
    bool toFront;            // the window comes to the front as key, even with nothing pending
    bool focusFirst;         // focus (and report) before the posts, else after them
    bool focus;              // the field gets the keyboard focus
    When report;             // a change reported without the change test, with the re-correction
    bool fixToMain;          // "TONEBC_FIX_TO_MAIN" before "TONEBC_FIX_TO_DLG"
    bool titleDownOk;        // "TITLE_DOWN_OK_FROM_TONEBC" after "TONEBC_FIX_TO_DLG"
    When controlSetYes;      // "CONTROL_SET_YES" last
    bool openGatesOnReject;  // a rejected value opens every gate again
    bool noteForButton;      // an accepted value is reported by the button's action
};

const Resolution& resolution(Trigger t);

}  // namespace adjust::tonebc
