// The single pass of the parser: set-up, the pass over the document, path matching and storing
// the results. Every read of the document is bounded by its length.
#include "devices/lld/runtime/zrvs.h"
#include "devices/lld/xml/clxml_steps.h"
#include "devices/lld/xml/ivec_namespace.h"

#include <cstring>

extern "C" const ClXmlNameSpace clNsTable[5] = {
    {QL_IVEC_NS_COMMON, "ivec", nullptr, 0}, {QL_IVEC_NS_VENDOR, "vpx", nullptr, 0},
    {QL_IVEC_NS_PRINT, "pktn", nullptr, 0},  {QL_IVEC_NS_VENDOR_2010, "ikw", nullptr, 0},
    {nullptr, nullptr, nullptr, 0},
};

namespace {

constexpr int kVendor2010Entry = 3;  // values may match across prefixes in this namespace only

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool equalSpans(const char* a, uint32_t aLength, const char* b, uint32_t bLength) {
    return aLength == bLength && (aLength == 0 || std::memcmp(a, b, aLength) == 0);
}

uint32_t nameLength(const char* s, uint32_t length) {
    uint32_t n = 0;
    while (n < length && !isSpace(s[n])) ++n;
    return n;
}

// Offset of the first c at or after from, or -1.
int64_t findByte(const ClXmlDocument* doc, uint32_t from, char c) {
    if (from >= doc->length) return -1;
    const void* hit = std::memchr(doc->text + from, c, doc->length - from);
    return hit ? static_cast<const char*>(hit) - doc->text : -1;
}

int64_t findText(const ClXmlDocument* doc, uint32_t from, const char* pattern) {
    if (from >= doc->length) return -1;
    const void* hit = ZRVSForwardSearchData(doc->text + from, static_cast<int32_t>(doc->length - from), pattern,
                                            static_cast<int32_t>(std::strlen(pattern)));
    return hit ? static_cast<const char*>(hit) - doc->text : -1;
}

// Grows a zeroed array to hold at least need elements.
template <class T>
bool reserve(T*& array, uint32_t& capacity, uint64_t need) {
    if (need <= capacity) return true;
    uint64_t n = capacity ? capacity : 8;
    while (n < need) n *= 2;
    if (n > UINT32_MAX) return false;
    auto* grown = static_cast<T*>(ZRVSNewPTRX(static_cast<size_t>(n) * sizeof(T)));
    if (!grown) return false;
    if (array) std::memcpy(static_cast<void*>(grown), array, capacity * sizeof(T));
    ZRVSDisposePTRX(array);
    array = grown;
    capacity = static_cast<uint32_t>(n);
    return true;
}

bool appendPath(ClXmlParserData* p, const char* s, uint32_t n) {
    if (!reserve(p->path, p->pathCapacity, uint64_t{p->pathLength} + n + 1)) return false;
    if (n) std::memcpy(p->path + p->pathLength, s, n);
    p->pathLength += n;
    p->path[p->pathLength] = '\0';
    return true;
}

// The name with a declared prefix replaced by the table's nickname.
bool appendNormalisedName(ClXmlParserData* p, const char* name, uint32_t length) {
    const auto* colon = static_cast<const char*>(std::memchr(name, ':', length));
    if (colon && colon > name) {
        const int32_t entry = ClXmlIsKnownNicknameNs(p, name, static_cast<uint32_t>(colon - name));
        if (entry >= 0) {
            const char* nick = p->nsTable[entry].nickname;
            return appendPath(p, nick, static_cast<uint32_t>(std::strlen(nick))) &&
                   appendPath(p, colon, static_cast<uint32_t>(name + length - colon));
        }
    }
    return appendPath(p, name, length);
}

// Whether a name from the document, prefix normalised, equals a name already in the path.
bool normalisedNameEquals(ClXmlParserData* p, const char* pathName, uint32_t pathNameLength, const char* name,
                          uint32_t length) {
    const auto* colon = static_cast<const char*>(std::memchr(name, ':', length));
    if (colon && colon > name) {
        const int32_t entry = ClXmlIsKnownNicknameNs(p, name, static_cast<uint32_t>(colon - name));
        if (entry >= 0) {
            const char* nick = p->nsTable[entry].nickname;
            const auto nickLength = static_cast<uint32_t>(std::strlen(nick));
            const auto rest = static_cast<uint32_t>(name + length - colon);
            return pathNameLength == nickLength + rest && std::memcmp(pathName, nick, nickLength) == 0 &&
                   std::memcmp(pathName + nickLength, colon, rest) == 0;
        }
    }
    return equalSpans(pathName, pathNameLength, name, length);
}

// Steps of a path, split at "/" outside double quotes.
struct StepIterator {
    ClXmlParserData* parser;
    const char* at;
    uint32_t left;
    bool done;

