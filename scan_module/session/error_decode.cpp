#include "scan_module/session/error_decode.h"

namespace {

struct Entry {
    std::int32_t message;
    std::int32_t detail;
};

// The module byte: a message and a first detail.
Entry moduleEntry(unsigned module) {
    switch (module) {
    case 0x02:
    case 0x0A:
    case 0x0B: return {1209, 0};
    case 0x03: return {1205, 8};
    case 0x04: return {1208, 51};
    case 0x05: return {1205, 16};
    case 0x06: return {1205, 61};
    case 0x07: return {1205, 38};
    case 0x08: return {1205, 60};
    case 0x09: return {1205, 39};
    case 0x0C: return {1205, 19};
    case 0x0D: return {1205, 9};
    case 0x0E: return {1216, 56};
    case 0x0F: return {1209, 44};
    case 0x20: return {1209, 43};
    case 0x30: return {1205, 57};
    case 0x60: return {1205, 58};
    case 0x70: return {1205, 59};
    default: return {0, 0};
    }
}

// The category byte; false when the category leaves the module's answer alone.
bool categoryEntry(unsigned category, Entry& out) {
    switch (category) {
    case 0x01: out = {1216, 30}; return true;
    case 0x03:
    case 0x08:
    case 0x09: out = {1209, 0}; return true;
    case 0x04: out = {1216, 31}; return true;
    case 0x05: out = {1216, 33}; return true;
    case 0x06: out = {1216, 34}; return true;
    case 0x07: out = {1216, 35}; return true;
    case 0x0A: out = {1208, 0}; return true;
    case 0x0B: out = {1104, 0}; return true;
    case 0x0C: out = {10001, 0}; return true;
    case 0x0D: out = {10002, 0}; return true;
    case 0x0E: out = {10000, 0}; return true;
    case 0x0F: out = {1326, 0}; return true;
    case 0x20: out = {10003, 0}; return true;
    case 0x30: out = {1421, 0}; return true;
    default: return false;
    }
}

// Years 2008 and 2009.
std::int32_t deviceMessage2008(unsigned cls, unsigned detail, bool is0x100000, std::int32_t type, std::int32_t flag,
                               bool y2009) {
    switch (cls) {
    case 1: return flag != 0 ? 1701 : 1206;
    case 9: return 1230;
    case 103: return 1232;
    case 104: return 1213;
    case 105: return is0x100000 ? 1211 : 1251;
    case 107: return 1215;
    case 110: return 1224;
    case 111: return 1231;
    case 118: return 1250;
    case 120: return 1245;
    case 140: return 1629;
    case 141: return 1246;
    case 142: return 1454;
    case 143:
    case 178: return 1217;
    case 144: return 1239;
    case 145: return flag != 0 ? 1709 : 1243;
    case 146: return flag != 0 ? 1710 : 1244;
    case 147: return 1248;
    case 151: return y2009 && detail == 101 ? 1423 : 1205;
    case 152: return 1207;
    case 155: return 1206;
    case 156: return 1249;
    case 157: return 1714;
    case 164: return 1300;
    case 179: return 1210;
    case 182: return 1466;
    case 189: return 1238;
    case 190:
    case 191: return 1633;
    case 248: return y2009 && detail == 1 ? 9000 : 1700;
    case 249: return type != 0 || flag == 0 ? 1610 : 1712;
    case 250: return 1240;
    case 252: return 1401;
    default: return 1205;
    }
}

// Class 1 of the other years (also class 150 when type is not 1).
Entry class1(std::int32_t type, std::int32_t flag, std::int32_t kind, std::int32_t detail) {
    if (type == 2) return {1610, 150};
    if (type == 1) return {1206, detail};
    if (flag == 1) return {1708, detail};
    if (kind == 1) return {1234, detail};
    return {1223, detail};
}

// Any other year: message and first detail (the class unless said).
Entry deviceEntryOther(unsigned cls, bool is0x100000, std::int32_t type, std::int32_t flag, std::int32_t kind,
                       std::int32_t year, std::int32_t step2Message) {
    const auto c = static_cast<std::int32_t>(cls);
    switch (cls) {
    case 1: return class1(type, flag, kind, c);
    case 150: return type == 1 ? Entry{1610, 150} : class1(type, flag, kind, 150);
    case 101:
    case 155:
    case 162:
    case 172:
    case 173:
        if (type == 1 || type == 2) return {1206, c};
        if (year == 2004 && cls == 162) return {1237, c};
        if (flag == 1) return {kind == 1 ? 1707 : 1701, c};
        return {1206, c};
    case 9: return {1230, c};
    case 103: return {1232, c};
    case 105: return {is0x100000 ? 1211 : 1251, c};
    case 107: return {1221, c};
    case 110: return {1224, c};
    case 111: return {1231, c};
    case 112: return {flag == 1 ? 1702 : 1622, c};
    case 113: return {flag == 1 ? 1703 : 1623, c};
    case 114: return {flag == 1 ? 1704 : 1624, c};
    case 116:
    case 117: return {1628, c};
    case 118: return {1250, c};
    case 119: return {1610, c};
    case 140: return {1629, c};
    case 178: return {1217, c};
    case 179: return {kind == 2 ? 1238 : 1210, c};
    case 182: return {1466, c};
    case 189: return {step2Message, c};
    case 249: return {1610, c};
    case 250: return {1205, c};
    case 252: return type == 1 || flag == 0 ? Entry{1401, c} : Entry{1700, 0};
    default: return {1205, c};
    }
}

}  // namespace

void DecodeError(std::int32_t code, TwainErrorInfo* out, std::int32_t type, std::int32_t flag, std::int32_t kind,
                 std::int32_t year) {
    if (!out) return;
    const auto u = static_cast<std::uint32_t>(code);
    const unsigned module = (u >> 24) & 0xFF;
    const unsigned category = (u >> 16) & 0xFF;
    const bool is0x100000 = code == kSMErrorDeviceClass105;
    unsigned cls = module == 0x01 ? (u >> 8) & 0xFF : 0;
    if (is0x100000) cls = 105;
    const unsigned detail = u & 0xFF;

    Entry e = moduleEntry(module);
    Entry c;
    if (categoryEntry(category, c)) {
        e.message = c.message;
        if (e.detail == 0) e.detail = c.detail;
    }
    if (cls == 0) {
        *out = TwainErrorInfo{e.message, e.detail, static_cast<std::int32_t>(u & 0xFFFF), 0};
        return;
    }
    if (year == 2008 || year == 2009) {
        const bool y2009 = year == 2009;
        const std::int32_t message = deviceMessage2008(cls, detail, is0x100000, type, flag, y2009);
        const auto c32 = static_cast<std::int32_t>(cls);
        *out = y2009 ? TwainErrorInfo{message, 2, c32, static_cast<std::int32_t>(detail)}
                     : TwainErrorInfo{message, c32, 0, 0};
        return;
    }
    const Entry d = deviceEntryOther(cls, is0x100000, type, flag, kind, year, e.message);
    *out = TwainErrorInfo{d.message, d.detail, 0, 0};
}
