// Category DSImageOperation: the table of known hosts. Every host-specific decision of the data
// source asks one of the numbered questions here instead of comparing names itself.
#include <chrono>
#include <optional>
#include <string_view>

#include "platform/cf/bundle.h"
#include "platform/ns/clock.h"
#include "platform/sys/sys.h"
#include "twain_source/entry/ds_host_rows.h"
#include "twain_source/entry/ds_strings.h"
#include "twain_source/entry/ql_twain.h"

namespace {

using namespace ds::hosts;

// Host numbers of the usage log.
constexpr int kAppDravensholmeEX = 1;
constexpr int kAppPhotoStudio = 2;
constexpr int kAppPageManager = 4;
constexpr int kAppYomitori = 5;
constexpr int kAppOmniPage = 6;
constexpr int kAppAdobe = 8;
constexpr int kAppMicrosoft = 9;
constexpr int kAppOther = 10;
constexpr int kAppImageCapture = 11;

// The two delays of question 2, for the hosts that ask for the next page too quickly.
constexpr auto kImageCaptureDelay = std::chrono::milliseconds(500);
constexpr auto kTigarImageCaptureDelay = std::chrono::milliseconds(100);

// The system version as packed hexadecimal digits, nullopt when Gestalt fails.
std::optional<SInt32> systemVersion() {
    SInt32 version = 0;
    // Each hexadecimal digit after the leading 10 is one part of the version, so 0x1039 is 10.3.9
    // and 0x1030 to 0x103F spans all of 10.3.
    if (Gestalt(gestaltSystemVersion, &version) != noErr) return std::nullopt;
    return version;
}

// The comparisons of the host rules over the host's normalised identity.
class Host {
public:
    // Keeps a reference, not a copy, so a Host must not outlive the identity it was made from.
    explicit Host(const TW_IDENTITY& app) : app_(app) {}

    bool nameIs(const PascalRow& row) const { return QLTWAIN_KV582N_180100::strComp(row.data(), app_.ProductName); }
    // Compares only the first n characters, so longer names that begin like the row match too;
    // nameIs needs the whole name.
    bool nameStarts(const PascalRow& row, int n) const {
        return QLTWAIN_KV582N_180100::strComp2(row.data(), app_.ProductName, n);
    }
    bool makerIs(const PascalRow& row) const { return QLTWAIN_KV582N_180100::strComp(row.data(), app_.Manufacturer); }
    bool makerStarts(const PascalRow& row, int n) const {
        return QLTWAIN_KV582N_180100::strComp2(row.data(), app_.Manufacturer, n);
    }
    bool familyIs(const PascalRow& row) const { return QLTWAIN_KV582N_180100::strComp(row.data(), app_.ProductFamily); }

    bool microsoft() const { return makerStarts(kMicrosoft, kMicrosoftPrefix); }
    bool adobeMaker() const { return makerStarts(kAdobeManufacturer, kAdobeManufacturerPrefix); }
    // Maker and family must both match along with one of the two names; the name alone is not
    // enough to recognise this host.
    bool omniPage() const {
        return makerIs(kOmniPageSEManufacturer) && familyIs(kOmniPageSEFamily) &&
               (nameIs(kOmniPageSEName) || nameIs(kOmniPageSE2Name));
    }
    bool yondeKoko() const { return makerIs(kYondeKokoManufacturer) && familyIs(kYondeKokoFamily); }
    bool pageManager() const { return makerIs(kPageManagerManufacturer) && nameIs(kPageManagerName); }
    // The prefix is the full length of "Image Capture", so "Image Capture TWAIN" matches here as
    // well. Questions 2 and 13 use nameIs to keep the two apart.
    bool imageCapture() const { return nameStarts(kImageCapture, kImageCapturePrefix); }
    bool dravensholmeEX() const { return nameStarts(kDravensholmeEX, kDravensholmeEXPrefix); }
    bool canvas() const { return nameStarts(kCanvas, kCanvasPrefix); }
    // Thirteen characters cover "Adobe Acrobat" and leave out the version digit, so "Adobe Acrobat
    // 9" matches. A host named just "Adobe" does not, and is asked for separately through
    // kAcrobat6.
    bool acrobat() const { return nameStarts(kAcrobat7, kAcrobatPrefix); }
    bool photoshop() const { return nameStarts(kAdobeName, kAdobeNamePrefix); }
    bool pressgard() const { return makerIs(kPKTPressgardManufacturer) && nameIs(kPKTPressgardName); }

private:
    const TW_IDENTITY& app_;
};

}  // namespace

