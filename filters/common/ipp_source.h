// Parameter containers from text: the source model (modules, products, sub-blocks), its XML
// property-list form, the builder that computes sizes, offsets and the container's frame, the dump
// back to the source form, and malformed variants for the readers' tests. Used by ipptool.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "filters/common/ipp_container.h"

namespace cf {
class Dictionary;
}

namespace ipp {

struct Product {
    std::array<std::uint8_t, 16> key{};  // as stored: a shorter key is NUL-padded
    std::uint32_t reserved = 0;          // bytes 16..19 of the entry
    std::uint16_t reserved2 = 0;         // bytes 20..21
    std::uint16_t subId = 0;
    std::vector<std::uint8_t> subBlock;  // the whole sub-block, header and trailer included
};

struct Module {
    std::uint32_t id = 0;
    std::uint16_t reserved = 0, reserved2 = 0;  // bytes 4..7 of the entry
    std::vector<Product> products;
};

struct Source {
    std::vector<Module> modules;
};

// Where the builder put things, for tests that alter single fields.
struct Layout {
    std::vector<std::uint64_t> moduleEntry, moduleBlock;             // per module
    std::vector<std::vector<std::uint64_t>> productEntry, subBlock;  // per module, per product (absolute)
};

std::vector<std::uint8_t> build(const Source& source, Layout* layout = nullptr);

// A sub-block kind the tool knows by its fields: encode from the source's dictionary (a whole
// sub-block), decode a sub-block back into a dictionary that encodes to the same bytes.
struct SubBlockCodec {
    const char* tag;  // eight characters
    bool (*encode)(const cf::Dictionary& source, std::vector<std::uint8_t>& block, std::string& error);
    bool (*decode)(const std::uint8_t* block, std::size_t length, cf::Dictionary& out);
};

// A sub-block of a known frame: tag, version, size, payload, trailer (tag, 0xFFFFFFFF, "/end").
std::vector<std::uint8_t> frameSubBlock(const char tag[8], std::uint32_t version,
                                        const std::vector<std::uint8_t>& payload);

// The source form (an XML property list, see ipptool's usage) into the model; nullopt with a
// reason naming the place of the fault.
std::optional<Source> parseSource(const cf::Dictionary& root, const std::vector<SubBlockCodec>& codecs,
                                  std::string& error);
// A container back into the source form; nullopt with the search code and place when the
// container is not well formed.
std::optional<cf::Dictionary> dumpContainer(const std::uint8_t* bytes, std::uint64_t length,
                                            const std::vector<SubBlockCodec>& codecs, std::string& error);

// The frame check of a sub-block reader: 0, 215 (size field) or 216 (tag, version, trailer).
std::int32_t CheckSubBlockFrame(const IPPBlockRef& block, const char tag[8], std::uint32_t version);

// One malformed container and the code that the chain SearchModuleBlock, SearchProductSubBlock
// (the target's key and sub-id) and CheckSubBlockFrame gives for it. `shortPayload`: the frame is
// sound but the payload is cut, which a reader of that payload refuses with 216.
struct Variant {
    std::string name;
    std::vector<std::uint8_t> bytes;
    std::int32_t expected = 0;
    bool shortPayload = false;
};
// The variants of a well-formed source around its first product of `moduleId`.
std::vector<Variant> malformedVariants(const Source& source, std::uint32_t moduleId);
// The chain's code for a container, a module, a key and a sub-id (the frame against tag and version).
std::int32_t searchChain(const std::vector<std::uint8_t>& bytes, std::uint32_t moduleId, const char* key,
                         std::uint16_t subId, const char tag[8], std::uint32_t version,
                         IPPBlockRef* subBlock = nullptr);

}  // namespace ipp
