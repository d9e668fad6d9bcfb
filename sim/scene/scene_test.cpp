#include "sim/scene/scene.h"

#include <gtest/gtest.h>

namespace sim::scene {
namespace {

TEST(SceneTest, EveryNameMakesAScene) {
    for (const auto& name : sceneNames()) EXPECT_NE(makeScene(name, 8.5, 11.7), nullptr) << name;
    EXPECT_EQ(makeScene("no-such-scene", 8.5, 11.7), nullptr);
}

}  // namespace
}  // namespace sim::scene
