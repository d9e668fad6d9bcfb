// The rows of the host-application table: the host names, as Pascal strings, that the host
// questions and the callback rules compare with the host's identity.
#pragma once

#include <array>
#include <string_view>

#include "platform/twain/twain.h"

namespace ds::hosts {

// A row string as the host's identity holds it: length byte, characters, zeros.
struct PascalRow {
    std::array<char, sizeof(TW_STR32)> bytes{};
    constexpr PascalRow(std::string_view text) {
        bytes[0] = static_cast<char>(text.size());
        for (std::size_t i = 0; i < text.size() && i + 1 < bytes.size(); ++i) bytes[i + 1] = text[i];
    }
    const char* data() const { return bytes.data(); }
};

inline constexpr PascalRow kTWAINBridge{"TWAINBridge"};
inline constexpr PascalRow kImageCapture{"Image Capture"};
inline constexpr PascalRow kTigarImageCapture{"Image Capture TWAIN"};
inline constexpr PascalRow kOmniPageSEManufacturer{"Working Group"};
inline constexpr PascalRow kOmniPageSEFamily{"Direct-Connect"};
inline constexpr PascalRow kOmniPageSEName{"Sample Application"};
inline constexpr PascalRow kOmniPageSE2Name{"OmniPage Pro X"};
inline constexpr PascalRow kAdobeManufacturer{"Adobe Systems, Inc"};
inline constexpr PascalRow kAdobeName{"Adobe Photoshop"};
inline constexpr PascalRow kImageReady{"ImageReady"};
inline constexpr PascalRow kAcrobat6{"Adobe"};
inline constexpr PascalRow kAcrobat7{"Adobe Acrobat 7"};
inline constexpr PascalRow kToolbox{"Tavoline Toolbox"};
inline constexpr PascalRow kToolbox5{"Tavoline Toolbox5.0"};
inline constexpr PascalRow kDravensholme{"Dravensholme"};
inline constexpr PascalRow kDravensholmeEX{"Dravensholme EX"};
inline constexpr PascalRow kDravensholmeYX{"Dravensholme EX YX"};
inline constexpr PascalRow kPKTPressgardManufacturer{"Pelva"};
inline constexpr PascalRow kPKTPressgardName{"Pressgard"};
inline constexpr PascalRow kMicrosoft{"Microsoft"};
inline constexpr PascalRow kPhotoStudio{"PhotoStudio"};
inline constexpr PascalRow kPhotoStudio6{"ArcSoft PhotoStudio"};
inline constexpr PascalRow kPageManagerManufacturer{"NewSoftInc"};
inline constexpr PascalRow kPageManagerName{"ScanModule"};
inline constexpr PascalRow kYondeKokoManufacturer{"A.I.SOFT,INC."};
inline constexpr PascalRow kYondeKokoFamily{"OCR"};
inline constexpr PascalRow kYomitoriKakumei{"YomiTwainProxy"};
inline constexpr PascalRow kCanvas{"Canvas 9"};
inline constexpr PascalRow kReadiris{"Readiris"};

// Prefix lengths of the rows that are compared by their beginning.
inline constexpr int kAdobeManufacturerPrefix = 18;
inline constexpr int kAdobeNamePrefix = 15;
inline constexpr int kAcrobatPrefix = 13;
inline constexpr int kMicrosoftPrefix = 9;
inline constexpr int kImageCapturePrefix = 13;
inline constexpr int kDravensholmeEXPrefix = 15;
inline constexpr int kCanvasPrefix = 6;

}  // namespace ds::hosts
