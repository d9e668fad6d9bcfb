// The simulator's scan set-up side: the scan-parameter request (0xD8) it checks and keeps for the
// image path, lamp warm-up, calibration, the tone table (0xEE) it applies to its samples, the
// automatic-gain data (0xEA, 0xF5), data and crop status (0xDC, 0xED) and the unit status (0xF3).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sim {

// The "unit=" setting: items NAME:VALUE separated by ",".
//   revision  device revision (lens value) in unit-status bytes 13-14 (default: the model's)
//   warmup    lamp readiness replies that say "not ready" after each lamp-on (0)
//   calibrate calibration status replies that say "calibrating" after each scan request (0)
//   feeder    1: the unit has a document feeder (default: what the model's table lists)
//   film      1: the unit has a film unit, lit by lamps 4 and 8 (default: what the model's table lists)
//   paper     1: the paper flags of an empty feeder (unit-status byte 1 bit 0, byte 2 = 1); 0: paper
//             that never runs out (default: empty, as a feeder with nothing laid in, unless
//             "feeder:1" declares the unit, whose feeder then never runs empty)
//   status1   further unit-status byte 1 bits (feeder states)
//   variant   unit-status byte 3 (sensor variant)
//   coded11, coded12  unit-status bytes 11 and 12: the reflective and film modes (default 1, the
//             first mode; a unit that reports none leaves the driver no colour-conversion table)
struct UnitSetting {
    std::optional<std::uint16_t> revision;
    std::uint32_t warmup = 0;
    std::uint32_t calibrate = 0;
    std::optional<bool> feeder;
    std::optional<bool> film;
    std::optional<bool> paper;
    std::uint8_t status1 = 0;
    std::uint8_t variant = 0;
    std::uint8_t coded11 = 1;
    std::uint8_t coded12 = 1;
};

std::optional<UnitSetting> parseUnitSetting(std::string_view text, std::string& error);

// The scan request as the last accepted 0xD8 command gave it.
struct ScanRequest {
    bool valid = false;
    std::uint8_t source = 0;  // data byte 0: 1 platen, 2 feeder, 3 infrared film, 4 film
    std::uint16_t xResolution = 0, yResolution = 0;
    std::uint32_t left = 0, top = 0, width = 0, lines = 0;
    std::uint8_t bitsPerPixel = 0;
    std::uint8_t data[56] = {};
};

// What the set-up commands keep.
struct ScanSetupState {
    ScanRequest request;
    std::uint32_t warmupLeft = 0;
    std::uint32_t calibrationLeft = 0;
    bool gammaSet = false;
    std::uint16_t gamma[1024] = {};
    std::uint16_t gain[21] = {};
};

// A 16-bit sample through the tone table, interpolated between its 1024 entries; unchanged
// while no table was sent.
std::uint16_t applyGamma(const ScanSetupState& state, std::uint16_t sample);

}  // namespace sim
