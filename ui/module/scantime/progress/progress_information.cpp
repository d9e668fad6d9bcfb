// The information dictionary: what is forced, the title, the request, the message area, its
// stacking in the newer layout, and the details switch with the window's size state.
#include <algorithm>

#include "platform/ui/box.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/text_field.h"
#include "ui/module/scantime/progress/progress_layout.h"
#include "ui/module/scantime/progress/progress_names.h"
#include "ui/module/scantime/progress/progress_window.h"

using namespace progress_window;

namespace {

// What the newer layout forces over the dictionary's keys.
struct Forced {
    // Starts as a copy of the dictionary's id, so applyInformation reads the id from here alone,
    // in both layouts.
    std::optional<std::int32_t> messageId;
    // An empty value leaves the decision to the dictionary, while false is a forced value that
    // wins over a true key.
    std::optional<bool> bar, cancel, details, simple;
    std::optional<std::int32_t> percentText;
    bool simpleList = false;
};

// The details rules: a one-pass scan is shown as a plain message while the device reports its
// progress itself (case 3), nothing else is forced.
constexpr int kOnePassCase = 3;
int detailsCase(const RequestKeys& keys) { return keys.OnePass == 1 ? kOnePassCase : 0; }

// Works out the overrides without touching a view. Later rules overwrite earlier ones, so the
// one-pass case at the end wins over the forced bar and Cancel.
Forced forcedOf(const Information& in, int layoutType) {
    Forced f;
    f.messageId = in.messageId;
    if (layoutType != 1) return f;
    if (f.messageId) {
        // In the newer layout a negative id stands for the progress message with a percentage: -1
        // becomes 1325 with percentText 1. The older layout keeps the negative id, and
        // applyInformation then hides the messages and shows "0%".
        if (*f.messageId < 0) {
            f.messageId = kMessageProgress;
            f.percentText = 1;
        } else if (*f.messageId == kMessageOldPercent) {
            f.messageId = kMessagePercent;
        }
        // Tests the id after replacement. A plain 1325 gets the percentage only when the
        // dictionary asks for the bar too.
        if (*f.messageId == kMessageProgress && in.progressBar.value_or(false)) f.percentText = 1;
    }
    if (in.scanInfo) {
        const ForcedBarAndCancel rule = forcedBarAndCancel(in.request);
        if (rule.forced) {
            f.bar = true;
            f.cancel = rule.cancelShown;
        }
        // Looks at the dictionary's own id, not the replaced one, so a negative id turned into
        // 1325 above does not count as the one-pass case.
        if (detailsCase(in.request) == kOnePassCase && in.messageId == kMessageProgress) {
            f.bar = false;
            f.cancel = false;
            f.details = false;
            // 0 matches neither value that applyInformation acts on. It masks a PercentText of 1
            // or -1 in the dictionary, so the text stays hidden as the message step leaves it.
            f.percentText = 0;
        }
    }
    return f;
}

}  // namespace

// The result is 0 whether the dictionary was applied or dropped for want of a window or after a
// cancel, so callers cannot tell the two apart.
std::int32_t ZEZ1800_ProgressWindowObject::setInformationDataMainThreadMode(const cf::Dictionary& information) {
    if (!pWindow || cancelled()) return 0;
    applyInformation(readInformation(information));
    return 0;
}

// The order of the steps matters: the message step hides the bar and the percentage, the later
// steps bring back what is wanted, the stacking reads the resulting hidden flags, and the window
// size uses the box height that the stacking computed.
void ZEZ1800_ProgressWindowObject::applyInformation(const Information& in) {
    // a. What the newer layout forces.
    const Forced f = forcedOf(in, layoutType);
    // b. The title.
    if (in.progressTitle) pWindow->setTitle(text(*in.progressTitle));
    // c. The request's crops; the module refreshes the texts and flags.
    takeScanInfo(in.scanInfo);
    // Posted after takeScanInfo, so that observers asking for the crops find those of this
    // dictionary.
    ns::NotificationCenter::defaultCenter().post(kSetImageSourceAndColorModeStrPost,
                                                 static_cast<uim::ProgressWindowTexts*>(this));
    // The steps below use the window's views without testing them, so a release during the post
    // has to end the method here.
    if (!pWindow) return;  // released by an observer
    // d. The message area, forced values in place of the keys.
    if (f.messageId) {
        if (*f.messageId > 0) {
            Message1->setStringValue(messageText(*f.messageId));
            // The text of Message1 is set in any case, but it is not shown over a Message2 that is
            // on screen.
            if (Message2->isHidden()) Message1->setHidden(false);
            ProgressInd->setHidden(true);
            ProgressText->setHidden(true);
        } else {
            // Reached by id 0 in both layouts and by negative ids in the older one.
            Message1->setHidden(true);
            Message2->setHidden(true);
            ProgressText->setStringValue("0%");
            ProgressText->setHidden(false);
        }
    }
    // The choice depends on whether a forced value exists, not on what it is, so a forced 0 still
    // displaces the dictionary's value.
    const std::optional<std::int32_t> percentText = f.percentText ? f.percentText : in.percentText;
    if (layoutType == 1 && percentText) {
        if (*percentText == 1) {
            ProgressText->setStringValue("0%");
            ProgressText->setHidden(false);
        } else if (*percentText == -1) {
            ProgressText->setHidden(true);
            // Only the bar's mode changes here; whether it is visible is settled by the bar step
            // that follows.
            ProgressInd->setIndeterminate(true);
            ProgressInd->startAnimation(nullptr);
            mStartAnimationFlg = true;
        }
    }
    // With neither a forced value nor a key the bar stays as it is, which after a positive message
    // id means hidden. Each time it is shown it starts again from 0.
    if (const std::optional<bool> bar = f.bar ? f.bar : in.progressBar) {
        ProgressInd->setHidden(!*bar);
        if (*bar) ProgressInd->setDoubleValue(0);
    }
    if (const std::optional<bool> cancel = f.cancel ? f.cancel : in.cancelButton) CancelButton->setHidden(!*cancel);
    // e. The newer layout stacks what shows.
    const bool detailsAsked = in.detailInfo.value_or(false) && f.details.value_or(true);
    if (layoutType == 1)
        layoutMessageArea(!ProgressText->isHidden(), !ProgressInd->isHidden(), !CancelButton->isHidden(), detailsAsked);
    // f. The details box and the size.
    applyDetailsSwitch(in, f.details, f.simple, f.simpleList);
}

