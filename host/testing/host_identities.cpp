/*
 * Builds the identity records that tests present as a calling host and reads their text back. A
 * row found by name in a constant table becomes a record whose manufacturer, family and product
 * strings take the chosen form, and identityText tells the forms apart by the first byte. No state
 * is kept between calls.
 */
#include "host/testing/host_identities.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace twain_testing {

// The header's declaration repeats the count 23, so a new row changes both. With too few
// initialisers the remaining rows would have empty names, and hostRow("") would match one.
const std::array<HostRow, 23> kHostRows = {{
    {"TWAINBridge", "", "", "TWAINBridge"},
    {"ImageCapture", "", "", "Image Capture"},
    {"TigarImageCapture", "", "", "Image Capture TWAIN"},
    {"OmniPageSE", "Working Group", "Direct-Connect", "Sample Application"},
    {"OmniPageSE2", "Working Group", "Direct-Connect", "OmniPage Pro X"},
    {"Adobe", "Adobe Systems, Inc", "", "Adobe Photoshop"},
    {"ImageReady", "", "", "ImageReady"},
    {"Acrobat6", "", "", "Adobe"},
    {"Acrobat7", "", "", "Adobe Acrobat 7"},
    {"Toolbox", "", "", "Tavoline Toolbox"},
    {"Toolbox5", "", "", "Tavoline Toolbox5.0"},
    {"Dravensholme", "", "", "Dravensholme"},
    {"DravensholmeEX", "", "", "Dravensholme EX"},
    {"DravensholmeYX", "", "", "Dravensholme EX YX"},
    {"PKTPressgard", "Pelva", "", "Pressgard"},
    {"Microsoft", "Microsoft", "", ""},
    {"PhotoStudio", "", "", "PhotoStudio"},
    {"PhotoStudio6", "", "", "ArcSoft PhotoStudio"},
    {"PageManager", "NewSoftInc", "", "ScanModule"},
    {"YondeKoko", "A.I.SOFT,INC.", "OCR", ""},
    {"YomitoriKakumei", "", "", "YomiTwainProxy"},
    {"Canvas", "", "", "Canvas 9"},
    {"Readiris", "", "", "Readiris"},
}};

const HostRow kGenericHost = {"Generic", "Quillora Tests", "Harness", "Generic Host"};

namespace {

// Clearing first leaves zeros after the text. Pascal "Adobe" becomes the byte 5 and five letters;
// the cap of 32 keeps the length within what identityText accepts as one.
void setString(TW_STR32& field, std::string_view text, StringForm form) {
    std::memset(field, 0, sizeof field);
    if (form == StringForm::Pascal) {
        std::size_t n = std::min<std::size_t>(text.size(), 32);
        field[0] = static_cast<char>(n);
        std::memcpy(field + 1, text.data(), n);
    } else {
        std::memcpy(field, text.data(), std::min(text.size(), sizeof field));
    }
}

}  // namespace

TW_IDENTITY makeIdentity(std::string_view manufacturer, std::string_view productFamily, std::string_view productName,
                         StringForm form) {
    TW_IDENTITY id{};
    id.Version.MajorNum = 1;
    id.Version.MinorNum = 0;
    id.Version.Language = TWLG_USA;
    id.Version.Country = TWCY_USA;
    // The version text is zero-terminated whichever form the other strings take.
    setString(id.Version.Info, "1.0", StringForm::ZeroTerminated);
    id.ProtocolMajor = TWON_PROTOCOLMAJOR;
    id.ProtocolMinor = TWON_PROTOCOLMINOR;
    id.SupportedGroups = DG_CONTROL | DG_IMAGE | DF_APP2;
    setString(id.Manufacturer, manufacturer, form);
    setString(id.ProductFamily, productFamily, form);
    setString(id.ProductName, productName, form);
    return id;
}

TW_IDENTITY hostIdentity(const HostRow& row, StringForm form) {
    return makeIdentity(row.manufacturer, row.productFamily, row.productName, form);
}

const HostRow& hostRow(std::string_view row) {
    for (const auto& r : kHostRows)
        if (r.row == row) return r;
    if (row == kGenericHost.row) return kGenericHost;
    std::abort();
}

// The view points into the field, so the identity must outlive it. Read unsigned, a byte above 127
// cannot turn negative and pass for a length.
std::string_view identityText(const TW_STR32& field) {
    auto first = static_cast<unsigned char>(field[0]);
    if (first <= 32) return std::string_view(field + 1, first);
    return std::string_view(field, strnlen(field, sizeof field));
}

}  // namespace twain_testing