// Reads the stored host identity afresh on each call. Numbers that share a return have the same
// answer today but stay separate questions for their callers. Most answers depend on the host
// alone; 6, 7, 13 and 25 can also depend on the system version, and 6 on the state of closing.
bool QLTWAIN_KV582N_180100::appManipulation(int question) {
    const Host host(mQLAppIdentity);
    switch (question) {
    case 0:
    case 19: return host.omniPage();
    case 1: return host.adobeMaker();
    case 2: {
        // Never yes: it only slows the pending-transfer answer down for two hosts.
        if (host.nameIs(kImageCapture)) {
            auto v = systemVersion();
            // Only 10.3.x is slowed down, by two sleeps of 500 ms, one second in all. When the
            // version cannot be read there is no delay.
            if (v && *v >= 0x1030 && *v <= 0x103F) {
                ns::sleepFor(kImageCaptureDelay);
                ns::sleepFor(kImageCaptureDelay);
            }
        } else if (host.nameIs(kTigarImageCapture)) {
            ns::sleepFor(kTigarImageCaptureDelay);
        }
        return false;
    }
    case 3:
    case 4:
    case 9:
    case 17:
    case 21: return host.microsoft();
    // Yes for every host but this one, unknown hosts included.
    case 5: return !host.nameIs(kToolbox5);
    case 6: {
        // A close request that was made or is about to be made decides the answer before the host
        // is looked at.
        if (mCalledCloseDSReq || mCloseDSReqWillCall) return true;
        if (host.microsoft() || host.nameIs(kYomitoriKakumei) || host.nameIs(kToolbox5) || host.yondeKoko() ||
            host.omniPage() || host.canvas() || host.nameIs(kAcrobat6) || host.acrobat())
            return true;
        if (!host.imageCapture()) return false;
        // Image Capture hosts get yes below 10.3 in any close mode, and from 10.3 on only while
        // mCloseQuilloraUI is not 0. So 0x1028 gives yes, 0x1040 with mode 0 gives no, and an
        // unreadable version gives no.
        auto v = systemVersion();
        return v && (*v < 0x1030 || mCloseQuilloraUI != 0);
    }
    case 7: {
        auto v = systemVersion();
        return host.nameIs(kTWAINBridge) && v && *v > 0x103F;
    }
    case 8: return host.nameIs(kTWAINBridge);
    case 10: return host.nameIs(kToolbox5);
    case 11: return host.nameIs(kDravensholme) || host.dravensholmeEX() || host.nameIs(kToolbox);
    case 12: return host.nameIs(kDravensholmeYX);
    case 13: {
        auto v = systemVersion();
        return host.nameIs(kImageCapture) && v && *v >= 0x1028 && *v <= 0x103F;
    }
    case 14: return host.microsoft() || host.nameIs(kDravensholme) || host.dravensholmeEX();
    case 15:
    case 22: return host.pageManager();
    case 16: return host.nameIs(kImageReady);
    case 18:
        // Yes for a host that matches none of these rules. It is not the same as being absent from
        // the table: ImageReady, Pressgard and the PhotoStudio rows are not listed here and so get
        // yes. Adding a host to the list changes its answer to no.
        return !(host.microsoft() || host.nameIs(kYomitoriKakumei) || host.nameIs(kToolbox5) || host.yondeKoko() ||
                 host.omniPage() || host.canvas() || host.nameIs(kAcrobat6) || host.acrobat() || host.adobeMaker() ||
                 host.photoshop() || host.nameIs(kToolbox) || host.nameIs(kDravensholme) || host.dravensholmeEX() ||
                 host.imageCapture() || host.nameIs(kTWAINBridge) || host.pageManager() || host.nameIs(kReadiris));
    case 20: return host.yondeKoko();
    case 23: return host.dravensholmeEX();
    case 24: return host.nameIs(kReadiris);
    case 25: {
        auto v = systemVersion();
        // The version condition binds to the first host only. The second gets yes on any version,
        // even when Gestalt fails.
        return (host.nameIs(kTWAINBridge) && v && *v > 0x105F) || host.nameIs(kToolbox5);
    }
    case 26: return host.pressgard();
    default:
        // Numbers outside the table, 27 and up included, answer no.
        return false;
    }
}

void QLTWAIN_KV582N_180100::setTwainALMInfo(cf::Dictionary dic) {
    if (!dic) return;
    const Host host(mQLAppIdentity);
    int number = kAppOther;
    // The first match wins, and a host that matches nothing keeps kAppOther. The plain
    // "Dravensholme" name is shorter than the EX prefix and so is logged as other.
    if (host.dravensholmeEX() || host.nameIs(kDravensholmeYX))
        number = kAppDravensholmeEX;
    else if (host.nameIs(kPhotoStudio))
        number = kAppPhotoStudio;
    else if (host.pageManager())
        number = kAppPageManager;
    else if (host.nameIs(kYomitoriKakumei))
        number = kAppYomitori;
    else if (host.omniPage())
        number = kAppOmniPage;
    else if (host.adobeMaker() || host.photoshop())
        number = kAppAdobe;
    else if (host.microsoft())
        number = kAppMicrosoft;
    else if (host.nameIs(kTWAINBridge) || host.imageCapture())
        number = kAppImageCapture;
    dic.set(ds::alm::kTwainAppName, number);

    // The default stays when the bundle, its table or the key is missing, so the language entry is
    // written in every case.
    std::string langId(ds::alm::kNoLangId);
    if (auto bundle = cf::Bundle::bundleWithIdentifier(ds::kTWAINID)) {
        if (auto table = bundle->stringsTable(ds::kUserInterfaceTable)) {
            auto it = table->find(ds::alm::kLangId);
            if (it != table->end()) langId = it->second;
        }
    }
    dic.set(ds::alm::kLangId, langId);
}

bool QLTWAIN_KV582N_180100::imageReverse(int bitsPerPixel) {
    const Host host(mQLAppIdentity);
    // These two hosts get reversed one-bit images whatever the pixel flavour; at other depths they
    // follow mPixelFlavor like the rest.
    if (bitsPerPixel == 1 && (host.nameIs(kYomitoriKakumei) || host.canvas())) return true;
    return mPixelFlavor == TWPF_VANILLA;
}
