#include "ui/module/adjust/tonebc/tone_bc_values.h"

#include <array>

namespace adjust::tonebc {

std::int32_t* channelSlot(ChannelValues& v, std::int32_t channel) {
    switch (channel) {
    case 0: return &v.master;
    case 1: return &v.red;
    case 2: return &v.green;
    case 3: return &v.blue;
    default: return nullptr;
    }
}

std::int32_t channelValue(const ChannelValues& v, std::int32_t channel) {
    const std::int32_t* s = channelSlot(const_cast<ChannelValues&>(v), channel);
    return s ? *s : 0;
}

ChannelValues& quantity(ToneBCValues& v, Quantity q) { return q == Quantity::Brightness ? v.brightness : v.contrast; }
const ChannelValues& quantity(const ToneBCValues& v, Quantity q) {
    return q == Quantity::Brightness ? v.brightness : v.contrast;
}

std::int32_t storedValue(const CropList* list, ZEZ1800_CropInfo* templateCrop, Quantity q, std::int32_t channel) {
    const ZEZ1800_CropInfo* c = shownCrop(list, templateCrop);
    return c ? channelValue(quantity(c->getToneBC(), q), channel) : 0;
}

bool wouldChange(const std::vector<ZEZ1800_CropInfo*>& targets, Quantity q, std::int32_t channel, std::int32_t v) {
    for (const ZEZ1800_CropInfo* c : targets) {
        ToneBCValues r = c->getToneBC();
        const std::int32_t* s = channelSlot(quantity(r, q), channel);
        if (s && *s != v) return true;
    }
    return false;
}

std::optional<ChannelValues> write(const std::vector<ZEZ1800_CropInfo*>& targets, Quantity q, std::int32_t channel,
                                   std::int32_t v) {
    std::optional<ChannelValues> last;
    for (ZEZ1800_CropInfo* c : targets) {
        ToneBCValues r = c->getToneBC();
        if (std::int32_t* s = channelSlot(quantity(r, q), channel)) *s = v;
        c->setToneBC(r);
        last = quantity(r, q);
    }
    return last;
}

bool reset(const std::vector<ZEZ1800_CropInfo*>& targets) {
    bool changed = false;
    for (ZEZ1800_CropInfo* c : targets) {
        changed = changed || !(c->getToneBC() == ToneBCValues{});
        c->setToneBC_Channel(0);
        c->setToneBC(ToneBCValues{});
    }
    return changed;
}

ToneBCValues previewValues(const CropList* list, ZEZ1800_CropInfo* templateCrop, std::int32_t channel,
                           std::int32_t brightness, std::int32_t contrast) {
    const ZEZ1800_CropInfo* c = shownCrop(list, templateCrop);
    if (!c) c = templateCrop;
    ToneBCValues v = c ? c->getToneBC() : ToneBCValues{};
    if (std::int32_t* s = channelSlot(v.brightness, channel)) *s = brightness;
    if (std::int32_t* s = channelSlot(v.contrast, channel)) *s = contrast;
    return v;
}

namespace {

using W = When;
// One row per trigger, in the order of the enum.
constexpr std::array<Resolution, kTriggerCount> kResolutions = {{
    // toFront focusFirst focus report      fixToMain titleDownOk controlSetYes openGates noteForButton
    {false, false, true, W::Never, true, false, W::Accepted, false, false},   // Control
    {false, false, true, W::Always, true, false, W::Accepted, false, false},  // ChannelPopup
    {false, false, true, W::Never, true, false, W::Accepted, false, true},    // Button
    {false, true, true, W::Accepted, true, false, W::Always, false, false},   // Background
    {true, true, true, W::Accepted, true, false, W::Never, true, false},      // Key
    {false, true, false, W::Always, true, false, W::Always, false, false},    // Commit
    {true, true, true, W::Accepted, false, true, W::Never, true, false},      // MainWindow
    {false, false, true, W::Never, true, false, W::Always, false, false},     // Focus
    {false, false, true, W::Always, true, false, W::Always, false, false},    // EndOfEditing
}};

}  // namespace

const Resolution& resolution(Trigger t) { return kResolutions[static_cast<std::size_t>(t)]; }

}  // namespace adjust::tonebc
