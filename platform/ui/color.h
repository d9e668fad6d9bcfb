// Colours: calibrated red, green, blue and alpha in 0..1.
#pragma once

namespace ui {

// A colour is four doubles held by value, built through the factories because the constructor
// taking components is private. Nothing here clamps or converts, so the calibrated and device
// factories give equal colours for equal numbers, and keeping to 0..1 is left to the caller. The
// set functions pass a finished colour on to drawing.
class Color {
public:
    Color() = default;  // clear
    static Color colorWithCalibratedRed(double r, double g, double b, double a) { return Color(r, g, b, a); }
    static Color colorWithDeviceRed(double r, double g, double b, double a) { return Color(r, g, b, a); }
    // The white level goes into red, green and blue alike: w = 0.5 with a = 1 equals grayColor().
    static Color colorWithCalibratedWhite(double w, double a) { return Color(w, w, w, a); }
    static Color colorWithDeviceWhite(double w, double a) { return Color(w, w, w, a); }

    static Color blackColor() { return Color(0, 0, 0, 1); }
    static Color whiteColor() { return Color(1, 1, 1, 1); }
    static Color redColor() { return Color(1, 0, 0, 1); }
    static Color greenColor() { return Color(0, 1, 0, 1); }
    static Color blueColor() { return Color(0, 0, 1, 1); }
    static Color yellowColor() { return Color(1, 1, 0, 1); }
    static Color grayColor() { return Color(0.5, 0.5, 0.5, 1); }
    static Color darkGrayColor() { return Color(1.0 / 3, 1.0 / 3, 1.0 / 3, 1); }
    static Color lightGrayColor() { return Color(2.0 / 3, 2.0 / 3, 2.0 / 3, 1); }
    static Color clearColor() { return Color(0, 0, 0, 0); }
    static Color windowBackgroundColor() { return Color(0.93, 0.93, 0.93, 1); }
    static Color controlColor() { return Color(0.93, 0.93, 0.93, 1); }
    static Color controlTextColor() { return blackColor(); }
    static Color disabledControlTextColor() { return Color(0.5, 0.5, 0.5, 1); }
    static Color selectedControlColor() { return Color(0.71, 0.84, 1.0, 1); }
    static Color keyboardFocusIndicatorColor() { return Color(0.23, 0.51, 0.86, 1); }

    double redComponent() const { return r_; }
    double greenComponent() const { return g_; }
    double blueComponent() const { return b_; }
    double alphaComponent() const { return a_; }
    // Answers a copy whose alpha is replaced, not multiplied: 0.5 asked of a colour at alpha 0.5
    // gives 0.5, not 0.25.
    Color colorWithAlphaComponent(double a) const { return Color(r_, g_, b_, a); }

    // On the current graphics context: fill and stroke (set), or one of them.
    void set() const;
    void setFill() const;
    void setStroke() const;

    // Compares the four doubles exactly, so red at alpha 0 differs from clearColor().
    bool operator==(const Color&) const = default;

private:
    Color(double r, double g, double b, double a) : r_(r), g_(g), b_(b), a_(a) {}
    double r_ = 0, g_ = 0, b_ = 0, a_ = 0;
};

}  // namespace ui
