// The supported-model list's scrambling: the encoder and the decoder agree, and the decoder's
// edges.
#include "selector/common/PKTCVN2_DecodeData.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/testing/temp_folder.h"

namespace {

using Lines = std::vector<std::string>;

// Takes the text through both directions in memory, without a file.
std::optional<Lines> decode(const std::string& text) {
    const auto bytes = encode_scandata(text);
    return PKTCVN2_DecodeData().decodeBytes(bytes.data(), bytes.size());
}

// Only lines ended by a newline survive, so "A" alone gives an empty list. Even the empty text
// gives a list rather than none, because the encoder pads it to four words and the decoder needs
// three.
TEST(DecodeData, EncodeThenDecodeGivesTheLines) {
    struct Case {
        const char* what;
        std::string text;
        Lines lines;
    };
    const std::vector<Case> cases = {
        {"the models", "SIM-CCD2\nSIM-NET1\nSIM-NET2\n", {"SIM-CCD2", "SIM-NET1", "SIM-NET2"}},
        {"no final newline loses the last line", "SIM-NET1\nSIM-NET2", {"SIM-NET1"}},
        {"a carriage return stays", "SIM-NET1\r\nSIM-NET2\n", {"SIM-NET1\r", "SIM-NET2"}},
        {"an empty line gives an empty name", "A\n\nB\n", {"A", "", "B"}},
        {"trailing blanks and case are kept", "SIM-NET1 \nsim-net1\n", {"SIM-NET1 ", "sim-net1"}},
        {"nothing", "", {}},
        {"one character", "A", {}},
        {"UTF-8 bytes", "SIM-\xC3\xA9\n", {"SIM-\xC3\xA9"}},
    };
    for (const Case& c : cases) {
        // Names the row in a failure message, since all rows share the same assertions.
        SCOPED_TRACE(c.what);
        const auto lines = decode(c.text);
        // ASSERT leaves the test at once; going on would dereference an empty optional.
        ASSERT_TRUE(lines.has_value());
        EXPECT_EQ(*lines, c.lines);
    }
    // Long lists cross every stride and key position.
    std::string text;
    Lines expected;
    // The factor varies the names from "MODEL-0" to "MODEL-2367781", so line starts shift against
    // the stride of three words and the key of eight.
    for (int i = 0; i < 300; ++i) {
        expected.push_back("MODEL-" + std::to_string(i * 7919));
        text += expected.back() + "\n";
    }
    EXPECT_EQ(decode(text), expected);
}

TEST(DecodeData, TheResourceIsScrambled) {
    const auto bytes = encode_scandata("SIM-NET1\n");
    const std::string raw(bytes.begin(), bytes.end());
    EXPECT_EQ(raw.find("SIM"), std::string::npos);
}

TEST(DecodeData, ShortOrMissingResourcesGiveNoList) {
    const PKTCVN2_DecodeData decoder;
    const std::uint8_t five[5] = {1, 2, 3, 4, 5};  // two words and an odd byte
    // 5 / 2 gives two words, one short of the minimum.
    EXPECT_FALSE(decoder.decodeBytes(five, sizeof five).has_value());
    // With three words the last stage still has a length of 3 - 2 = 1. Only the presence of a list
    // is checked, not its content.
    const std::uint8_t six[6] = {};
    EXPECT_TRUE(decoder.decodeBytes(six, sizeof six).has_value()) << "three words are enough";
    EXPECT_FALSE(decoder.decode_data("/nonexistent/ScanData.DAT").has_value());

    ql_testing::TempFolder folder;
    const auto bytes = encode_scandata("SIM-NET1\nSIM-NET2\n");
    // The stream is a temporary, destroyed at the end of the statement, so the file is flushed and
    // closed before decode_data opens it.
    std::ofstream(folder / "ScanData.DAT", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    EXPECT_EQ(decoder.decode_data(folder / "ScanData.DAT"), (Lines{"SIM-NET1", "SIM-NET2"}));
}

// With four words, decode_data_1 can run over 3, since it also reads in[3]; a length of 4 would
// need a fifth word. It refuses 0 because it always writes out[0]. The other two stages read no
// word beyond their length, so they are tried with 5.
TEST(DecodeData, StagesRefuseLengthsTheirBuffersDoNotHold) {
    const PKTCVN2_DecodeData decoder;
    std::vector<std::uint16_t> in(4), out(4);
    EXPECT_TRUE(decoder.decode_data_1(out, in, 3));
    EXPECT_FALSE(decoder.decode_data_1(out, in, 4)) << "reads the word at its length";
    EXPECT_FALSE(decoder.decode_data_1(out, in, 0));
    EXPECT_FALSE(decoder.decode_data_2(out, in, 5));
    EXPECT_FALSE(decoder.decoding_3(in, 5));
}

TEST(DecodeData, RandomResourcesDecodeWithoutHarm) {
    // The fixed seed gives the same inputs in every run, so a failure can be repeated.
    std::mt19937 random(77);
    const PKTCVN2_DecodeData decoder;
    for (int i = 0; i < 2000; ++i) {
        // Sizes run from 0 to 63, which covers odd sizes and both sides of the six-byte minimum.
        std::vector<std::uint8_t> bytes(random() % 64);
        for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
        const auto lines = decoder.decodeBytes(bytes.data(), bytes.size());
        // Any six bytes or more must give a list, whatever they hold, as no stage judges the
        // content.
        EXPECT_EQ(lines.has_value(), bytes.size() >= 6);
    }
}

}  // namespace
