// Test support of racs_filter: pages from the simulator's scenes in the forms the analyser takes,
// small containers built from source dictionaries, and the models' built containers.
#pragma once

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "filters/common/ipp_source.h"
#include "filters/tone_colour/racs/racs_filter.h"
#include "filters/tone_colour/racs/racs_source.h"
#include "platform/cf/value.h"
#include "sim/scene/scene.h"

namespace racs_testing {

using Bytes = std::vector<std::uint8_t>;

// A page as the scan module's bitmaps hold it: 8-bit samples, or 16-bit ones low byte first (the
// machine's order) or high byte first.
enum class Form { Bits8, Bits16L, Bits16B };

struct Page {
    int width = 0, height = 0, channels = 3, bits = 8;
    std::uint32_t bytesPerLine = 0;
    Bytes pixels;
};

// `w_in` x `h_in` inches of a scene from the platen's origin at `dpi`.
inline Page scenePage(const char* name, double w_in, double h_in, int dpi, Form form = Form::Bits8, int channels = 3,
                      double noise = 1.5, std::uint32_t seed = 7) {
    sim::scene::Options o;
    o.noise_sigma = noise;
    o.seed = seed;
    Page p;
    auto scene = sim::scene::makeScene(name, 8.5, 11.7, o);
    if (!scene) return p;
    p.width = int(w_in * dpi);
    p.height = int(h_in * dpi);
    p.channels = channels;
    const sim::scene::Window win{0.5, 0.5, p.width, p.height, double(dpi), double(dpi)};
    const std::size_t samples = std::size_t(p.width) * channels;
    Bytes px(samples * p.height);
    sim::scene::renderRows(*scene, win, 0, p.height, channels == 1 ? sim::scene::Planes::Gray : sim::scene::Planes::Rgb,
                           px.data(), samples);
    if (form == Form::Bits8) {
        p.bits = 8;
        p.bytesPerLine = static_cast<std::uint32_t>(samples);
        p.pixels = std::move(px);
        return p;
    }
    p.bits = 16;
    p.bytesPerLine = static_cast<std::uint32_t>(samples * 2);
    p.pixels.resize(samples * 2 * p.height);
    std::vector<std::uint16_t> wide(samples);
    for (int y = 0; y < p.height; ++y) {
        sim::scene::widen16(px.data() + samples * y, samples, y, wide.data());
        std::uint8_t* out = p.pixels.data() + samples * 2 * y;
        for (std::size_t i = 0; i < samples; ++i) {
            const std::uint8_t lo = static_cast<std::uint8_t>(wide[i]), hi = static_cast<std::uint8_t>(wide[i] >> 8);
            out[2 * i] = form == Form::Bits16L ? lo : hi;
            out[2 * i + 1] = form == Form::Bits16L ? hi : lo;
        }
    }
    return p;
}

// The scan module's description of a whole page for the plug-in: analysis on, reflective source.
inline RACSImageInfo racsImageOf(const Page& page, int dpi) {
    return {68,
            page.width,
            page.height,
            static_cast<std::int32_t>(page.bytesPerLine),
            dpi,
            dpi,
            static_cast<std::uint16_t>(page.channels),
            static_cast<std::uint16_t>(page.bits),
            0,
            0,
            page.width - 1,
            0,
            0,
            page.height - 1,
            page.width - 1,
            page.height - 1,
            1,
            kRACSSourceReflective,
            0};
}

inline Bytes readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One product (key "SIM", the given sub-id) per module.
struct SubBlockEntry {
    std::uint32_t module;
    std::uint16_t subId;
    cf::Dictionary source;
};

inline Bytes containerOf(const std::vector<SubBlockEntry>& entries, ipp::Source* model = nullptr) {
    ipp::Source s;
    const auto codecs = racs::sourceCodecs();
    for (const SubBlockEntry& block : entries) {
        ipp::Module* m = nullptr;
        for (ipp::Module& e : s.modules)
            if (e.id == block.module) m = &e;
        if (!m) {
            s.modules.push_back({});
            m = &s.modules.back();
            m->id = block.module;
        }
        ipp::Product p;
        std::memcpy(p.key.data(), "SIM", 3);
        p.subId = block.subId;
        std::string error;
        for (const ipp::SubBlockCodec& c : codecs)
            if (block.source.get("Tag").stringValue() == c.tag) c.encode(block.source, p.subBlock, error);
        m->products.push_back(std::move(p));
    }
    if (model) *model = s;
    return ipp::build(s);
}

inline cf::Array ints(std::initializer_list<std::int64_t> v) {
    cf::Array a;
    for (std::int64_t x : v) a.push_back(cf::Value(x));
    return a;
}
inline cf::Array texts(std::initializer_list<const char*> v) {
    cf::Array a;
    for (const char* x : v) a.push_back(cf::Value(std::string(x)));
    return a;
}

// A 768-byte analyser block with the given thresholds (texts "n/d").
inline cf::Dictionary stadShort(const char* floor, std::initializer_list<const char*> thresholds,
                                std::initializer_list<std::int64_t> toneCodes = {0x33, 0x33, 0x22, 0x33}) {
    cf::Dictionary d;
    d.set("Tag", std::string(racs::kStadSourceTag));
    d.set("Form", std::int64_t{768});
    d.set("floor", std::string(floor));
    d.set("thresholds", texts(thresholds));
    d.set("mixedTailFraction", std::string("1/100"));
    d.set("textTailFraction", std::string("1/100"));
    d.set("toneCodes", ints(toneCodes));
    return d;
}

}  // namespace racs_testing