// Stacks the visible controls under Message1 and derives the box height. If Message1 ends at 40
// and percentage, bar and Cancel are 16, 20 and 32 high, they land at 48, 72 and 102, and the
// height is 40 + 24 + 28 + 32 + 22 = 146.
void ZEZ1800_ProgressWindowObject::layoutMessageArea(bool percentShown, bool barShown, bool cancelShown,
                                                     bool detailsOnInDictionary) {
    const ui::Rect m1 = Message1->frame();
    const double top = m1.origin.y + m1.size.height;
    double y = top;
    double height = top;
    // y follows the real positions while height collects what the box needs. They part at Cancel,
    // whose gap of 10 is not added to height because the closing 22 covers it.
    const auto place = [&](ui::View* v, double gap, double extra) {
        ui::Rect r = v->frame();
        r.origin.y = y + gap;
        v->setFrame(r);
        y = r.origin.y + r.size.height;
        height += r.size.height + extra;
    };
    if (percentShown) place(ProgressText.get(), 8, 8);
    if (barShown) place(ProgressInd.get(), 8, 8);
    if (cancelShown) place(CancelButton.get(), 10, 0);
    // With Cancel shown this is its gap of 10 plus 12 below it. Without Cancel all 22 lie below
    // the last control, so the block below takes 8 off when details follow and 8 more when neither
    // percentage nor bar shows.
    height += 22;
    if (!cancelShown) {
        if (detailsOnInDictionary) height -= 8;
        if (!percentShown && !barShown) height -= 8;
    }
    mMessageBoxHeight = static_cast<int>(height);
    const double width = layoutOf(layoutType).width;
    MessageBox->setFrame(ui::Rect(0, 0, width, mMessageBoxHeight));
    // The details box begins where the message box ends, so it has to move whenever that height
    // changes.
    ui::Rect info = InfoBox->frame();
    info.origin.y = mMessageBoxHeight;
    InfoBox->setFrame(info);
}

// Picks the size state: 1 message only, 2 details with the list folded, 3 list unfolded, 4 details
// in the simple form. A forced value comes before the dictionary's DetailInfo.
void ZEZ1800_ProgressWindowObject::applyDetailsSwitch(const Information& in, std::optional<bool> forcedDetails,
                                                      std::optional<bool> forcedSimple, bool simpleList) {
    const std::optional<bool> on = forcedDetails ? forcedDetails : in.detailInfo;
    DetailDisp = false;
    // True means the form with a list that can unfold (states 2 and 3); false means the simple
    // form (state 4).
    DetailSimpleDisp = true;
    // Without a forced value or a key the boxes, the window height and the size state stay as they
    // were; only the two flags above are reset.
    if (!on) return;
    const bool newer = layoutType == 1;
    if (!*on) {
        InfoBox->setHidden(true);
        DetailBox->setHidden(true);
        // The newer layout follows the stacked box, so 122 gives a window of 144, while the older
        // one has a fixed 150.
        setWindowHeight(newer ? mMessageBoxHeight + kNewerTitleAndMargin : kOlderMessageOnly);
        windowHSt = 1;
        return;
    }
    DetailDisp = true;
    const bool simpleAsked = in.detailInfoSimple.value_or(false);
    if (forcedSimple ? *forcedSimple : simpleAsked) DetailSimpleDisp = false;
    if (simpleList || simpleAsked) DetailSimpleDisp = false;
    InfoBox->setHidden(false);
    layoutDetailsBox(in);
    // Read after layoutDetailsBox has run. In the newer layout boxes of 122 and 94 give 216, and a
    // folded window of 238.
    const int boxes = mMessageBoxHeight + mDetailsBoxHeight;
    if (DetailSimpleDisp) {
        // The button keeps the user's choice: a new dictionary arriving while the list is unfolded
        // leaves it unfolded.
        if (DisclosereButton->state() == 1) {
            DetailBox->setHidden(false);
            setWindowHeight(windowHeight);
            windowHSt = 3;
        } else {
            DetailBox->setHidden(true);
            setWindowHeight(newer ? boxes + kNewerTitleAndMargin : kOlderFolded);
            windowHSt = 2;
        }
    } else {
        DisclosereButton->setHidden(true);
        DetailInfoLabel->setHidden(true);
        DetailBox->setHidden(true);
        setWindowHeight(newer ? boxes + kNewerTitleAndMargin : kOlderSimple);
        windowHSt = 4;
    }
}