    StepIterator(ClXmlParserData* p, const char* path, uint32_t length)
        : parser(p), at(path), left(length), done(length == 0) {}

    bool next(const char*& step, uint32_t& stepLength) {
        if (done) return false;
        step = at;
        stepLength = ClXmlFirstElementLengthOfPath(parser, at, left);
        if (stepLength < left) {
            at += stepLength + 1;
            left -= stepLength + 1;
        } else {
            done = true;
        }
        return true;
    }
};

// Attributes of one path step: name, or name="value" (value with its quotes).
struct StepAttribute {
    const char* name;
    uint32_t nameLength;
    const char* value;
    uint32_t valueLength;
    bool hasValue;
};

struct StepAttributeIterator {
    const char* at;
    const char* end;

    StepAttributeIterator(const char* step, uint32_t length)
        : at(step + nameLength(step, length)), end(step + length) {}

    void skipSpace() {
        while (at < end && isSpace(*at)) ++at;
    }
    bool next(StepAttribute& a) {
        skipSpace();
        if (at >= end) return false;
        a.name = at;
        while (at < end && *at != '=' && !isSpace(*at)) ++at;
        a.nameLength = static_cast<uint32_t>(at - a.name);
        skipSpace();
        a.hasValue = at < end && *at == '=';
        a.value = nullptr;
        a.valueLength = 0;
        if (!a.hasValue) return true;
        ++at;
        skipSpace();
        a.value = at;
        if (at < end && *at == '"') {
            const auto* close = static_cast<const char*>(std::memchr(at + 1, '"', static_cast<size_t>(end - at - 1)));
            at = close ? close + 1 : end;
        } else {
            while (at < end && !isSpace(*at)) ++at;
        }
        a.valueLength = static_cast<uint32_t>(at - a.value);
        return true;
    }
};

int32_t addMatch(ClXmlTarget* t, uint32_t serial, uint32_t offset, uint32_t length, int32_t status) {
    if (!reserve(t->matches, t->matchCapacity, uint64_t{t->matchCount} + 1)) return kClXmlErrMemory;
    t->matches[t->matchCount++] = ClXmlMatch{serial, offset, length, status};
    return kClXmlNoErr;
}

bool currentPathEquals(ClXmlParserData* p, const ClXmlTarget* t) {
    return ClXmlStoreValuePathCompare(p, t->path, t->pathLength, p->path, p->pathLength) == 1;
}

int32_t parse(uint32_t flags, const ClXmlRequest* request, const ClXmlListRequest* list, ClXmlRequest* storeRequest,
              ClXmlListRequest* storeList) {
    ClXmlParserData* parser = nullptr;
    int32_t r = ClXmlInitializeParserData(&parser, flags, request, list);
    if (r != kClXmlNoErr) return r;
    r = ClXmlParse(parser);
    const int32_t stored = ClXmlStoreParserData(parser, storeRequest, storeList);
    ClXmlUnInitializeParserData(parser);
    return r != kClXmlNoErr ? r : stored;
}

}  // namespace

