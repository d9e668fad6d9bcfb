// One entry of an output-size list ("OutputSize.xml" holds the user's): a named width and height
// for one destination, held in inch, pixel and centimetre at once; and the carrier of the base
// scan mode's busy flag, exchanged through two notifications.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/cf/value.h"

struct OutputSizeTriple {
    double inch = 0.0, pixel = 0.0, cm = 0.0;
    bool operator==(const OutputSizeTriple&) const = default;
};

class ZEZ1800_OutputSize {
public:
    // A user's entry: custom, everything else zero, no name.
    ZEZ1800_OutputSize();
    // A built-in entry: not custom, width and height zero.
    ZEZ1800_OutputSize(std::int32_t index, std::int32_t destination, const std::optional<std::string>& name,
                       std::int32_t unit);
    // Starts from zeros (not custom): what the entry leaves out reads 0.
    explicit ZEZ1800_OutputSize(const cf::Dictionary& dict);

    ZEZ1800_OutputSize& setValue(std::int32_t index, std::int32_t destination, const std::optional<std::string>& name,
                                 std::int32_t unit);
    void setName(const std::optional<std::string>& name) { mName = name; }
    const std::optional<std::string>& getName() const { return mName; }
    std::int32_t getIndex() const { return mIndex; }
    std::int32_t getDestination() const { return mDestination; }
    std::int32_t getUnit() const { return mUnit; }
    void setOutputWidth(const OutputSizeTriple& v) { mWidth = v; }
    OutputSizeTriple getOutputWidth() const { return mWidth; }
    void setOutputHeight(const OutputSizeTriple& v) { mHeight = v; }
    OutputSizeTriple getOutputHeight() const { return mHeight; }
    void setCustom(bool v) { mCustom = v; }
    bool isCustom() const { return mCustom; }
    // Unit 1 cm, 0 inch (the other of the two follows at 2.54 cm per inch), any other pixel only.
    void setSize(std::int32_t unit, double width, double height);

    // Every key; an entry without a name writes "Name" as "".
    cf::Dictionary getDictionary() const;
    bool operator==(const ZEZ1800_OutputSize&) const = default;

private:
    std::int32_t mIndex = 0;
    bool mCustom = true;
    std::int32_t mDestination = 0;
    std::optional<std::string> mName;
    OutputSizeTriple mWidth, mHeight;
    std::int32_t mUnit = 0;
};

// The base scan mode answers "GetDoingPerformActionPost" by writing its busy flag into the posted
// carrier and takes the flag of a "SetDoingPerformActionPost" carrier as its own.
class ZEZ1800_PerformActionCheck {
public:
    bool doingPerformAction() const { return mDoingPerformAction; }
    void setDoingPerformAction(bool v) { mDoingPerformAction = v; }
    bool postGetDoingPerformAction();
    void postSetDoingPerformAction(bool v);

private:
    bool mDoingPerformAction = false;
};
