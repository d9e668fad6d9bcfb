/*
 * Converts between a dictionary description of a parameter container and its bytes, and derives
 * damaged containers for tests. parseSource fills a Source from the dictionary and build lays it
 * out as one buffer, while dumpContainer walks a buffer and produces a dictionary of the same
 * shape. Codecs supplied by the caller translate the sub-blocks whose tags they know.
 * malformedVariants edits a Source before building it, or patches the built bytes at positions
 * recorded in a Layout, and pairs the result with the code that searchChain has to return for it.
 */
#include "filters/common/ipp_source.h"

#include <charconv>
#include <cstring>

#include "platform/cf/value.h"

namespace ipp {

namespace {

// The address is worked out from the vector on each call, so these stay usable after the vector
// has grown and moved. They do not extend it: the bytes at `at` must already exist.
void put32(std::vector<std::uint8_t>& b, std::uint64_t at, std::uint32_t v) { Set32i(b.data() + at, v); }
void put16(std::vector<std::uint8_t>& b, std::uint64_t at, std::uint32_t v) { Set16i(b.data() + at, v); }

std::string hex(std::uint32_t v) {
    char s[16];
    std::snprintf(s, sizeof s, "0x%X", v);
    return s;
}

// Integers may be written as numbers or as "0x" texts.
bool number(const cf::Value& v, std::uint64_t max, std::uint64_t& out) {
    // Negative numbers are refused before the cast, which would turn them into huge unsigned
    // values.
    if (v.kind() == cf::Kind::Integer) {
        if (v.intValue() < 0 || static_cast<std::uint64_t>(v.intValue()) > max) return false;
        out = static_cast<std::uint64_t>(v.intValue());
        return true;
    }
    // At least one digit has to follow the prefix, so "0x" alone fails. from_chars does not accept
    // a prefix itself, hence the start at the third character, and the end check refuses trailing
    // text such as "0x12g". Values beyond 64 bits come back as an error in `ec`.
    const std::string* s = v.string();
    if (!s || s->size() < 3 || (*s)[0] != '0' || ((*s)[1] != 'x' && (*s)[1] != 'X')) return false;
    auto [end, ec] = std::from_chars(s->data() + 2, s->data() + s->size(), out, 16);
    return ec == std::errc() && end == s->data() + s->size() && out <= max;
}

// An absent key is a success and leaves `out` at the default the caller put there. `max` must fit
// into T, because the cast that follows the range check would otherwise drop high bits.
template <class T>
bool optionalNumber(const cf::Dictionary& d, const char* key, std::uint64_t max, T& out, std::string& error) {
    const cf::Value v = d.get(key);
    if (v.isNull()) return true;
    std::uint64_t n = 0;
    if (!number(v, max, n)) return error = std::string(key) + " wants an integer up to " + std::to_string(max), false;
    out = static_cast<T>(n);
    return true;
}

// The returned pointer refers to an element of `codecs` and is valid only as long as that vector
// is unchanged.
const SubBlockCodec* codecFor(const std::vector<SubBlockCodec>& codecs, std::string_view tag) {
    for (const SubBlockCodec& c : codecs)
        if (tag == c.tag) return &c;
    return nullptr;
}

// Tries three forms in a fixed order: "Bytes" is the finished sub-block, frame included, and wins
// over everything else; "Payload" is wrapped in a frame made from "Tag" and "Version"; without
// either, the codec for the tag encodes the remaining fields. Because "Bytes" is taken unchecked,
// a description can also carry a sub-block whose frame is broken.
bool parseSubBlock(const cf::Dictionary& d, const std::vector<SubBlockCodec>& codecs, std::vector<std::uint8_t>& out,
                   std::string& error) {
    // Held in named locals so that the values outlive the pointers taken from them below.
    const cf::Value rawValue = d.get("Bytes"), payloadValue = d.get("Payload");
    if (const cf::Bytes* raw = rawValue.data()) {
        out = *raw;
        return true;
    }
    const std::string tag = d.get("Tag").stringValue();
    // frameSubBlock copies exactly eight bytes from the pointer it gets, so a shorter tag must not
    // reach it. Shorter names have to be padded with blanks in the description.
    if (tag.size() != kTagBytes) return error = "Tag wants eight characters", false;
    if (const cf::Bytes* payload = payloadValue.data()) {
        std::uint32_t version = 0;
        if (!optionalNumber(d, "Version", 0xFFFFFFFFu, version, error)) return false;
        out = frameSubBlock(tag.c_str(), version, *payload);
        return true;
    }
    const SubBlockCodec* codec = codecFor(codecs, tag);
    if (!codec) return error = "no fields known for sub-block \"" + tag + "\" (give Payload)", false;
    return codec->encode(d, out, error);
}

// "KeyBytes" gives the 16 key bytes verbatim and takes precedence over "Key". It exists for keys
// that a text cannot carry; keyValue decides on the dump side which of the two is written.
bool parseProduct(const cf::Dictionary& d, const std::vector<SubBlockCodec>& codecs, Product& p, std::string& error) {
    const cf::Value keyBytes = d.get("KeyBytes"), keyText = d.get("Key");
    if (const cf::Bytes* raw = keyBytes.data()) {
        if (raw->size() != kKeyBytes) return error = "KeyBytes wants 16 bytes", false;
        std::memcpy(p.key.data(), raw->data(), kKeyBytes);
    } else {
        const std::string* key = keyText.string();
        if (!key || key->empty() || key->size() > kKeyBytes) return error = "Key wants 1 to 16 characters", false;
        // Copies just the characters given, so the rest of the array keeps what the fresh Product
        // holds. A key padded with blanks has to be written with its blanks, since the padding
        // matters when keys are compared.
        std::memcpy(p.key.data(), key->data(), key->size());
    }
    if (!optionalNumber(d, "Reserved", 0xFFFFFFFFu, p.reserved, error) ||
        !optionalNumber(d, "Reserved2", 0xFFFFu, p.reserved2, error) ||
        !optionalNumber(d, "SubId", 0xFFFFu, p.subId, error))
        return false;
    const cf::Dictionary sub = d.get("SubBlock").dictionary();
    if (!sub) return error = "SubBlock wants a dictionary", false;
    return parseSubBlock(sub, codecs, p.subBlock, error);
}

// Returns text only if parseProduct would rebuild the same 16 bytes from it: at least one
// character, all printable ASCII, and nothing but NULs after the first NUL. "ABC" followed by 13
// NULs becomes "ABC", and a blank-padded "ABC" becomes a text of 16 characters. "ABC", a NUL and
// then "X" stays raw, as does an all-NUL key, because an empty "Key" is refused when parsing.
cf::Value keyValue(const std::array<std::uint8_t, 16>& key) {
    std::size_t n = 0;
    while (n < key.size() && key[n] != 0) ++n;
    bool plain = n > 0;
    for (std::size_t i = n; i < key.size(); ++i) plain = plain && key[i] == 0;
    for (std::size_t i = 0; i < n; ++i) plain = plain && key[i] >= 0x20 && key[i] < 0x7F;
    if (plain) return cf::Value(std::string(reinterpret_cast<const char*>(key.data()), n));
    return cf::Value(cf::Bytes(key.begin(), key.end()));
}

cf::Dictionary subBlockSource(const std::uint8_t* p, std::uint64_t n, const std::vector<SubBlockCodec>& codecs) {
    cf::Dictionary d;
    // Below 32 bytes there is no room for a header and a trailer, so neither the tag nor the
    // fields behind it are read and the bytes are dumped raw.
    if (n >= kSubBlockHeaderBytes + kSubBlockTrailerBytes) {
        const std::string tag(reinterpret_cast<const char*>(p), kTagBytes);
        if (const SubBlockCodec* codec = codecFor(codecs, tag); codec && codec->decode(p, n, d)) return d;
        const IPPBlockRef ref{const_cast<std::uint8_t*>(p), n};
        const std::uint32_t version = Get32i(p + 8);
        if (CheckSubBlockFrame(ref, tag.c_str(), version) == 0 && Get32i(p + n - 12) == 0xFFFFFFFFu) {
            d.set("Tag", tag);
            d.set("Version", hex(version));
            d.set("Payload", cf::Bytes(p + kSubBlockHeaderBytes, p + n - kSubBlockTrailerBytes));
            return d;
        }
    }
    // The raw form puts no condition on the content, and parseSubBlock takes it back unchanged.
    d.set("Bytes", cf::Bytes(p, p + n));
    return d;
}

}  // namespace

// The size field counts the whole sub-block, not just the payload. With 8 bytes of payload the
// result has 40 bytes: header at 0, payload at 16, trailer tag at 24, the 0xFFFFFFFF word at 32
// and the end mark at 36. `tag` needs eight readable bytes but no terminator.
std::vector<std::uint8_t> frameSubBlock(const char tag[8], std::uint32_t version,
                                        const std::vector<std::uint8_t>& payload) {
    std::vector<std::uint8_t> b(kSubBlockHeaderBytes + payload.size() + kSubBlockTrailerBytes);
    std::memcpy(b.data(), tag, kTagBytes);
    put32(b, 8, version);
    put32(b, 12, static_cast<std::uint32_t>(b.size()));
    if (!payload.empty()) std::memcpy(b.data() + kSubBlockHeaderBytes, payload.data(), payload.size());
    const std::uint64_t t = b.size() - kSubBlockTrailerBytes;
    std::memcpy(b.data() + t, tag, kTagBytes);
    put32(b, t + 8, 0xFFFFFFFFu);
    std::memcpy(b.data() + t + 12, kEndMark, 4);
    return b;
}

// Lays out the header, the module directory and then each module block with its product directory
// and sub-blocks, without gaps or alignment. Two modules put the first block at 32 + 2 * 16 = 64;
// with three products its sub-blocks start 32 + 3 * 32 = 128 bytes into the block, at 192. Nothing
// is validated, neither duplicate ids nor sub-block contents, which lets malformedVariants build
// broken containers with it.
std::vector<std::uint8_t> build(const Source& source, Layout* layout) {
    Layout l;
    std::vector<std::uint8_t> out(kHeaderBytes + kModuleEntryBytes * source.modules.size());
    std::memcpy(out.data(), kMagic, kTagBytes);
    put32(out, kVersionAt, kFormatVersion);
    put32(out, kCountAt, static_cast<std::uint32_t>(source.modules.size()));
    for (std::size_t m = 0; m < source.modules.size(); ++m) {
        const Module& mod = source.modules[m];
        // Positions are kept as offsets, not pointers, because the buffer grows and may move while
        // the block is filled.
        const std::uint64_t entry = kHeaderBytes + kModuleEntryBytes * m, start = out.size();
        // Room for the whole product directory is made first, so that the sub-blocks appended in
        // the loop land behind it.
        out.resize(start + kHeaderBytes + kProductEntryBytes * mod.products.size());
        std::memcpy(out.data() + start, kModuleTag, kTagBytes);
        put32(out, start + kBlockIdAt, mod.id);
        put32(out, start + kBlockCountAt, static_cast<std::uint32_t>(mod.products.size()));
        l.productEntry.emplace_back();
        l.subBlock.emplace_back();
        for (std::size_t i = 0; i < mod.products.size(); ++i) {
            const Product& p = mod.products[i];
            const std::uint64_t pe = start + kHeaderBytes + kProductEntryBytes * i, sub = out.size();
            out.insert(out.end(), p.subBlock.begin(), p.subBlock.end());
            std::memcpy(out.data() + pe, p.key.data(), kKeyBytes);
            put32(out, pe + 16, p.reserved);
            put16(out, pe + 20, p.reserved2);
            put16(out, pe + kProductSubIdAt, p.subId);
            put32(out, pe + kProductSizeAt, static_cast<std::uint32_t>(p.subBlock.size()));
            // Product offsets count from the start of the module block, whereas the module offset
            // written further down counts from the start of the container.
            put32(out, pe + kProductOffsetAt, static_cast<std::uint32_t>(sub - start));
            l.productEntry.back().push_back(pe);
            l.subBlock.back().push_back(sub);
        }
        // The block's size is known only after its last sub-block has been appended. It goes into
        // both the block header and the directory entry, and the two must agree.
        const auto size = static_cast<std::uint32_t>(out.size() - start);
        put32(out, start + kBlockSizeAt, size);
        put32(out, entry + kModuleIdAt, mod.id);
        put16(out, entry + 4, mod.reserved);
        put16(out, entry + 6, mod.reserved2);
        put32(out, entry + kModuleSizeAt, size);
        put32(out, entry + kModuleOffsetAt, static_cast<std::uint32_t>(start));
        l.moduleEntry.push_back(entry);
        l.moduleBlock.push_back(start);
    }
    // Written last, when the buffer has its final length.
    put32(out, kTotalSizeAt, static_cast<std::uint32_t>(out.size()));
    if (layout) *layout = std::move(l);
    return out;
}

// Stops at the first error and returns nothing, with `error` naming the place, for example
// "Modules[0].Products[2]: " and the reason. An empty Modules or Products array is accepted as
// long as it is present.
std::optional<Source> parseSource(const cf::Dictionary& root, const std::vector<SubBlockCodec>& codecs,
                                  std::string& error) {
    Source s;
    const cf::Array modules = root ? root.get("Modules").array() : cf::Array::null();
    if (!modules) {
        error = "the root wants a Modules array";
        return std::nullopt;
    }
    for (std::size_t m = 0; m < modules.size(); ++m) {
        const std::string where = "Modules[" + std::to_string(m) + "]";
        const cf::Dictionary d = modules.at(m).dictionary();
        Module mod;
        std::string why;
        const cf::Array products = d ? d.get("Products").array() : cf::Array::null();
        if (!d || !optionalNumber(d, "Reserved", 0xFFFFu, mod.reserved, why) ||
            !optionalNumber(d, "Reserved2", 0xFFFFu, mod.reserved2, why)) {
            // `why` is filled when a number was refused; if it is still empty, the element was not
            // a dictionary at all.
            error = where + ": " + (why.empty() ? "wants a dictionary" : why);
            return std::nullopt;
        }
        std::uint64_t id = 0;
        if (!number(d.get("Id"), 0xFFFFFFFFu, id) || !products) {
            error = where + ": wants an Id and a Products array";
            return std::nullopt;
        }
        mod.id = static_cast<std::uint32_t>(id);
        for (std::size_t i = 0; i < products.size(); ++i) {
            Product p;
            const cf::Dictionary pd = products.at(i).dictionary();
            if (!pd || !parseProduct(pd, codecs, p, why)) {
                error = where + ".Products[" + std::to_string(i) + "]: " + (why.empty() ? "wants a dictionary" : why);
                return std::nullopt;
            }
            mod.products.push_back(std::move(p));
        }
        s.modules.push_back(std::move(mod));
    }
    return s;
}

// The input is only read; the const_casts are there because IPPBlockRef has a non-const pointer.
// Any structural error in the container or in a module block ends the dump with the numeric result
// code in `error`.
std::optional<cf::Dictionary> dumpContainer(const std::uint8_t* bytes, std::uint64_t length,
                                            const std::vector<SubBlockCodec>& codecs, std::string& error) {
    const IPPBlockRef whole{const_cast<std::uint8_t*>(bytes), length};
    IPPBlockRef block;
    // The search of any id checks the header and every directory entry.
    if (std::int32_t r = SearchModuleBlock(&block, &whole, 0xFFFFFFFFu); r != kIPPNoModule && r != 0) {
        error = "container: " + std::to_string(r);
        return std::nullopt;
    }
    const std::uint32_t count = Get32i(bytes + kCountAt);
    cf::Dictionary root;
    cf::Array modules;
    for (std::uint32_t m = 0; m < count; ++m) {
        const std::uint8_t* e = bytes + kHeaderBytes + kModuleEntryBytes * m;
        const std::uint32_t id = Get32i(e);
        // The directory entry itself, not the first of its id: duplicates are dumped as they are.
        const std::uint32_t size = Get32i(e + kModuleSizeAt), offset = Get32i(e + kModuleOffsetAt);
        const std::uint8_t* b = bytes + offset;
        // The order matters: the size is tested first because the other conditions read fields of
        // the 32-byte block header. The codes are those a search for the module would give.
        std::int32_t r = size < kHeaderBytes                          ? kIPPOutOfRange
                         : std::memcmp(b, kModuleTag, kTagBytes) != 0 ? kIPPBadBlockTag
                         : Get32i(b + kBlockIdAt) != id               ? kIPPNoModule
                         : Get32i(b + kBlockSizeAt) != size           ? kIPPBadBlockSize
                                                                      : 0;
        const IPPBlockRef mref{const_cast<std::uint8_t*>(b), size};
        const std::uint8_t* probe = nullptr;
        // Whether an entry matches is irrelevant here and `probe` is not used afterwards. A match
        // and kIPPNoProduct both let the dump go on; any other code ends it before the directory
        // is walked.
        if (r == 0) r = SearchProductEntry(&probe, &mref, "", 0xFFFF);
        if (r != 0 && r != kIPPNoProduct) {
            error = "module " + hex(id) + ": " + std::to_string(r);
            return std::nullopt;
        }
        cf::Dictionary md;
        md.set("Id", hex(id));
        // The reserved fields are written only when they are nonzero. Leaving them out makes
        // parseSource keep the defaults of a new Module or Product.
        if (Get16i(e + 4)) md.set("Reserved", Get16i(e + 4));
        if (Get16i(e + 6)) md.set("Reserved2", Get16i(e + 6));
        cf::Array products;
        const std::uint32_t pc = Get32i(b + kBlockCountAt);
        for (std::uint32_t i = 0; i < pc; ++i) {
            const std::uint8_t* pe = b + kHeaderBytes + kProductEntryBytes * i;
            IPPBlockRef sub;
            CheckProductSubBlockRange(&sub, &mref, pe);
            std::array<std::uint8_t, 16> key{};
            std::memcpy(key.data(), pe, kKeyBytes);
            cf::Dictionary pd;
            const cf::Value k = keyValue(key);
            pd.set(k.string() ? "Key" : "KeyBytes", k);
            if (Get32i(pe + 16)) pd.set("Reserved", Get32i(pe + 16));
            if (Get16i(pe + 20)) pd.set("Reserved2", Get16i(pe + 20));
            pd.set("SubId", Get16i(pe + kProductSubIdAt));
            pd.set("SubBlock", subBlockSource(sub.pointer, sub.length, codecs));
            products.push_back(pd);
        }
        md.set("Products", products);
        modules.push_back(md);
    }
    root.set("Modules", modules);
    return root;
}

// The length is tested before any field is read, and tag and version before the size. A sub-block
// with both a foreign tag and a wrong size therefore gives kIPPBadSubBlock, not
// kIPPBadSubBlockSize. `b.length` comes from the product entry, so the size test compares the
// sub-block's own field with its directory entry.
std::int32_t CheckSubBlockFrame(const IPPBlockRef& b, const char tag[8], std::uint32_t version) {
    if (!b.pointer || b.length < kSubBlockHeaderBytes + kSubBlockTrailerBytes) return kIPPBadSubBlock;
    if (std::memcmp(b.pointer, tag, kTagBytes) != 0 || Get32i(b.pointer + 8) != version) return kIPPBadSubBlock;
    if (Get32i(b.pointer + 12) != b.length) return kIPPBadSubBlockSize;
    const std::uint8_t* t = b.pointer + b.length - kSubBlockTrailerBytes;
    if (std::memcmp(t, tag, kTagBytes) != 0 || std::memcmp(t + 12, kEndMark, 4) != 0) return kIPPBadSubBlock;
    return kIPPSuccess;
}

// Runs module search, product search and frame check in that order and returns the first code that
// is not 0. `subBlock`, if given, is written on failure too: it is empty when the module search
// failed, but refers to the rejected bytes when only the frame check did.
std::int32_t searchChain(const std::vector<std::uint8_t>& bytes, std::uint32_t moduleId, const char* key,
                         std::uint16_t subId, const char tag[8], std::uint32_t version, IPPBlockRef* subBlock) {
    const IPPBlockRef whole{const_cast<std::uint8_t*>(bytes.data()), bytes.size()};
    IPPBlockRef module, sub;
    std::int32_t r = SearchModuleBlock(&module, &whole, moduleId);
    if (r == 0) r = SearchProductSubBlock(&sub, &module, key, subId);
    if (r == 0) r = CheckSubBlockFrame(sub, tag, version);
    if (subBlock) *subBlock = sub;
    return r;
}

namespace {

// A variant made by changing the source, or by patching the built bytes.
struct Maker {
    // A reference, so the Source must outlive the Maker. `changed` works on a copy and `patched`
    // on freshly built bytes, so one variant never carries over into the next.
    const Source& source;
    std::size_t m, p;
    std::vector<Variant> out;

