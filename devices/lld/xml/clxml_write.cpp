// The rewriter: writes a parsed document with the entries' replacements into the output buffer.
#include "devices/lld/xml/clxml_steps.h"

#include <cstring>

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Copies n bytes to out at *at unless that would pass the capacity.
bool put(char* out, uint32_t capacity, uint32_t* at, const char* src, uint64_t n) {
    // n has 64 bits, so the sum is formed in 64 bits and cannot wrap around to a small value that
    // would pass the check.
    if (*at + n > capacity) return false;
    if (n) std::memcpy(out + *at, src, static_cast<size_t>(n));
    *at += static_cast<uint32_t>(n);
    return true;
}

// An entry with text is replaced by its length alone. The two empty statuses are needed because
// such entries have length 0 but still mark a place for a value; an entry that was not found has
// neither and is skipped.
bool replaces(const ClXmlRequestEntry& e) {
    return e.replacement &&
           (e.foundLength > 0 || e.status == kClXmlStatusEmptyAtEndTag || e.status == kClXmlStatusEmptyElement);
}

}  // namespace

extern "C" {

// Returns 1 and fills tag when offset is at an empty-element tag, otherwise 0. For "<a/>" at
// offset 10 the end is 13, the slash 12, and the name starts at 11 with length 1.
int32_t ClXmlCheckEmptyTagSpec(const char* document, uint32_t documentLength, uint32_t offset, ClXmlEmptyTag* tag) {
    if (!document || !tag || offset >= documentLength || document[offset] != '<') return 0;
    const auto* gt = static_cast<const char*>(std::memchr(document + offset, '>', documentLength - offset));
    if (!gt) return 0;
    const auto end = static_cast<uint32_t>(gt - document);
    // The distance check rejects "<>", where the byte before the ">" would be the "<" itself.
    if (end < offset + 2 || document[end - 1] != '/') return 0;
    uint32_t nameEnd = offset + 1;
    while (nameEnd < end - 1 && !isSpace(document[nameEnd])) ++nameEnd;
    if (nameEnd == offset + 1) return 0;
    *tag = ClXmlEmptyTag{offset, end - 1, end, offset + 1, nameEnd - offset - 1};
    return 1;
}

// Returns the number of bytes written, or 0 if they do not fit; out may then hold a part of them.
uint32_t ClXmlExpandEmptyElement(const char* document, const ClXmlEmptyTag* tag, const char* value,
                                 uint32_t valueLength, char* out, uint32_t outCapacity) {
    // "<name attrs/>" becomes "<name attrs>" value "</name>".
    uint32_t at = 0;
    if (!put(out, outCapacity, &at, document + tag->begin, tag->slash - tag->begin) ||
        !put(out, outCapacity, &at, ">", 1) || !put(out, outCapacity, &at, value, valueLength) ||
        !put(out, outCapacity, &at, "</", 2) ||
        !put(out, outCapacity, &at, document + tag->nameOffset, tag->nameLength) || !put(out, outCapacity, &at, ">", 1))
        return 0;
    return at;
}

// Works in two passes over the entries in document order: the first checks ranges and adds up the
// final length, the second writes. outputLength is the capacity on entry and the written length on
// success; if the buffer is too small it becomes the needed length.
int32_t ClXmlWrite(ClXmlRequest* request) {
    if (!request || !request->output || request->outputLength == 0 || !request->entries || request->entryCount == 0 ||
        !request->document)
        return kClXmlErrParam;
    const char* doc = request->document;
    const uint32_t docLength = request->documentLength;
    const uint32_t capacity = request->outputLength;
    const uint32_t count = request->entryCount;
    ClXmlRequestEntry* entries = request->entries;

    // order holds entry indexes, so the caller's array is not rearranged. tags is indexed by entry
    // number, not by sorted position.
    auto* order = static_cast<uint32_t*>(ClXmlMemAlloc(sizeof(uint32_t) * count));
    auto* tags = static_cast<ClXmlEmptyTag*>(ClXmlMemAlloc(sizeof(ClXmlEmptyTag) * count));
    auto finish = [&](int32_t r) {
        ClXmlMemFree(order);
        ClXmlMemFree(tags);
        return r;
    };
    if (!order || !tags) return finish(kClXmlErrMemory);
    for (uint32_t i = 0; i < count; ++i) {
        order[i] = i;
        // Insertion sort by found offset. Only a strictly greater offset is moved, so entries with
        // equal offsets stay in request order.
        for (uint32_t j = i; j > 0 && entries[order[j - 1]].foundOffset > entries[order[j]].foundOffset; --j) {
            const uint32_t t = order[j];
            order[j] = order[j - 1];
            order[j - 1] = t;
        }
    }
    uint32_t copied = 0;
    // If the measuring pass fails, the output therefore holds the unchanged document, cut at the
    // capacity.
    put(request->output, capacity, &copied, doc, docLength < capacity ? docLength : capacity);

    // Signed, because a replacement shorter than the found text lowers the sum.
    int64_t needed = docLength;
    for (uint32_t k = 0; k < count; ++k) {
        const ClXmlRequestEntry& e = entries[order[k]];
        if (!replaces(e)) continue;
        // Offsets may come from a caller, not a parse: each must lie inside the document.
        if (uint64_t{e.foundOffset} + e.foundLength > docLength) return finish(kClXmlErrParam);
        needed += int64_t{e.replacementLength} - e.foundLength;
        if (e.status == kClXmlStatusEmptyElement) {
            if (!ClXmlCheckEmptyTagSpec(doc, docLength, e.foundOffset, &tags[order[k]])) return finish(kClXmlErrParam);
            // The end tag adds "</", the name and ">", while the "/" goes away. "<a/>" with "7"
            // takes 4 + 1 + 1 + 2 = 8 bytes, as in "<a>7</a>".
            needed += tags[order[k]].nameLength + 2;
        }
    }
    if (needed > capacity) {
        request->outputLength = needed > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(needed);
        return finish(kClXmlErrBufferTooSmall);
    }

    char* out = request->output;
    uint32_t outAt = 0;
    uint32_t docAt = 0;
    for (uint32_t k = 0; k < count; ++k) {
        ClXmlRequestEntry& e = entries[order[k]];
        if (!replaces(e)) {
            // docAt and outAt mark the same point in both texts. With docAt 100 and outAt 103, an
            // unreplaced value at 120 will be at 123.
            e.outputOffset = e.foundOffset >= docAt ? outAt + (e.foundOffset - docAt) : e.foundOffset;
            continue;
        }
        const bool expand = e.status == kClXmlStatusEmptyElement;
        const ClXmlEmptyTag& tag = tags[order[k]];
        const uint32_t begin = expand ? tag.begin : e.foundOffset;
        // This also keeps the unsigned begin - docAt below from wrapping.
        if (begin < docAt) return finish(kClXmlErrParam);  // overlapping replacements
        if (!put(out, capacity, &outAt, doc + docAt, begin - docAt)) return finish(kClXmlErrBufferTooSmall);
        if (expand) {
            const uint32_t n =
                ClXmlExpandEmptyElement(doc, &tag, e.replacement, e.replacementLength, out + outAt, capacity - outAt);
            if (n == 0) return finish(kClXmlErrBufferTooSmall);
            // The value starts after the copied start of the tag and the added ">", so this is
            // computed before outAt moves on.
            e.outputOffset = outAt + (tag.slash - tag.begin) + 1;
            outAt += n;
            docAt = tag.end + 1;
        } else {
            e.outputOffset = outAt;
            if (!put(out, capacity, &outAt, e.replacement, e.replacementLength)) return finish(kClXmlErrBufferTooSmall);
            docAt = e.foundOffset + e.foundLength;
        }
        if (e.status == kClXmlStatusEmptyAtEndTag || e.status == kClXmlStatusEmptyElement) e.status = kClXmlStatusFound;
    }
    if (!put(out, capacity, &outAt, doc + docAt, docLength - docAt)) return finish(kClXmlErrBufferTooSmall);
    request->outputLength = outAt;
    return finish(kClXmlNoErr);
}

}  // extern "C"
