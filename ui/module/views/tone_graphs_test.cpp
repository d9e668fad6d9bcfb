#include <gtest/gtest.h>
#include "ui/module/views/tone_graphs.h"
TEST(uim_graphs_smoke, Builds) { ZEZ1800_ToneCurveGraph g(ui::Rect(0, 0, 150, 150)); EXPECT_EQ(g.getUserCurvePointCount()[0], 2); }