extern "C" {

void* ClXmlMemAlloc(size_t size) { return ZRVSNewPTRX(size); }

void ClXmlMemFree(void* p) { ZRVSDisposePTRX(p); }

void ClXmlClearPath(ClXmlParserData* parser) {
    if (!parser) return;
    ClXmlMemFree(parser->path);
    parser->path = nullptr;
    parser->pathLength = 0;
    parser->pathCapacity = 0;
}

int32_t ClXmlInitializeNameSpaceTable(ClXmlNameSpace** table) {
    if (!table) return 0;
    *table = static_cast<ClXmlNameSpace*>(ClXmlMemAlloc(sizeof clNsTable));
    if (!*table) return 0;
    std::memcpy(*table, clNsTable, sizeof clNsTable);
    return 1;
}

void ClXmlUnInitializeNameSpaceTable(ClXmlNameSpace* table) { ClXmlMemFree(table); }

int32_t ClXmlInitializeParserData(ClXmlParserData** parser, uint32_t flags, const ClXmlRequest* request,
                                  const ClXmlListRequest* listRequest) {
    if (!parser) return kClXmlErrParam;
    *parser = nullptr;
    if ((request != nullptr) == (listRequest != nullptr)) return kClXmlErrParam;
    const char* text = request ? request->document : listRequest->document;
    const uint32_t length = request ? request->documentLength : listRequest->documentLength;
    const uint32_t count = request ? request->entryCount : listRequest->entryCount;
    const bool hasEntries = request ? request->entries != nullptr : listRequest->entries != nullptr;
    if (!text || length == 0 || length > INT32_MAX || count == 0 || !hasEntries) return kClXmlErrParam;
    auto entryPath = [&](uint32_t i, uint32_t* pathLength) {
        *pathLength = request ? request->entries[i].pathLength : listRequest->entries[i].pathLength;
        return request ? request->entries[i].path : listRequest->entries[i].path;
    };
    uint32_t firstLength = 0;
    if (!entryPath(0, &firstLength) || firstLength == 0) return kClXmlErrParam;

    auto* p = static_cast<ClXmlParserData*>(ClXmlMemAlloc(sizeof(ClXmlParserData)));
    if (!p) return kClXmlErrMemory;
    p->flags = flags;
    p->document = static_cast<ClXmlDocument*>(ClXmlMemAlloc(sizeof(ClXmlDocument)));
    p->targets = static_cast<ClXmlTarget*>(ClXmlMemAlloc(sizeof(ClXmlTarget) * count));
    if (!ClXmlInitializeNameSpaceTable(&p->nsTable) || !p->document || !p->targets) {
        ClXmlUnInitializeParserData(p);
        return kClXmlErrMemory;
    }
    p->document->text = text;
    p->document->length = length;
    p->targetCount = count;
    for (uint32_t i = 0; i < count; ++i) {
        ClXmlTarget& t = p->targets[i];
        uint32_t pathLength = 0;
        const char* path = entryPath(i, &pathLength);
        if (!path || pathLength == 0) continue;  // reported as -9 when a value is recorded
        t.path = static_cast<char*>(ClXmlMemAlloc(uint64_t{pathLength} + 1));
        if (!t.path) {
            ClXmlUnInitializeParserData(p);
            return kClXmlErrMemory;
        }
        std::memcpy(t.path, path, pathLength);
        t.pathLength = pathLength;
        // An attribute request: the last step's first attribute without a value.
        StepIterator steps(p, t.path, t.pathLength);
        const char* step = nullptr;
        uint32_t stepLength = 0;
        const char* last = nullptr;
        uint32_t lastLength = 0;
        while (steps.next(step, stepLength)) {
            last = step;
            lastLength = stepLength;
        }
        StepAttributeIterator attributes(last, lastLength);
        StepAttribute a;
        while (attributes.next(a)) {
            if (!a.hasValue) {
                t.attributeRequest = 1;
                t.attributeName = a.name;
                t.attributeNameLength = a.nameLength;
                break;
            }
        }
    }
    *parser = p;
    return kClXmlNoErr;
}

void ClXmlUnInitializeParserData(ClXmlParserData* parser) {
    if (!parser) return;
    ClXmlClearPath(parser);
    ClXmlUnInitializeNameSpaceTable(parser->nsTable);
    ClXmlMemFree(parser->document);
    if (parser->targets) {
        for (uint32_t i = 0; i < parser->targetCount; ++i) {
            ClXmlMemFree(parser->targets[i].path);
            ClXmlMemFree(parser->targets[i].matches);
        }
    }
    ClXmlMemFree(parser->targets);
    ClXmlMemFree(parser->attributes);
    ClXmlMemFree(parser);
}

int32_t ClXmlSearchStartPoint(ClXmlParserData* parser) {
    const ClXmlDocument* doc = parser->document;
    if (doc->length < 6) return kClXmlErrShort;
    const int64_t at = findText(doc, 0, "<?xml");
    if (at < 0 || at + 5 >= doc->length || !isSpace(doc->text[at + 5])) return kClXmlErrNoDeclaration;
    if (at != 0) {
        parser->document->stop = static_cast<uint32_t>(at);
        return kClXmlErrLateDeclaration;
    }
    return kClXmlNoErr;
}

int32_t ClXmlParse(ClXmlParserData* parser) {
    if (!parser || !parser->document) return kClXmlErrParam;
    int32_t r = ClXmlSearchStartPoint(parser);
    if (r != kClXmlNoErr) return r;
    const ClXmlDocument* doc = parser->document;
    parser->position = 0;
    parser->rootClosed = 0;
    for (;;) {
        while (parser->position < doc->length && isSpace(doc->text[parser->position])) ++parser->position;
        if (parser->position >= doc->length) break;
        r = doc->text[parser->position] == '<' ? ClXmlCheckElement(parser) : ClXmlPrsParameter(parser);
        if (r != kClXmlNoErr || parser->rootClosed) break;
    }
    parser->document->stop = parser->position;
    ClXmlClearPath(parser);
    // A document that ends before its root element closes was cut off: never a success.
    if (r == kClXmlNoErr && !parser->rootClosed) r = kClXmlErrShort;
    return r;
}

int32_t ClXmlCheckElement(ClXmlParserData* parser) {
    const ClXmlDocument* doc = parser->document;
    const uint32_t at = parser->position;
    if (uint64_t{at} + 1 >= doc->length) return kClXmlErrBadMarkup;
    const char kind = doc->text[at + 1];
    if (kind == '!') {
        if (doc->length - at > 9 && std::memcmp(doc->text + at, "<![CDATA[", 9) == 0) {
            const int64_t close = findText(doc, at + 9, "]]>");
            if (close < 0) return kClXmlErrMissingDelimiter;
            const int32_t r = ClXmlStoreValue(parser, at + 9, static_cast<uint32_t>(close - (at + 9)));
            parser->position = static_cast<uint32_t>(close + 3);
            return r;
        }
        if (uint64_t{at} + 2 >= doc->length || doc->text[at + 2] == '>') return kClXmlErrShort;
        const int64_t gt = findByte(doc, at + 2, '>');
        if (gt < 0) return kClXmlErrMissingDelimiter;
        parser->position = static_cast<uint32_t>(gt + 1);
        return kClXmlNoErr;
    }
    if (kind == '?') {
        const int64_t gt = findByte(doc, at + 2, '>');
        if (gt < 0) return kClXmlErrMissingDelimiter;
        parser->position = static_cast<uint32_t>(gt + 1);
        return kClXmlNoErr;
    }
    if (isLetter(kind) || kind == '/') {
        const int64_t gt = findByte(doc, at + 1, '>');
        if (gt < 0) return kClXmlErrMissingDelimiter;
        parser->markupEnd = static_cast<uint32_t>(gt);
        return kind == '/' ? ClXmlPrsEndElement(parser) : ClXmlPrsStartElement(parser);
    }
    return kClXmlErrBadMarkup;
}

int32_t ClXmlPrsStartElement(ClXmlParserData* parser) {
    const char* text = parser->document->text;
    const uint32_t lt = parser->position;
    const uint32_t begin = lt + 1;
    uint32_t end = parser->markupEnd;
    const bool emptyElement = end > begin && text[end - 1] == '/';
    if (emptyElement) --end;
    while (end > begin && isSpace(text[end - 1])) --end;
    uint32_t elementNameLength = 0;
    int32_t r = ClXmlSplit_Element(parser, begin, end, &elementNameLength);
    if (r != kClXmlNoErr) return r;
    ++parser->serial;
    r = ClXmlAddPath(parser, '/', text + begin, elementNameLength);
    if (r != kClXmlNoErr) return r;
    bool ordinary = false;
    for (uint32_t i = 0; i < parser->attributeCount; ++i) {
        r = ClXmlExtractAttribute(parser, &parser->attributes[i]);
        if (r != kClXmlNoErr) return r;
        ordinary = ordinary || parser->attributes[i].ordinary;
    }
    if (ordinary && (r = ClXmlStoreAttValue(parser)) != kClXmlNoErr) return r;
    parser->position = parser->markupEnd + 1;
    if (!emptyElement) return kClXmlNoErr;
    if ((r = ClXmlChkTargetPathOnly(parser, kClXmlStatusEmptyElement, lt)) != kClXmlNoErr) return r;
    int32_t wasRoot = 0;
    if ((r = ClXmlRemovePath(parser, nullptr, 0, &wasRoot)) != kClXmlNoErr) return r;
    if (wasRoot) {
        if (!(parser->flags & kClXmlFlagGeneric) && !equalSpans(text + begin, elementNameLength, "cmd", 3))
            return kClXmlErrRoot;
        parser->rootClosed = 1;
    }
    return kClXmlNoErr;
}

int32_t ClXmlPrsEndElement(ClXmlParserData* parser) {
    const char* text = parser->document->text;
    const uint32_t lt = parser->position;
    const uint32_t begin = lt + 2;
    const uint32_t length = parser->markupEnd > begin ? parser->markupEnd - begin : 0;
    if (ClXmlChkTargetPathOnly(parser, kClXmlStatusEmptyAtEndTag, lt) != kClXmlNoErr) return kClXmlErrParam;
    int32_t wasRoot = 0;
    const int32_t r = ClXmlRemovePath(parser, text + begin, length, &wasRoot);
    if (r != kClXmlNoErr) return r;
    parser->position = parser->markupEnd + 1;
    if (wasRoot) {
        // The root must close exactly as "</cmd>".
        if (!(parser->flags & kClXmlFlagGeneric) && !equalSpans(text + begin, length, "cmd", 3)) return kClXmlErrRoot;
        parser->rootClosed = 1;
    }
    return kClXmlNoErr;
}

int32_t ClXmlPrsParameter(ClXmlParserData* parser) {
    const ClXmlDocument* doc = parser->document;
    const uint32_t begin = parser->position;
    const int64_t lt = findByte(doc, begin, '<');
    if (lt < 0) return kClXmlErrMissingDelimiter;
    auto end = static_cast<uint32_t>(lt);
    while (end > begin && isSpace(doc->text[end - 1])) --end;
    const int32_t r = ClXmlStoreValue(parser, begin, end - begin);
    parser->position = static_cast<uint32_t>(lt);
    return r;
}

int32_t ClXmlSplit_Element(ClXmlParserData* parser, uint32_t begin, uint32_t end, uint32_t* elementNameLength) {
    const char* text = parser->document->text;
    const uint32_t n = nameLength(text + begin, end - begin);
    if (n == 0) return kClXmlErrBadMarkup;
    *elementNameLength = n;
    parser->attributeCount = 0;
    uint32_t at = begin + n;
    for (;;) {
        while (at < end && isSpace(text[at])) ++at;
        if (at >= end) break;
        ClXmlAttribute a{};
        const auto* eq = static_cast<const char*>(std::memchr(text + at, '=', end - at));
        uint32_t nameEnd = eq ? static_cast<uint32_t>(eq - text) : end;
        while (nameEnd > at && isSpace(text[nameEnd - 1])) --nameEnd;
        a.nameOffset = at;
        a.nameLength = nameEnd - at;
        at = eq ? static_cast<uint32_t>(eq - text) + 1 : end;
        const auto* open = at < end ? static_cast<const char*>(std::memchr(text + at, '"', end - at)) : nullptr;
        if (open) {
            const auto openAt = static_cast<uint32_t>(open - text);
            const auto* close = static_cast<const char*>(std::memchr(open + 1, '"', end - openAt - 1));
            if (!close) return kClXmlErrBadMarkup;
            a.hasValue = 1;
            a.valueOffset = openAt;
            a.valueLength = static_cast<uint32_t>(close - open) + 1;
            at = static_cast<uint32_t>(close - text) + 1;
        } else {
            at = end;  // no quoted value: the attribute is refused when examined
        }
        if (!reserve(parser->attributes, parser->attributeCapacity, uint64_t{parser->attributeCount} + 1))
            return kClXmlErrMemory;
        parser->attributes[parser->attributeCount++] = a;
    }
    return kClXmlNoErr;
}

int32_t ClXmlExtractAttribute(ClXmlParserData* parser, ClXmlAttribute* a) {
    const char* text = parser->document->text;
    const char* name = text + a->nameOffset;
    if (a->nameLength == 0 || nameLength(name, a->nameLength) != a->nameLength || !a->hasValue ||
        std::memchr(text + a->valueOffset, '<', a->valueLength))
        return kClXmlErrBadAttribute;
    if (a->nameLength >= 5 && std::memcmp(name, "xmlns", 5) == 0) {
        const bool prefixed = a->nameLength > 6 && name[5] == ':';
        return ClXmlPickupNamespace(parser, prefixed ? name + 6 : name + a->nameLength,
                                    prefixed ? a->nameLength - 6 : 0, text + a->valueOffset, a->valueLength);
    }
    const uint32_t nameStart = parser->pathLength + 1;  // after the separator
    const int32_t r = ClXmlAddPath(parser, ' ', name, a->nameLength);
    if (r != kClXmlNoErr) return r;
    a->pathNameOffset = nameStart;
    a->pathNameLength = parser->pathLength - nameStart;
    a->ordinary = 1;
    if (!appendPath(parser, "=", 1) || !appendPath(parser, text + a->valueOffset, a->valueLength))
        return kClXmlErrMemory;
    return kClXmlNoErr;
}

int32_t ClXmlPickupNamespace(ClXmlParserData* parser, const char* prefix, uint32_t prefixLength, const char* uri,
                             uint32_t uriLength) {
    const char* bare = nullptr;
    uint32_t bareLength = 0;
    ClXmlPare_AttValue(parser, uri, uriLength, &bare, &bareLength);
    for (ClXmlNameSpace* ns = parser->nsTable; ns->uri; ++ns) {
        if (ClXmlCompare_Uri(parser, ns->uri, static_cast<uint32_t>(std::strlen(ns->uri)), bare, bareLength)) {
            if (!ns->prefix) {
                ns->prefix = prefix;
                ns->prefixLength = prefixLength;
            }
            break;
        }
    }
    return kClXmlNoErr;
}

int32_t ClXmlAddPath(ClXmlParserData* parser, char separator, const char* name, uint32_t length) {
    if (parser->pathLength == 0) {
        if (!(parser->flags & kClXmlFlagGeneric) && (length < 3 || std::memcmp(name, "cmd", 3) != 0))
            return kClXmlErrRoot;
        return appendPath(parser, name, length) ? kClXmlNoErr : kClXmlErrMemory;
    }
    return appendPath(parser, &separator, 1) && appendNormalisedName(parser, name, length) ? kClXmlNoErr
                                                                                           : kClXmlErrMemory;
}

int32_t ClXmlRemovePath(ClXmlParserData* parser, const char* endName, uint32_t endNameLength, int32_t* wasRoot) {
    if (parser->pathLength == 0) return kClXmlErrEndTagMismatch;
    int64_t lastSlash = -1;
    bool quoted = false;
    for (uint32_t i = 0; i < parser->pathLength; ++i) {
        if (parser->path[i] == '"')
            quoted = !quoted;
        else if (parser->path[i] == '/' && !quoted)
            lastSlash = i;
    }
    const uint32_t stepBegin = static_cast<uint32_t>(lastSlash + 1);
    const char* step = parser->path + stepBegin;
    const uint32_t stepNameLength = nameLength(step, parser->pathLength - stepBegin);
    if (endName && !normalisedNameEquals(parser, step, stepNameLength, endName, nameLength(endName, endNameLength)))
        return kClXmlErrEndTagMismatch;
    *wasRoot = lastSlash < 0;
    parser->pathLength = lastSlash < 0 ? 0 : static_cast<uint32_t>(lastSlash);
    parser->path[parser->pathLength] = '\0';
    return kClXmlNoErr;
}

int32_t ClXmlStoreValue(ClXmlParserData* parser, uint32_t offset, uint32_t length) {
    for (uint32_t i = 0; i < parser->targetCount; ++i) {
        ClXmlTarget* t = &parser->targets[i];
        if (!t->path) {
            t->status = kClXmlErrNoPath;
            return kClXmlErrNoPath;
        }
        if (t->attributeRequest) continue;
        if (currentPathEquals(parser, t)) {
            if (addMatch(t, parser->serial, offset, length, kClXmlStatusFound) != kClXmlNoErr) return kClXmlErrMemory;
            t->status = kClXmlStatusFound;
        } else if (t->status == kClXmlStatusUnseen) {
            t->status = kClXmlStatusNotFound;
        }
    }
    return kClXmlNoErr;
}

int32_t ClXmlStoreAttValue(ClXmlParserData* parser) {
    for (uint32_t i = 0; i < parser->targetCount; ++i) {
        ClXmlTarget* t = &parser->targets[i];
        if (!t->path) {
            t->status = kClXmlErrNoPath;
            return kClXmlErrNoPath;
        }
        if (!t->attributeRequest) continue;
        uint32_t offset = 0;
        uint32_t length = 0;
        if (currentPathEquals(parser, t) && ClXmlChkTargetPathRequestAttValue(parser, t, &offset, &length)) {
            if (addMatch(t, parser->serial, offset, length, kClXmlStatusFound) != kClXmlNoErr) return kClXmlErrMemory;
            t->status = kClXmlStatusFound;
        } else if (t->status == kClXmlStatusUnseen) {
            t->status = kClXmlStatusNotFound;
        }
    }
    return kClXmlNoErr;
}

int32_t ClXmlChkTargetPathRequestAttValue(ClXmlParserData* parser, const ClXmlTarget* t, uint32_t* offset,
                                          uint32_t* length) {
    for (uint32_t i = 0; i < parser->attributeCount; ++i) {
        const ClXmlAttribute& a = parser->attributes[i];
        if (a.ordinary &&
            equalSpans(parser->path + a.pathNameOffset, a.pathNameLength, t->attributeName, t->attributeNameLength)) {
            *offset = a.valueOffset;
            *length = a.valueLength;
            return 1;
        }
    }
    return 0;
}

int32_t ClXmlChkTargetPathOnly(ClXmlParserData* parser, int32_t status, uint32_t offset) {
    for (uint32_t i = 0; i < parser->targetCount; ++i) {
        ClXmlTarget* t = &parser->targets[i];
        if (!t->path || t->attributeRequest) continue;
        bool matchedHere = false;
        for (uint32_t m = 0; m < t->matchCount && !matchedHere; ++m)
            matchedHere = t->matches[m].serial == parser->serial;
        if (matchedHere || !currentPathEquals(parser, t)) continue;
        if (addMatch(t, parser->serial, offset, 0, status) != kClXmlNoErr) return kClXmlErrMemory;
        if (t->status != kClXmlStatusFound) t->status = status;
        return kClXmlNoErr;  // one empty value per call
    }
    return kClXmlNoErr;
}

uint32_t ClXmlFirstElementLengthOfPath(ClXmlParserData*, const char* path, uint32_t pathLength) {
    bool quoted = false;
    for (uint32_t i = 0; i < pathLength; ++i) {
        if (path[i] == '"')
            quoted = !quoted;
        else if (path[i] == '/' && !quoted)
            return i;
    }
    return pathLength;
}

int32_t ClXmlStoreValuePathCompare(ClXmlParserData* parser, const char* target, uint32_t targetLength,
                                   const char* current, uint32_t currentLength) {
    if (!target || !current) return 0;
    StepIterator t(parser, target, targetLength);
    StepIterator c(parser, current, currentLength);
    for (;;) {
        const char* ts = nullptr;
        const char* cs = nullptr;
        uint32_t tl = 0;
        uint32_t cl = 0;
        const bool moreT = t.next(ts, tl);
        const bool moreC = c.next(cs, cl);
        if (!moreT || !moreC) return moreT == moreC ? 1 : 0;
        if (!ClXmlCompare_Tag(parser, ts, tl, cs, cl) || !ClXmlCompare_Attribute(parser, ts, tl, cs, cl)) return 0;
    }
}

int32_t ClXmlCompare_Tag(ClXmlParserData*, const char* a, uint32_t aLength, const char* b, uint32_t bLength) {
    return equalSpans(a, nameLength(a, aLength), b, nameLength(b, bLength)) ? 1 : 0;
}

int32_t ClXmlCompare_Attribute(ClXmlParserData* parser, const char* targetStep, uint32_t targetLength,
                               const char* currentStep, uint32_t currentLength) {
    uint32_t targetCount = 0;
    uint32_t currentCount = 0;
    bool anyValueless = false;
    StepAttribute a;
    for (StepAttributeIterator it(currentStep, currentLength); it.next(a);) ++currentCount;
    for (StepAttributeIterator it(targetStep, targetLength); it.next(a);) {
        ++targetCount;
        anyValueless = anyValueless || !a.hasValue;
        bool found = false;
        StepAttribute b;
        for (StepAttributeIterator jt(currentStep, currentLength); !found && jt.next(b);)
            found = equalSpans(a.name, a.nameLength, b.name, b.nameLength) &&
                    (!a.hasValue ||
                     (b.hasValue && ClXmlCompare_AttValue(parser, a.value, a.valueLength, b.value, b.valueLength)));
        if (!found) return 0;
    }
    if (targetCount == 0) return currentCount == 0 ? 1 : 0;
    return anyValueless || targetCount == currentCount ? 1 : 0;
}

void ClXmlPare_AttValue(ClXmlParserData*, const char* value, uint32_t length, const char** out, uint32_t* outLength) {
    if (length >= 2 && value[0] == '"' && value[length - 1] == '"') {
        ++value;
        length -= 2;
    }
    while (length > 0 && isSpace(value[0])) {
        ++value;
        --length;
    }
    while (length > 0 && isSpace(value[length - 1])) --length;
    *out = value;
    *outLength = length;
}

void ClXmlSplit_QName(ClXmlParserData*, const char* value, uint32_t length, ClXmlQName* out) {
    const auto* colon = static_cast<const char*>(std::memchr(value, ':', length));
    if (!colon) {
        *out = ClXmlQName{nullptr, 0, value, length};
        return;
    }
    const auto prefixLength = static_cast<uint32_t>(colon - value);
    *out = ClXmlQName{value, prefixLength, colon + 1, length - prefixLength - 1};
}

int32_t ClXmlCompare_AttValue(ClXmlParserData* parser, const char* a, uint32_t aLength, const char* b,
                              uint32_t bLength) {
    const char* av = nullptr;
    const char* bv = nullptr;
    uint32_t al = 0;
    uint32_t bl = 0;
    ClXmlPare_AttValue(parser, a, aLength, &av, &al);
    ClXmlPare_AttValue(parser, b, bLength, &bv, &bl);
    ClXmlQName step;
    ClXmlQName doc;
    ClXmlSplit_QName(parser, av, al, &step);
    ClXmlSplit_QName(parser, bv, bl, &doc);
    const bool samePrefix =
        (!step.prefix && !doc.prefix) ||
        (step.prefix && doc.prefix && equalSpans(step.prefix, step.prefixLength, doc.prefix, doc.prefixLength));
    const bool localsEqual = equalSpans(step.local, step.localLength, doc.local, doc.localLength);
    if (samePrefix) return localsEqual ? 1 : 0;
    if (parser->flags & kClXmlFlagGeneric) return 0;
    // Values of the 2010 vendor namespace compare by their local parts across its prefixes.
    const ClXmlNameSpace& ns = parser->nsTable[kVendor2010Entry];
    const bool stepOk = !step.prefix || equalSpans(step.prefix, step.prefixLength, ns.nickname,
                                                   static_cast<uint32_t>(std::strlen(ns.nickname)));
    const bool docOk =
        !doc.prefix || (ns.prefix && equalSpans(doc.prefix, doc.prefixLength, ns.prefix, ns.prefixLength));
    return stepOk && docOk && localsEqual ? 1 : 0;
}

int32_t ClXmlCompare_Uri(ClXmlParserData*, const char* a, uint32_t aLength, const char* b, uint32_t bLength) {
    if (aLength > 0 && a[aLength - 1] == '/') --aLength;
    if (bLength > 0 && b[bLength - 1] == '/') --bLength;
    return equalSpans(a, aLength, b, bLength) ? 1 : 0;
}

int32_t ClXmlIsKnownNicknameNs(ClXmlParserData* parser, const char* prefix, uint32_t prefixLength) {
    // Exact equality: a declared "ab" must not claim the prefix "a".
    for (int32_t i = 0; parser->nsTable[i].uri; ++i) {
        const ClXmlNameSpace& ns = parser->nsTable[i];
        if (ns.prefix && equalSpans(ns.prefix, ns.prefixLength, prefix, prefixLength)) return i;
    }
    return -1;
}

int32_t ClXmlStoreParserData(ClXmlParserData* parser, ClXmlRequest* request, ClXmlListRequest* listRequest) {
    if (!parser || (request != nullptr) == (listRequest != nullptr)) return kClXmlErrParam;
    const uint32_t count = request ? request->entryCount : listRequest->entryCount;
    if (count != parser->targetCount) return kClXmlErrParam;
    auto statusOf = [](const ClXmlTarget& t) {
        return t.status == kClXmlStatusUnseen ? kClXmlStatusNotFound : t.status;
    };
    if (request) {
        request->restartOffset = parser->document->stop;
        for (uint32_t i = 0; i < count; ++i) {
            const ClXmlTarget& t = parser->targets[i];
            ClXmlRequestEntry& e = request->entries[i];
            if (t.matchCount > 0) {
                e.foundOffset = t.matches[0].offset;
                e.foundLength = t.matches[0].length;
                e.status = t.matches[0].status;
            } else {
                e.foundOffset = 0;
                e.foundLength = 0;
                e.status = statusOf(t);
            }
        }
        return kClXmlNoErr;
    }
    listRequest->restartOffset = parser->document->stop;
    for (uint32_t i = 0; i < count; ++i)
        if (listRequest->entries[i].pairs) return kClXmlErrParam;
    for (uint32_t i = 0; i < count; ++i) {
        const ClXmlTarget& t = parser->targets[i];
        ClXmlListEntry& e = listRequest->entries[i];
        e.pairCount = 0;
        if (t.matchCount == 0) {
            e.status = statusOf(t);
            continue;
        }
        e.pairs = static_cast<ClXmlListPair*>(ClXmlMemAlloc(sizeof(ClXmlListPair) * t.matchCount));
        if (!e.pairs) return kClXmlErrMemory;
        e.status = t.matches[0].status;
        for (uint32_t m = 0; m < t.matchCount; ++m) {
            e.pairs[m] = ClXmlListPair{t.matches[m].offset, t.matches[m].length};
            if (t.matches[m].length > 0) e.status = kClXmlStatusFound;
        }
        e.pairCount = t.matchCount;
    }
    return kClXmlNoErr;
}

int32_t ClXmlRequestParameter(ClXmlRequest* request) {
    return request ? parse(0, request, nullptr, request, nullptr) : kClXmlErrParam;
}

int32_t ClComXmlRequestParameter(ClXmlRequest* request) {
    return request ? parse(kClXmlFlagGeneric, request, nullptr, request, nullptr) : kClXmlErrParam;
}

int32_t ClXmlRequestParameterList(ClXmlListRequest* request) {
    if (!request || !request->entries) return kClXmlErrParam;
    for (uint32_t i = 0; i < request->entryCount; ++i)
        if (request->entries[i].pairs) return kClXmlErrParam;
    return parse(0, nullptr, request, nullptr, request);
}

void ClXmlRequestParameterListFree(ClXmlListRequest* request) {
    if (!request || !request->entries) return;
    for (uint32_t i = 0; i < request->entryCount; ++i) {
        ClXmlMemFree(request->entries[i].pairs);
        request->entries[i].pairs = nullptr;
        request->entries[i].pairCount = 0;
    }
}

int32_t ClXmlReplaceParameter(ClXmlRequest* request) {
    const int32_t r = ClXmlRequestParameter(request);
    return r != kClXmlNoErr ? r : ClXmlWrite(request);
}

}  // extern "C"
