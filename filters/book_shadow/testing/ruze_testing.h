// Test support of the book-shadow plug-in: parameter-block sources within range and containers
// holding them.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "filters/book_shadow/ruze_parameter.h"
#include "filters/common/ipp_source.h"
#include "platform/cf/value.h"

namespace ruze_testing {

inline cf::Array numbers(std::initializer_list<int> values) {
    cf::Array a;
    for (int v : values) a.push_back(v);
    return a;
}

// A block source of `generation` whose every field lies inside its range.
inline cf::Dictionary parameterSource(int generation, int resolution = 75) {
    cf::Dictionary d;
    // The tag picks the codec when a source is handled through the table that codecs() returns.
    d.set("Tag", std::string(ruze::kParameterTag));
    d.set("apiVersion", 2);
    d.set("generation", generation);
    d.set("resolution", resolution);
    d.set("modeSwitch", 1);
    d.set("luminanceTolerance", 20);
    d.set("chromaTolerance", 16);
    d.set("centreMargin", 10);
    d.set("centreWeight", 2);
    // Ratios are given as text, numerator over denominator, so 50/100 stands for one half.
    d.set("mergeRatio", "50/100");
    d.set("markThreshold", "150/100");
    d.set("histogramStep", "25/100");
    d.set("gutterMaxWidth", 300);
    d.set("gutterMaxGap", 20);
    d.set("gutterEdgeDistance", 30);
    d.set("halfBalance", "50/100");
    d.set("stepLimits", numbers({40, 60, 4, 200, 30, 30, 50, 50, 2, 50, 50, 1, 3, 60, 60, 2, 4, 70, 70, 3}));
    // These fields are set for generation 1 only; a source of another generation goes without
    // them.
    if (generation == 1) {
        d.set("mergeGrowth", "120/100");
        d.set("slantedBook", 0);
        d.set("halfBalancePass", "50/100");
        for (const char* n : {"gutterSlantHigh", "gutterSlantLow", "edgeSlantHigh", "edgeSlantLow"}) d.set(n, "20/100");
        for (const char* n : {"stripMargin", "gutterMaxSlant", "edgeMaxSlant"}) d.set(n, "30/100");
        d.set("stripThickness", "20/100");
        d.set("firstStripPosition", "25/100");
        d.set("secondStripPosition", "75/100");
        d.set("lightArea", numbers({0, 1, 50, 5}));
        d.set("lightAreaMaxFraction", "50/100");
    }
    return d;
}

inline std::vector<std::uint8_t> parameterBlock(const cf::Dictionary& source) {
    std::vector<std::uint8_t> block;
    std::string error;
    // A source that fails to encode gives an empty block and its error text is dropped. A test
    // that wants the reason has to call encodeParameterBlock itself.
    if (!ruze::encodeParameterBlock(source, block, error)) block.clear();
    return block;
}

inline ipp::Product productOf(const std::string& key, std::vector<std::uint8_t> subBlock, std::uint16_t subId = 0) {
    ipp::Product p;
    // Copies at most 16 bytes and no terminator. A longer key is cut, and a shorter one is not
    // padded with blanks here, so callers pass it already padded.
    std::memcpy(p.key.data(), key.data(), key.size() < 16 ? key.size() : 16);
    p.subId = subId;
    p.subBlock = std::move(subBlock);
    return p;
}

// A container with the book-shadow module holding one product.
inline std::vector<std::uint8_t> containerWith(const std::string& key, std::vector<std::uint8_t> subBlock,
                                               std::uint16_t subId = 0) {
    ipp::Source s;
    ipp::Module m;
    m.id = ipp::kModuleBookShadow;
    // The sub-block is moved along rather than copied; it goes in as given, even when it is empty
    // or damaged on purpose.
    m.products.push_back(productOf(key, std::move(subBlock), subId));
    s.modules.push_back(m);
    return ipp::build(s);
}

inline const std::vector<ipp::SubBlockCodec>& codecs() {
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference. One row ties a tag to the pair of functions that encode and decode its blocks.
    static const std::vector<ipp::SubBlockCodec> table = {
        {ruze::kParameterTag, ruze::encodeParameterBlock, ruze::decodeParameterBlock}};
    return table;
}

}  // namespace ruze_testing
