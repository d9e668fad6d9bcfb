#include "sim/scene/draw.h"
#include "sim/scene/scenes.h"

namespace sim::scene {

namespace {

class Placeholder : public Scene {
public:
    using Scene::Scene;
    Truth truth() const override {
        Truth t{name_, platen_w_in_, platen_h_in_, {}, {}};
        t.boxes.push_back({"page.centre", 1, 1, 1, 1, 0, {}});
        return t;
    }
    void draw(cairo_t* cr) const override { draw::fillRect(cr, 1, 1, 1, 1, {0.5, 0.5, 0.5}); }
};

}  // namespace

std::unique_ptr<Scene> makeDocument(double pw, double ph, const Options& o, bool flipped) {
    return std::make_unique<Placeholder>(flipped ? "document-flipped" : "document", pw, ph, o);
}

}  // namespace sim::scene
