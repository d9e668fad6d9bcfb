#include <gtest/gtest.h>
TEST(adv_sources, Placeholder) {}
