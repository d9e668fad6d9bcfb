// What the module asks of the progress window during "setImageSourceAndColorModeStrPost": the
// window posts with a pointer to this interface as the notification's object.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace ui {
class Window;
}

namespace uim {

class ProgressWindowTexts {
public:
    virtual ~ProgressWindowTexts() = default;
    virtual void setScanMode(std::int32_t tab) = 0;
    virtual void setMainWindowObject(ui::Window* window) = 0;
    virtual void setImageSourceString(const std::string& text, std::int32_t number) = 0;
    virtual void setColorModeString(const std::string& text, std::int32_t number) = 0;
    // Unsharp, Descreen, ReduceDust, LUNE, FadingCorrect, GrainCorrect, BackLightCorrect,
    // BookCorrect, ReduceDustForFAU, CopyGamma, ColorAdjust.
    virtual void setScannerDispInfo(const std::array<bool, 11>& flags) = 0;
    virtual void setScannerDispInfoAutoFineDoc(bool on) = 0;
};

}  // namespace uim