    Module& target(Source& s) const { return s.modules[m]; }
    Product& product(Source& s) const { return s.modules[m].products[p]; }

    void add(std::string name, std::vector<std::uint8_t> bytes, std::int32_t expected, bool shortPayload = false) {
        out.push_back(Variant{std::move(name), std::move(bytes), expected, shortPayload});
    }
    template <class Change>
    void changed(std::string name, std::int32_t expected, Change change, bool shortPayload = false) {
        // Because the container is rebuilt after the change, sizes, offsets and counts are
        // consistent again and only the intended defect remains. `patched` does the opposite: it
        // alters one spot and leaves the fields around it as they were.
        Source s = source;
        change(s);
        add(std::move(name), build(s), expected, shortPayload);
    }
    template <class Patch>
    void patched(std::string name, std::int32_t expected, Patch patch) {
        Layout l;
        std::vector<std::uint8_t> b = build(source, &l);
        patch(b, l);
        add(std::move(name), std::move(b), expected);
    }
};

constexpr std::uint32_t kForeignModule = 0x7F000;

Product foreignProduct() {
    Product f;
    std::memcpy(f.key.data(), "FOREIGN", 7);
    f.subBlock = frameSubBlock("FOREIGN ", 1, std::vector<std::uint8_t>(8));
    return f;
}

using MalformedBytes = std::vector<std::uint8_t>;

// The file's header and module directory; the foreign module's entry.
void addHeaderVariants(Maker& k, Maker& f) {
    using Bytes = MalformedBytes;
    const Source& source = k.source;
    k.patched("total size one byte larger", kIPPBadTotalSize, [](Bytes& b, const Layout&) {
        Set32i(b.data() + kTotalSizeAt, static_cast<std::uint32_t>(b.size() + 1));
    });
    k.patched("total size one byte smaller", kIPPBadTotalSize, [](Bytes& b, const Layout&) {
        Set32i(b.data() + kTotalSizeAt, static_cast<std::uint32_t>(b.size() - 1));
    });
    const Bytes good = build(source);
    // 20 bytes are enough for the magic, version, total size and count, but fall short of the
    // 32-byte header.
    k.add("shorter than its header", Bytes(good.begin(), good.begin() + 20), kIPPOutOfRange);
    k.patched("wrong magic", kIPPBadHeader, [](Bytes& b, const Layout&) { b[0] = 'X'; });
    k.patched("wrong format version", kIPPBadHeader,
              [](Bytes& b, const Layout&) { Set32i(b.data() + kVersionAt, 0x20000); });
    // 0x10000000 entries of 16 bytes make 0x100000000, which is 0 in 32 bits; the directory is
    // found to be too long only if the product is formed in 64 bits.
    k.patched("module directory past the end", kIPPOutOfRange,
              [](Bytes& b, const Layout&) { Set32i(b.data() + kCountAt, 0x10000000u); });
    // Entry 0 is the foreign module placed before the target. The target itself is intact, so the
    // expected error requires the search to check the entries it passes, not just the one it
    // wants.
    f.patched("foreign module one byte past the end", kIPPOutOfRange, [](Bytes& b, const Layout& l) {
        const std::uint64_t e = l.moduleEntry[0];
        Set32i(b.data() + e + kModuleSizeAt,
               static_cast<std::uint32_t>(b.size() - Get32i(b.data() + e + kModuleOffsetAt) + 1));
    });
    // 0xFFFFFFF0 + 0x20 is 0x10 in 32 bits and would look like a range inside the file; in 64 bits
    // the end lies far past it.
    f.patched("foreign module wrapping", kIPPOutOfRange, [](Bytes& b, const Layout& l) {
        Set32i(b.data() + l.moduleEntry[0] + kModuleOffsetAt, 0xFFFFFFF0u);
        Set32i(b.data() + l.moduleEntry[0] + kModuleSizeAt, 0x20);
    });
}

// The target module's block and entry.
void addModuleVariants(Maker& k, std::uint32_t moduleId) {
    using Bytes = MalformedBytes;
    const std::size_t m = k.m;
    // The copy's sub-blocks are zeroed but keep their sizes. Had the search picked the second
    // module, the frame check would fail on the tag, so success proves that the first one was
    // used.
    k.changed("duplicate module, the first wins", kIPPSuccess, [&](Source& s) {
        Module copy = k.target(s);
        for (Product& p : copy.products) p.subBlock.assign(p.subBlock.size(), 0);
        s.modules.insert(s.modules.begin() + static_cast<std::ptrdiff_t>(m) + 1, copy);
    });
    k.patched("module tag", kIPPBadBlockTag, [&](Bytes& b, const Layout& l) { b[l.moduleBlock[m] + 4] = 'X'; });
    // Changes the id inside the block only, so the directory search still finds the entry. "module
    // missing" below changes the id in the directory instead; both end in kIPPNoModule.
    k.patched("module id differs from its entry", kIPPNoModule,
              [&](Bytes& b, const Layout& l) { Set32i(b.data() + l.moduleBlock[m] + kBlockIdAt, moduleId + 1); });
    k.patched("module size differs from its entry", kIPPBadBlockSize, [&](Bytes& b, const Layout& l) {
        Set32i(b.data() + l.moduleBlock[m] + kBlockSizeAt, Get32i(b.data() + l.moduleBlock[m] + kBlockSizeAt) - 1);
    });
    k.patched("module missing", kIPPNoModule,
              [&](Bytes& b, const Layout& l) { Set32i(b.data() + l.moduleEntry[m] + kModuleIdAt, moduleId + 1); });
    k.patched("module shorter than its header", kIPPOutOfRange,
              [&](Bytes& b, const Layout& l) { Set32i(b.data() + l.moduleEntry[m] + kModuleSizeAt, 16); });
    k.patched("product directory past the block", kIPPOutOfRange,
              [&](Bytes& b, const Layout& l) { Set32i(b.data() + l.moduleBlock[m] + kBlockCountAt, 0x1000000u); });
}

// The product directory and the target product's key; the foreign product's entry.
void addProductVariants(Maker& k, Maker& f, std::uint64_t foreignProductIndex) {
    using Bytes = MalformedBytes;
    const std::size_t m = k.m;
    // Module m of the source is m + 1 here, because the base of `f` has the foreign module in
    // front. The size is set to one more than what remains between the sub-block's offset and the
    // end of the block.
    f.patched("foreign product one byte past the block", kIPPOutOfRange, [&](Bytes& b, const Layout& l) {
        const std::uint64_t start = l.moduleBlock[m + 1], pe = l.productEntry[m + 1][foreignProductIndex];
        const std::uint32_t size = Get32i(b.data() + start + kBlockSizeAt);
        Set32i(b.data() + pe + kProductSizeAt, size - Get32i(b.data() + pe + kProductOffsetAt) + 1);
    });
    f.patched("foreign product wrapping", kIPPOutOfRange, [&](Bytes& b, const Layout& l) {
        const std::uint64_t pe = l.productEntry[m + 1][foreignProductIndex];
        Set32i(b.data() + pe + kProductOffsetAt, 0xFFFFFFF0u);
        Set32i(b.data() + pe + kProductSizeAt, 0x20);
    });
    // The zeroed copy goes right behind the original and shares its key and sub-id; a search that
    // returned the later entry would fail the frame check.
    k.changed("duplicate product, the first wins", kIPPSuccess, [&](Source& s) {
        Product copy = k.product(s);
        copy.subBlock.assign(copy.subBlock.size(), 0);
        k.target(s).products.insert(k.target(s).products.begin() + 1, copy);
    });
    // A key padded the other way: blanks for NULs or NULs for blanks.
    k.changed("key padded otherwise", kIPPNoProduct, [&](Source& s) {
        auto& key = k.product(s).key;
        std::size_t n = key.size();
        while (n > 0 && (key[n - 1] == ' ' || key[n - 1] == 0)) --n;
        // `key[n]` is the first padding byte and decides the direction: "ABC" with 13 NULs gets 13
        // blanks, and blanks become NULs. The visible text stays the same, yet the key must no
        // longer match.
        const std::uint8_t pad = n < key.size() && key[n] == ' ' ? 0 : ' ';
        for (std::size_t i = n; i < key.size(); ++i) key[i] = pad;
    });
    k.changed("other sub-id only", kIPPNoProduct,
              [&](Source& s) { k.product(s).subId = static_cast<std::uint16_t>(k.product(s).subId + 1); });
}

// The target product's sub-block: its frame, tag, version and trailer.
void addSubBlockVariants(Maker& k) {
    using Bytes = MalformedBytes;
    const Source& source = k.source;
    const std::size_t m = k.m;
    k.patched("sub-block size field", kIPPBadSubBlockSize, [&](Bytes& b, const Layout& l) {
        Set32i(b.data() + l.subBlock[m][0] + 12, Get32i(b.data() + l.subBlock[m][0] + 12) + 1);
    });
    // XOR with 0x20 flips one bit, so the byte differs whatever it was; 'T' becomes 't'.
    k.patched("sub-block tag", kIPPBadSubBlock, [&](Bytes& b, const Layout& l) { b[l.subBlock[m][0]] ^= 0x20; });
    k.patched("sub-block version", kIPPBadSubBlock, [&](Bytes& b, const Layout& l) {
        Set32i(b.data() + l.subBlock[m][0] + 8, Get32i(b.data() + l.subBlock[m][0] + 8) + 1);
    });
    const std::uint64_t subSize = source.modules[m].products[0].subBlock.size();
    k.patched("trailer tag", kIPPBadSubBlock,
              [&](Bytes& b, const Layout& l) { b[l.subBlock[m][0] + subSize - kSubBlockTrailerBytes] ^= 0x20; });
    k.patched("trailer end mark", kIPPBadSubBlock,
              [&](Bytes& b, const Layout& l) { b[l.subBlock[m][0] + subSize - 1] = 'x'; });
    // The frame is rebuilt around 16 zero bytes with the old tag and version, giving a valid
    // sub-block of 48 bytes. searchChain accepts it, so the final `true` sets shortPayload to mark
    // a variant that passes the frame check without the original payload.
    k.changed(
        "sub-block cut to its frame", kIPPSuccess,
        [&](Source& s) {
            Product& p = k.product(s);
            // The new vector is complete before it is assigned, so reading the tag and version out
            // of the old sub-block in the same statement is fine.
            p.subBlock = frameSubBlock(reinterpret_cast<const char*>(p.subBlock.data()), Get32i(p.subBlock.data() + 8),
                                       std::vector<std::uint8_t>(16));
        },
        true);
    k.changed("sub-block shorter than its frame", kIPPBadSubBlock, [&](Source& s) {
        Product& p = k.product(s);
        // The size field and, through the rebuild, the directory entry both say 20, so the lengths
        // agree and the refusal comes from the 32-byte minimum of a frame.
        p.subBlock.resize(20);
        Set32i(p.subBlock.data() + 12, 20);
    });
}

}  // namespace

// The target is the first module with this id that has at least one product, and within it product
// 0, the one the sub-block patches address. Returns an empty list if there is no such module. To
// use a variant, search for that product's key and sub-id.
std::vector<Variant> malformedVariants(const Source& source, std::uint32_t moduleId) {
    std::size_t m = 0;
    while (m < source.modules.size() && (source.modules[m].id != moduleId || source.modules[m].products.empty())) ++m;
    if (m == source.modules.size()) return {};
    Maker k{source, m, 0, {}};
    // A foreign module before the target's and a foreign product after the target's, whose
    // entries the variants break.
    Source base = source;
    Module foreign;
    foreign.id = kForeignModule;
    foreign.products.push_back(foreignProduct());
    base.modules.insert(base.modules.begin(), foreign);
    base.modules[m + 1].products.push_back(foreignProduct());
    // `base` has to be complete before this point: the Maker refers to it, and the indices m + 1
    // and foreignProductIndex rely on the modules and products inserted above.
    Maker f{base, m + 1, 0, {}};
    const std::uint64_t foreignProductIndex = base.modules[m + 1].products.size() - 1;

    addHeaderVariants(k, f);
    addModuleVariants(k, moduleId);
    addProductVariants(k, f, foreignProductIndex);
    addSubBlockVariants(k);
    // The list holds the variants of the unchanged source first, followed by those built on the
    // extended base.
    std::vector<Variant> all = std::move(k.out);
    for (Variant& v : f.out) all.push_back(std::move(v));
    return all;
}

}  // namespace ipp
