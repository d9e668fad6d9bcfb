#include "platform/cf/utf16.h"

#include <gtest/gtest.h>

TEST(CfUtf16, CharactersOfEveryWidthAndLoneSurrogates) {
    const std::u16string text = u"A\u00e9\u20ac\U0001F600";
    EXPECT_EQ(cf::stringFromUTF16(text.data(), text.size()), std::optional<std::string>("A\u00e9\u20ac\U0001F600"));
    EXPECT_EQ(cf::stringFromUTF16(text.data(), 0), std::optional<std::string>(""));
    const char16_t lone[] = {u'a', 0xD800, u'b'};
    EXPECT_EQ(cf::stringFromUTF16(lone, 3), std::nullopt);
    const char16_t low[] = {0xDC00};
    EXPECT_EQ(cf::stringFromUTF16(low, 1), std::nullopt);
    const char16_t cut[] = {u'x', 0xD83D};  // the second half is past the count
    EXPECT_EQ(cf::stringFromUTF16(cut, 2), std::nullopt);
}
