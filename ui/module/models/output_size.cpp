#include "ui/module/models/output_size.h"

#include "platform/ns/notification_center.h"
#include "ui/module/models/settings_value.h"

namespace {
constexpr double kCmPerInch = 2.54;
double real(const cf::Dictionary& d, const char* key) { return uim::numberValue(d, key).value_or(0.0); }
}  // namespace

ZEZ1800_OutputSize::ZEZ1800_OutputSize() = default;

ZEZ1800_OutputSize::ZEZ1800_OutputSize(std::int32_t index, std::int32_t destination,
                                       const std::optional<std::string>& name, std::int32_t unit)
    : mIndex(index), mCustom(false), mDestination(destination), mName(name), mUnit(unit) {}

ZEZ1800_OutputSize::ZEZ1800_OutputSize(const cf::Dictionary& d) : mCustom(false) {
    // Without a usable "Name" the entry keeps none and the menus show it empty rather than lose it.
    const cf::Value name = d ? d.get("Name") : cf::Value();
    if (const std::string* s = name.string()) mName = *s;
    mDestination = uim::int32Value(d, "Destination").value_or(0);
    mIndex = uim::int32Value(d, "Index").value_or(0);
    mUnit = uim::int32Value(d, "Unit").value_or(0);
    mWidth = {real(d, "WidthInch"), real(d, "WidthPixel"), real(d, "WidthCm")};
    mHeight = {real(d, "HeightInch"), real(d, "HeightPixel"), real(d, "HeightCm")};
    mCustom = uim::boolValue(d, "isCustom").value_or(false);
}

ZEZ1800_OutputSize& ZEZ1800_OutputSize::setValue(std::int32_t index, std::int32_t destination,
                                                 const std::optional<std::string>& name, std::int32_t unit) {
    mIndex = index;
    mDestination = destination;
    mName = name;
    mUnit = unit;
    return *this;
}

void ZEZ1800_OutputSize::setSize(std::int32_t unit, double width, double height) {
    if (unit == 1) {
        mWidth.cm = width, mHeight.cm = height;
        mWidth.inch = width / kCmPerInch, mHeight.inch = height / kCmPerInch;
    } else if (unit == 0) {
        mWidth.inch = width, mHeight.inch = height;
        mWidth.cm = width * kCmPerInch, mHeight.cm = height * kCmPerInch;
    } else {
        mWidth.pixel = width, mHeight.pixel = height;
    }
}

cf::Dictionary ZEZ1800_OutputSize::getDictionary() const {
    cf::Dictionary d;
    d.set("Name", mName.value_or(""));
    d.set("Destination", mDestination);
    d.set("Index", mIndex);
    d.set("Unit", mUnit);
    d.set("WidthCm", mWidth.cm);
    d.set("WidthInch", mWidth.inch);
    d.set("WidthPixel", mWidth.pixel);
    d.set("HeightCm", mHeight.cm);
    d.set("HeightInch", mHeight.inch);
    d.set("HeightPixel", mHeight.pixel);
    d.set("isCustom", mCustom);
    return d;
}

bool ZEZ1800_PerformActionCheck::postGetDoingPerformAction() {
    ns::NotificationCenter::defaultCenter().post("GetDoingPerformActionPost", this);
    return mDoingPerformAction;
}

void ZEZ1800_PerformActionCheck::postSetDoingPerformAction(bool v) {
    mDoingPerformAction = v;
    ns::NotificationCenter::defaultCenter().post("SetDoingPerformActionPost", this);
}
