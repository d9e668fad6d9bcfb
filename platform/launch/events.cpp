/*
 * Turns events into XML property lists and back, within fixed bounds of size and depth. Encoding
 * checks the depth of the parameter, builds a dictionary of values and measures the written text.
 * Decoding goes the other way and treats its input as foreign: size and nesting are checked on the
 * raw text before the parser runs, then each field is checked for kind and range. A malformed
 * parameter refuses the whole event instead of being dropped.
 */
#include "platform/launch/events.h"

#include <atomic>

#include "platform/cf/plist.h"
#include "platform/cf/value.h"

namespace launch {

namespace {

// Levels of the property list around the parameter: the event dictionary and the 'odoc' file
// list or the parameter's own outer list.
constexpr int kEnvelopeLevels = 1;

// Lists are plist arrays, texts strings, integers integers and type codes a one-key dictionary,
// so that the list nesting of a parameter is the array nesting of the document.
constexpr char kTypeKey[] = "type";

// The outermost list counts as depth 1, so 32 lists inside each other pass and a 33rd fails. The
// walk stops at that list, which also bounds toValue, run only after this check.
bool fitsDepth(const Descriptor& d, int depth) {
    if (d.descriptorType != typeAEList) return true;
    if (depth > kMaxEventDepth) return false;
    for (const auto& item : d.items)
        if (!fitsDepth(item, depth + 1)) return false;
    return true;
}

cf::Value toValue(const Descriptor& d) {
    switch (d.descriptorType) {
    case typeAEList: {
        cf::Array items;
        for (const auto& item : d.items) items.push_back(toValue(item));
        return items;
    }
    case typeUnicodeText: return d.text;
    case typeType: {
        cf::Dictionary code;
        code.set(kTypeKey, fourCharText(d.typeCode));
        return code;
    }
    // Integers land here, as does a descriptor type not listed above.
    default: return cf::Value(std::int64_t{d.integer});
    }
}

// Takes exactly four bytes, the first becoming the highest: "quit" gives 0x71756974. A null
// pointer, which stands for a value that is no string, gives nullopt.
std::optional<OSType> codeFromText(const std::string* text) {
    if (text == nullptr || text->size() != 4) return std::nullopt;
    OSType code = 0;
    for (unsigned char c : *text) code = (code << 8) | c;
    return code;
}

// The inverse of toValue, with the same depth count starting at 1. One item that cannot be read
// refuses the whole list, so a caller does not get a shortened parameter.
std::optional<Descriptor> fromValue(const cf::Value& v, int depth) {
    switch (v.kind()) {
    case cf::Kind::Array: {
        if (depth > kMaxEventDepth) return std::nullopt;
        Descriptor list = Descriptor::list();
        for (const auto& item : v.array()) {
            auto d = fromValue(item, depth + 1);
            if (!d) return std::nullopt;
            list.items.push_back(std::move(*d));
        }
        return list;
    }
    case cf::Kind::String: return Descriptor::utxt(*v.string());
    case cf::Kind::Integer: {
        const auto n = v.intValue();
        // Property-list integers are 64 bits wide here. Checking before the cast refuses
        // 2147483648 instead of letting it turn into a negative number.
        if (n < INT32_MIN || n > INT32_MAX) return std::nullopt;
        return Descriptor::sInt32(static_cast<std::int32_t>(n));
    }
    case cf::Kind::Dictionary: {
        const auto dict = v.dictionary();
        // Only a dictionary with the type key and nothing else is a type code; an extra key
        // refuses it.
        const auto code = dict.size() == 1 ? codeFromText(dict.get(kTypeKey).string()) : std::nullopt;
        if (!code) return std::nullopt;
        return Descriptor::type(*code);
    }
    default: return std::nullopt;
    }
}

// Counts element nesting before the parser sees the text, so that no parser recursion runs deeper
// than the bound allows. Texts cannot hold a raw '<', so tags are found by it alone.
bool nestingWithin(std::string_view xml, int maxDepth) {
    int depth = 0;
    for (std::size_t at = xml.find('<'); at != std::string_view::npos; at = xml.find('<', at + 1)) {
        // Matched by prefix, so that a tag with attributes counts as well.
        const auto rest = xml.substr(at);
        const bool open = rest.starts_with("<array") || rest.starts_with("<dict");
        const bool close = rest.starts_with("</array") || rest.starts_with("</dict");
        if (open) {
            const auto end = rest.find('>');
            if (end == std::string_view::npos) return false;
            // A self-closed element holds nothing and has no closing tag to take the level back,
            // so it must not be counted.
            if (rest[end - 1] == '/') continue;  // <array/>
            if (++depth > maxDepth) return false;
        } else if (close) {
            --depth;
        }
    }
    return true;
}

}  // namespace

// Highest byte first, the reverse of codeFromText: 0x71756974 gives "quit".
std::string fourCharText(OSType code) {
    std::string s(4, ' ');
    for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((code >> (24 - 8 * i)) & 0xFF);
    return s;
}

// Each of these makers sets the type and the one member that goes with it. The rest keep their
// defaults, which matters because equality compares every member, used or not.
Descriptor Descriptor::list(std::vector<Descriptor> items) {
    Descriptor d;
    d.descriptorType = typeAEList;
    d.items = std::move(items);
    return d;
}
Descriptor Descriptor::utxt(std::string text) {
    Descriptor d;
    d.descriptorType = typeUnicodeText;
    d.text = std::move(text);
    return d;
}
Descriptor Descriptor::type(OSType code) {
    Descriptor d;
    d.descriptorType = typeType;
    d.typeCode = code;
    return d;
}
Descriptor Descriptor::sInt32(std::int32_t value) {
    Descriptor d;
    d.descriptorType = typeSInt32;
    d.integer = value;
    return d;
}

std::int32_t nextReturnID() {
    static std::atomic<std::int32_t> next{1};
    std::int32_t id = next.fetch_add(1);
    // Atomic addition wraps instead of overflowing, so the value after 2147483647 is negative. 0
    // and below are not handed out, as receivers skip 0.
    if (id <= 0) {  // wrapped: start again at 1
        next = 2;
        id = 1;
    }
    return id;
}

AppleEvent makeEvent(OSType eventID, std::optional<Descriptor> propData) {
    AppleEvent event;
    event.eventID = eventID;
    event.returnID = nextReturnID();
    event.propData = std::move(propData);
    return event;
}

std::optional<std::string> encodeEvent(const AppleEvent& event) {
    if (event.propData && !fitsDepth(*event.propData, 1)) return std::nullopt;
    cf::Dictionary root;
    root.set("class", fourCharText(event.eventClass));
    root.set("id", fourCharText(event.eventID));
    root.set("returnID", cf::Value(std::int64_t{event.returnID}));
    root.set("flags", cf::Value(std::int64_t{event.launchFlags}));
    // An absent parameter leaves its key out, which the decoder tells apart from an empty list.
    if (event.propData) root.set(fourCharText(keyAEPropData), toValue(*event.propData));
    if (!event.files.empty()) {
        cf::Array files;
        for (const auto& f : event.files) files.push_back(f);
        root.set("files", files);
    }
    if (event.errorNumber) root.set(fourCharText(keyErrorNumber), cf::Value(std::int64_t{*event.errorNumber}));
    auto xml = cf::writePlist(root);
    // Measured on the written text, since markup and escapes add to it: one '<' in a text takes
    // four bytes as "&lt;".
    if (!xml || xml->size() > kMaxEventBytes) return std::nullopt;
    return xml;
}

std::optional<AppleEvent> decodeEvent(std::string_view bytes) {
    // Both bounds must be checked before readPlist, which would otherwise recurse as deep as the
    // sender likes. The extra level is the event dictionary: 32 arrays inside it make 33.
    if (bytes.size() > kMaxEventBytes || !nestingWithin(bytes, kMaxEventDepth + kEnvelopeLevels)) return std::nullopt;
    auto root = cf::readPlist(bytes);
    if (!root || root->kind() != cf::Kind::Dictionary) return std::nullopt;
    const auto dict = root->dictionary();
    AppleEvent event;
    const auto eventClass = codeFromText(dict.get("class").string());
    const auto eventID = codeFromText(dict.get("id").string());
    const auto returnID = dict.get("returnID");
    const auto flags = dict.get("flags");
    // Class, id and return id are required. Flags may be missing and then stay 0.
    if (!eventClass || !eventID || returnID.kind() != cf::Kind::Integer) return std::nullopt;
    const auto rid = returnID.intValue();
    if (rid < INT32_MIN || rid > INT32_MAX) return std::nullopt;
    event.eventClass = *eventClass;
    event.eventID = *eventID;
    event.returnID = static_cast<std::int32_t>(rid);
    if (flags.kind() == cf::Kind::Integer) event.launchFlags = static_cast<std::uint32_t>(flags.intValue());
    const auto prdt = dict.get(fourCharText(keyAEPropData));
    // No parameter is a valid event; one that is present but unreadable is not.
    if (!prdt.isNull()) {
        event.propData = fromValue(prdt, 1);
        if (!event.propData) return std::nullopt;
    }
    const auto files = dict.get("files");
    // A "files" entry of another kind is ignored, but within an array each item must be a string.
    if (files.kind() == cf::Kind::Array) {
        for (const auto& f : files.array()) {
            if (f.kind() != cf::Kind::String) return std::nullopt;
            event.files.push_back(*f.string());
        }
    }
    const auto errn = dict.get(fourCharText(keyErrorNumber));
    if (errn.kind() == cf::Kind::Integer) {
        const auto n = errn.intValue();
        if (n < INT32_MIN || n > INT32_MAX) return std::nullopt;
        event.errorNumber = static_cast<std::int32_t>(n);
    }
    return event;
}

// Nested lists are written by recursion, with a comma before each item but the first. Quotes
// inside a text are not escaped, so the result is for reading and not for parsing.
std::string describe(const Descriptor& d) {
    switch (d.descriptorType) {
    case typeAEList: {
        std::string s = "[";
        for (std::size_t i = 0; i < d.items.size(); ++i) s += (i ? ", " : "") + describe(d.items[i]);
        return s + "]";
    }
    case typeUnicodeText: return "\"" + d.text + "\"";
    case typeType: {
        // Appended piecewise: GCC 12 at -O3 warns falsely on "'" + std::string.
        std::string s(1, '\'');
        s += fourCharText(d.typeCode);
        s += '\'';
        return s;
    }
    default: return std::to_string(d.integer);
    }
}

}  // namespace launch
