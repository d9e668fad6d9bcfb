/*
 * Turns TWAIN numbers into the text of the macros that stand for them, and the name of a custom
 * capability back into its number. The functions from number to name hand a constant table of
 * their own to one shared linear search, which falls back to hexadecimal text when the number is
 * not listed. The capability table serves both directions, so an entry added there can at once be
 * printed and accepted by name. The tables are built at compile time and nothing is kept between
 * calls, so the functions can be called in any order.
 */
#include "host/twain-scan/twain_names.h"

#include <cstdio>
#include <utility>

namespace twain_scan {

namespace {

struct Name {
    unsigned value;
    const char* name;
};

// The # operator takes its argument unexpanded, so the text is the macro's name while the other
// use of x gives its number. The macro has to be named here directly: passed on through a second
// macro it would arrive expanded, and the text would be the number.
#define QL_NAME(x) \
    Name { x, #x }

constexpr Name kGroups[] = {QL_NAME(DG_CONTROL), QL_NAME(DG_IMAGE), QL_NAME(DG_AUDIO)};

// The kinds have separate tables because their numbers overlap: 1 is DG_CONTROL, DAT_CAPABILITY,
// MSG_GET and TWRC_FAILURE alike.
constexpr Name kDataTypes[] = {
    QL_NAME(DAT_NULL),          QL_NAME(DAT_CAPABILITY),     QL_NAME(DAT_EVENT),        QL_NAME(DAT_IDENTITY),
    QL_NAME(DAT_PARENT),        QL_NAME(DAT_PENDINGXFERS),   QL_NAME(DAT_SETUPMEMXFER), QL_NAME(DAT_SETUPFILEXFER),
    QL_NAME(DAT_STATUS),        QL_NAME(DAT_USERINTERFACE),  QL_NAME(DAT_XFERGROUP),    QL_NAME(DAT_CALLBACK),
    QL_NAME(DAT_IMAGEINFO),     QL_NAME(DAT_IMAGELAYOUT),    QL_NAME(DAT_IMAGEMEMXFER), QL_NAME(DAT_IMAGENATIVEXFER),
    QL_NAME(DAT_IMAGEFILEXFER), QL_NAME(DAT_SETUPFILEXFER2), QL_NAME(DAT_ENTRYPOINT)};

constexpr Name kMessages[] = {
    QL_NAME(MSG_NULL),           QL_NAME(MSG_GET),          QL_NAME(MSG_GETCURRENT), QL_NAME(MSG_GETDEFAULT),
    QL_NAME(MSG_GETFIRST),       QL_NAME(MSG_GETNEXT),      QL_NAME(MSG_SET),        QL_NAME(MSG_RESET),
    QL_NAME(MSG_QUERYSUPPORT),   QL_NAME(MSG_XFERREADY),    QL_NAME(MSG_CLOSEDSREQ), QL_NAME(MSG_CLOSEDSOK),
    QL_NAME(MSG_DEVICEEVENT),    QL_NAME(MSG_OPENDSM),      QL_NAME(MSG_CLOSEDSM),   QL_NAME(MSG_OPENDS),
    QL_NAME(MSG_CLOSEDS),        QL_NAME(MSG_USERSELECT),   QL_NAME(MSG_DISABLEDS),  QL_NAME(MSG_ENABLEDS),
    QL_NAME(MSG_ENABLEDSUIONLY), QL_NAME(MSG_PROCESSEVENT), QL_NAME(MSG_ENDXFER),    QL_NAME(MSG_REGISTER_CALLBACK),
    QL_NAME(MSG_INVOKE_CALLBACK)};

constexpr Name kReturnCodes[] = {QL_NAME(TWRC_SUCCESS),         QL_NAME(TWRC_FAILURE),   QL_NAME(TWRC_CHECKSTATUS),
                                 QL_NAME(TWRC_CANCEL),          QL_NAME(TWRC_DSEVENT),   QL_NAME(TWRC_NOTDSEVENT),
                                 QL_NAME(TWRC_XFERDONE),        QL_NAME(TWRC_ENDOFLIST), QL_NAME(TWRC_INFONOTSUPPORTED),
                                 QL_NAME(TWRC_DATANOTAVAILABLE)};

// A standard capability such as ICAP_BRIGHTNESS is not listed, so capName gives 0x1101 for it.
constexpr Name kCustomCaps[] = {QL_NAME(CCAP_COLORMATCHING),
                                QL_NAME(CCAP_MCROPSLANT),
                                QL_NAME(CCAP_LUNE),
                                QL_NAME(CCAP_MOIRE),
                                QL_NAME(CCAP_USM),
                                QL_NAME(CCAP_FILMMODE),
                                QL_NAME(CCAP_AUTOSCAN),
                                QL_NAME(CCAP_USECGAMMA),
                                QL_NAME(CCAP_CALIBRATIONLESS),
                                QL_NAME(CCAP_OUTPUTPROFILE),
                                QL_NAME(CCAP_RUZE),
                                QL_NAME(CCAP_ORIENTATION),
                                QL_NAME(CCAP_ROTATEREAR),
                                QL_NAME(CCAP_SOFTLUNE),
                                QL_NAME(CCAP_FILMTYPE),
                                QL_NAME(CCAP_FILMSCAN),
                                QL_NAME(CCAP_PULLPUSH),
                                QL_NAME(CCAP_IMAGEDOCTYPE),
                                QL_NAME(CCAP_JPEGCOMPRESSION),
                                QL_NAME(CCAP_HOSTERROR),
                                QL_NAME(CCAP_ORDERREJECTION),
                                QL_NAME(CCAP_SOURCETYPE),
                                QL_NAME(CCAP_MULTIPAGE),
                                QL_NAME(CCAP_REDUCESHOWTHROUGH),
                                QL_NAME(CCAP_IMAGEDOCTYPE2009),
                                QL_NAME(CCAP_DRAVENSHOLMESCANMODE),
                                QL_NAME(CCAP_AUTOIMAGEPROCESS),
                                QL_NAME(CCAP_ADFASYNCROREAD),
                                QL_NAME(CCAP_AUTOROTATEIMAGE)};

#undef QL_NAME

// N is deduced from the table, so a new entry needs no count changed. The first match wins.
template <std::size_t N>
std::string lookup(const Name (&table)[N], unsigned value) {
    for (const auto& n : table)
        if (n.value == value) return n.name;
    // Room enough for a 32-bit value: "0x", eight digits and the ending zero make 11.
    char hex[16];
    // Four digits are the least, not the most: 5 gives 0x0005 and 0x12345 stays whole.
    std::snprintf(hex, sizeof hex, "0x%04x", value);
    return hex;
}

}  // namespace

// The whole value is compared, so two groups joined as flags, 1 | 2, give 0x0003 and not two
// names.
std::string dgName(TW_UINT32 DG) { return lookup(kGroups, DG); }
std::string datName(TW_UINT16 DAT) { return lookup(kDataTypes, DAT); }
std::string msgName(TW_UINT16 MSG) { return lookup(kMessages, MSG); }
std::string rcName(TW_UINT16 rc) { return lookup(kReturnCodes, rc); }
std::string capName(TW_UINT16 cap) { return lookup(kCustomCaps, cap); }

std::optional<TW_UINT16> customCapabilityId(std::string_view name) {
    // The match is exact, case included. Numbers written as text are not understood here.
    for (const auto& n : kCustomCaps)
        if (name == n.name) return static_cast<TW_UINT16>(n.value);
    return std::nullopt;
}

}  // namespace twain_scan
