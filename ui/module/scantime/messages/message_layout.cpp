/*
 * Works out the size of a message's text column and builds the views that show it. layoutText
 * settles the width first, because the wrapped height depends on it, and addMessageViews then
 * places the text, icon and badge from that layout. The layout must therefore be computed for the
 * same text that is shown. Heights count upward from the bottom of the content, so a taller text
 * pushes the icon up with it.
 */
#include "ui/module/scantime/messages/message_layout.h"

#include <cmath>
#include <filesystem>

#include "platform/cf/bundle.h"
#include "platform/ui/icon_provider.h"
#include "platform/ui/image.h"
#include "platform/ui/text_metrics.h"
#include "ui/controls/no_focus_controls.h"
#include "ui/module/base/localized_string.h"

namespace mes {

namespace {

constexpr double kTextY = 60;
constexpr double kMinFieldHeight = 68;
constexpr double kMinContentHeight = 145;
constexpr double kContentAboveText = 77;
constexpr double kColumn = 300;
constexpr double kMargins = 120;
constexpr const char* kIconFileKey = "CFBundleIconFile";

// An image that loads but is not valid becomes nullptr, so callers have one case to test for.
std::shared_ptr<ui::Image> readable(const std::string& path) {
    auto image = ui::Image::initWithContentsOfFile(path);
    return image && image->isValid() ? image : nullptr;
}

}  // namespace

TextLayout layoutText(const std::string& text, std::int32_t messageType, const ui::Rect& visibleFrame) {
    TextLayout l;
    ui::TextMetrics& metrics = ui::TextMetrics::shared();
    const ui::Font font = ui::Font::messageFontOfSize(0);
    if (messageType == 1) {
        const float w = static_cast<float>(metrics.width(text, font));
        const float limit = 0.9f * static_cast<float>(visibleFrame.size.width) - 120.0f;
        // Without a screen (or on a tiny one) the limit would be below the column: keep the column.
        if (limit > kColumn) {
            if (w >= limit) {
                // Dividing the full width by the line count fills the lines evenly instead of
                // leaving a short last one. On a 1440-point screen the limit is 1176; a text 2940
                // wide gives floor(2.5) + 1 = 3 lines of 980. A text exactly at the limit already
                // gets two lines.
                const double lines = std::floor(w / limit) + 1;
                l.fieldWidth = w / lines;
                l.windowWidth = l.fieldWidth + kMargins;
            } else if (w > kColumn) {
                l.fieldWidth = w;
                l.windowWidth = w + kMargins;
            }
        }
    }
    // The two branches meet without a jump: a height of exactly 68 gives 68 + 77 = 145, the
    // minimum content height.
    const double h = metrics.wrappedSize(text, font, l.fieldWidth).height;
    if (h < kMinFieldHeight) {
        l.fieldHeight = kMinFieldHeight;
        l.contentHeight = kMinContentHeight;
    } else {
        l.fieldHeight = h;
        l.contentHeight = h + kContentAboveText;
    }
    return l;
}

std::shared_ptr<ui::Image> badgeImage(const std::optional<std::string>& dsBundleIdentifier,
                                      const std::string& mainBundlePath, const std::string& executablePath) {
    if (dsBundleIdentifier) {
        // With an identifier the search ends in this block, even when it finds nothing, so a data
        // source without a picture does not borrow the application's. An unknown bundle leaves the
        // name empty, which also keeps the next line from using the null bundle.
        const auto bundle = cf::Bundle::bundleWithIdentifier(*dsBundleIdentifier);
        const std::string name = bundle ? bundle->infoDictionary().get(kIconFileKey).stringValue() : std::string();
        const auto path = name.empty() ? std::nullopt : bundle->resourcePath(name, "");
        return path ? readable(*path) : nullptr;
    }
    // The main bundle's picture, or the generic application icon when it names none.
    if (!mainBundlePath.empty() && cf::Bundle::open(mainBundlePath)) {
        auto icon = ui::iconForFile(mainBundlePath);
        if (icon && icon->isValid()) return icon;
    }
    if (executablePath.empty()) return nullptr;
    auto icon = ui::iconForFile(executablePath);
    return icon && icon->isValid() ? icon : nullptr;
}

MessageViews addMessageViews(ui::View* content, const std::string& text, const TextLayout& l, double textX,
                             std::shared_ptr<ui::Image> badge) {
    MessageViews v;
    v.text = std::make_shared<NoFocusTextFieldC1400>(ui::Rect(textX, kTextY, l.fieldWidth, l.fieldHeight));
    v.text->setFont(ui::Font::messageFontOfSize(0));
    v.text->setDrawsBackground(false);
    v.text->setBordered(false);
    v.text->setBezeled(false);
    v.text->setEditable(false);
    v.text->setStringValue(text);
    content->addSubview(v.text);
    // The icon's top is level with the text's top; the badge sits on its lower right.
    const double bottom = kTextY + l.fieldHeight - 64;
    v.icon = std::make_shared<NoFocusImageViewC1400>(ui::Rect(10, bottom, 64, 64));
    v.icon->setImageScaling(ui::ImageScaleProportionallyUpOrDown);
    v.icon->setImage(ui::iconForFileType("'caut'"));
    content->addSubview(v.icon);
    // The right edges coincide, 42 + 32 = 10 + 64, and both views start at the same bottom. Since
    // the frames overlap, the badge is added after the icon to lie over it.
    v.badge = std::make_shared<NoFocusImageViewC1400>(ui::Rect(42, bottom, 32, 32));
    v.badge->setImageScaling(ui::ImageScaleProportionallyUpOrDown);
    v.badge->setImage(std::move(badge));
    content->addSubview(v.badge);
    return v;
}

std::string userInterfaceText(const std::string& key) {
    const auto id = uim::askDataSourceBundleIdentifier();
    if (!id) return key;
    const ZEZ1800_QLLocalizedString ls(*id);
    return ls.ls_localizedStringForKey(key, key, kUserInterfaceTable).value_or(key);
}

void keepOnMessageLevel(ui::Window* w) {
    // The delegate calls this on each window update, so the level is compared first and set just
    // when it differs.
    if (w && w->level() != kMessageWindowLevel) w->setLevel(kMessageWindowLevel);
}

}  // namespace mes
