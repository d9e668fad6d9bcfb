// The simulator's setting (the value of QL_SIM) and its scripted deviations ("fault=").
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/sim_raw_data.h"
#include "sim/sim_scan_setup.h"
#include "sim/sim_scene_page.h"

namespace sim {

enum class FaultKind {
    Busy,         // busy replies with a reason
    Error,        // an error reply whose detail is a sense triple
    Short,        // a reply cut to a length
    StatusWord,   // a reply header with another status word
    ReadFail,     // bulk reads that fail
    Claimed,      // the interface is held by another client
    Cut,          // the connection goes after some transfers
    Mute,         // bulk reads never answer
    Ng,           // XML documents answered NG
    XmlJunk,      // XML replies with bytes before "<?xml"
    XmlPrefix,    // XML replies bind the common namespace to another prefix
    Press,        // interrupt records of a button press (sim_interrupts.h)
    Record,       // an interrupt record of given bytes
    TimeRequest,  // an interrupt record that asks for the time
    Unplug,       // the device goes now
};

inline constexpr int kAnyCommand = -1;  // binary faults: any command but the error detail (0xFF)

struct Fault {
    FaultKind kind = FaultKind::Busy;
    int opcode = kAnyCommand;          // Busy, Error, Short, StatusWord: the command they apply to
    std::uint32_t count = 1;           // replies (or reads) it still applies to
    std::uint8_t reason = 0;           // Busy
    std::uint8_t sense[3] = {};        // Error: key, code, qualifier
    std::uint32_t length = 0;          // Short
    std::uint16_t word = 0;            // StatusWord
    std::uint32_t first = 0;           // ReadFail: first failing read (1-based); Cut: transfers before the cut
    std::string text;                  // Ng: the response_detail; XmlPrefix: the prefix
    std::string operation;             // Ng: StartJob, EndJob or ModeShift; empty for any
    std::vector<std::uint8_t> record;  // Record: the bytes; Press: the code in word
};

struct Setting {
    std::string model;
    std::vector<Fault> faults;
    bool highSpeed = true;
    std::string logPath;
    UnitSetting unit;        // "unit=", sim_scan_setup.h
    RawDataSetting rawData;  // "image=", "sensor=" and "raw=", sim_raw_data.h
    SceneSetting scene;      // "scene=", "document=", "noise=", "falloff=", "truth=", sim_scene_page.h
    std::uint32_t devices = 1;
    // "feeder=N[:LINES]": N sheets in the document feeder, each LINES lines long at the scan's
    // vertical resolution (0: as long as the window asked for).
    bool sheetsGiven = false;
    std::uint32_t sheets = 0;
    std::uint32_t sheetLines = 0;  // "devices=": simulated scanners of the model on the bus (1 or 2)
    // "settings=MODE,TEXT": the quiet-time settings as 0xF7 answers them: data byte 0 the mode, bytes
    // 2-9 the 8 characters of TEXT as they stand (digit pairs, or anything else for a bad reply).
    // 0xF6 replaces them with what it is sent.
    std::uint8_t deviceSettings[16] = {0, 0, '0', '0', '0', '0', '0', '0', '0', '0'};
};

// "key=value;key=value" with the keys model (required), fault, speed (high or full), log, unit,
// devices and settings.
std::optional<Setting> parseSetting(std::string_view text, std::string& error);
// A "fault=" value: items separated by ",".
std::optional<std::vector<Fault>> parseFaults(std::string_view text, std::string& error);

}  // namespace sim
