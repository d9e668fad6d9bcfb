/*
 * Checks DecodeError against tables of codes, comparing all four output numbers so that a changed
 * message or a misplaced detail fails its own row. Device codes are split by year, because 2008,
 * 2009 and any other value each lay out the result differently. Codes are written in hex or built
 * by device(), and every row goes through decode(), which prefills the result before the call. The
 * last test goes a step further and looks the decoded message up in the English string table, so
 * the numbers and the shipped texts have to change together.
 */
#include "scan_module/session/error_decode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/cf/bundle.h"

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the global namespace
// beside TwainErrorInfo. Inside the unnamed namespace it would not be found, and a failed
// comparison would print raw bytes instead of the four numbers.
void PrintTo(const TwainErrorInfo& e, std::ostream* os) {
    *os << e.message << " (" << e.detail1 << ", " << e.detail2 << ", " << e.detail3 << ")";
}

namespace {

TwainErrorInfo decode(std::int32_t code, std::int32_t type = 0, std::int32_t flag = 0, std::int32_t kind = 0,
                      std::int32_t year = 0) {
    // No row expects -7, so a field that DecodeError leaves unwritten shows up as a mismatch
    // instead of passing as a zero.
    TwainErrorInfo out{-7, -7, -7, -7};
    DecodeError(code, &out, type, flag, kind, year);
    return out;
}

// Module byte 1, status class in bits 8 to 15, status detail in the low byte: device(150, 10) is
// 0x0100960A. Both arguments must stay within 0 to 255, since a larger class would spill into the
// category byte and a larger detail into the class.
std::int32_t device(int cls, int detail = 0) { return 0x01000000 | (cls << 8) | detail; }

TEST(DecodeError, EdgeCases) {
    // The year moves the details: device(150, 10) expects {1205, 2, 150, 10} in 2009 but {1205,
    // 150, 0, 0} in 2008. The bare code 0x00100000 follows the same split although its module byte
    // is 0. For codes of other modules the low 16 bits come out as detail2, so 0x0E040012 gives
    // 0x12 there.
    const struct {
        std::int32_t code, type, flag, kind, year;
        TwainErrorInfo expected;
    } rows[] = {
        {0x05010000, 0, 0, 0, 2009, {1216, 16, 0, 0}},
        {0x0D000003, 0, 0, 0, 0, {1205, 9, 3, 0}},
        {0x000D0000, 0, 0, 0, 2008, {10002, 0, 0, 0}},
        {device(150, 10), 0, 0, 0, 2009, {1205, 2, 150, 10}},
        {device(150, 10), 0, 0, 0, 2008, {1205, 150, 0, 0}},
        {device(150, 10), 1, 0, 0, 2007, {1610, 150, 0, 0}},
        {0x00100000, 0, 0, 0, 2008, {1211, 105, 0, 0}},
        {0x00100000, 0, 0, 0, 2009, {1211, 2, 105, 0}},
        {0x00100000, 0, 0, 0, 2007, {1211, 105, 0, 0}},
        // Module and category tables of codes that are not device codes.
        {0x000A0000, 0, 0, 0, 0, {1208, 0, 0, 0}},
        {0x10010000, 0, 0, 0, 0, {1216, 30, 0, 0}},
        {0x0E040012, 0, 0, 0, 0, {1216, 56, 0x12, 0}},
        {0x02000005, 0, 0, 0, 0, {1209, 0, 5, 0}},
        {0x02040005, 0, 0, 0, 0, {1216, 31, 5, 0}},
        {0x40000001, 0, 0, 0, 0, {0, 0, 1, 0}},
        {0x00110000, 0, 0, 0, 0, {0, 0, 0, 0}},
        {0x01000000, 0, 0, 0, 2008, {0, 0, 0, 0}},       // device module, status class 0
        {0x010200FF, 0, 0, 0, 2009, {0, 0, 0x00FF, 0}},  // device module, class 0, detail only
        {0, 0, 0, 0, 0, {0, 0, 0, 0}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << "code 0x" << r.code << std::dec << " year " << r.year);
        EXPECT_EQ(decode(r.code, r.type, r.flag, r.kind, r.year), r.expected);
    }
    // A null output must be tolerated; the check is simply that the call returns.
    DecodeError(0x05010000, nullptr, 0, 0, 0, 0);
}

// Years 2008 and 2009: the message by status class; 2008 reports the class first, 2009 reports 2,
// the class and the status detail.
TEST(DecodeError, DeviceClassesOf2008And2009) {
    // The two message columns differ in just two rows, where the status detail decides in 2009
    // alone: class 151 with detail 101 (1423 instead of 1205) and class 248 with detail 1 (9000
    // instead of 1700). The neighbouring rows with details 100 and 2 pin down that one exact value
    // makes the difference.
    const struct {
        int cls, detail;
        std::int32_t type, flag;
        std::int32_t message2008, message2009;
    } rows[] = {
        {1, 0, 0, 1, 1701, 1701},   {1, 0, 0, 0, 1206, 1206},     {9, 0, 0, 0, 1230, 1230},
        {103, 0, 0, 0, 1232, 1232}, {104, 0, 0, 0, 1213, 1213},   {105, 0, 0, 0, 1251, 1251},
        {107, 0, 0, 0, 1215, 1215}, {110, 0, 0, 0, 1224, 1224},   {111, 0, 0, 0, 1231, 1231},
        {118, 0, 0, 0, 1250, 1250}, {120, 0, 0, 0, 1245, 1245},   {140, 0, 0, 0, 1629, 1629},
        {141, 0, 0, 0, 1246, 1246}, {142, 0, 0, 0, 1454, 1454},   {143, 0, 0, 0, 1217, 1217},
        {178, 0, 0, 0, 1217, 1217}, {144, 0, 0, 0, 1239, 1239},   {145, 0, 0, 1, 1709, 1709},
        {145, 0, 0, 0, 1243, 1243}, {146, 0, 0, 2, 1710, 1710},   {146, 0, 0, 0, 1244, 1244},
        {147, 0, 0, 0, 1248, 1248}, {151, 101, 0, 0, 1205, 1423}, {151, 100, 0, 0, 1205, 1205},
        {152, 0, 0, 0, 1207, 1207}, {155, 50, 0, 0, 1206, 1206},  {156, 0, 0, 0, 1249, 1249},
        {157, 0, 0, 0, 1714, 1714}, {164, 0, 0, 0, 1300, 1300},   {179, 0, 0, 0, 1210, 1210},
        {182, 0, 0, 0, 1466, 1466}, {189, 0, 0, 0, 1238, 1238},   {190, 0, 0, 0, 1633, 1633},
        {191, 0, 0, 0, 1633, 1633}, {248, 1, 0, 0, 1700, 9000},   {248, 2, 0, 0, 1700, 1700},
        {249, 0, 0, 0, 1610, 1610}, {249, 0, 1, 1, 1610, 1610},   {249, 0, 0, 1, 1712, 1712},
        {250, 0, 0, 0, 1240, 1240}, {252, 0, 0, 0, 1401, 1401},   {200, 0, 0, 0, 1205, 1205},
        {150, 0, 0, 0, 1205, 1205},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << "class " << r.cls << " detail " << r.detail << " type " << r.type << " flag "
                                        << r.flag);
        // 2008 drops the status detail: class 151 with detail 101 expects {1205, 151, 0, 0}.
        EXPECT_EQ(decode(device(r.cls, r.detail), r.type, r.flag, 0, 2008),
                  (TwainErrorInfo{r.message2008, r.cls, 0, 0}));
        EXPECT_EQ(decode(device(r.cls, r.detail), r.type, r.flag, 0, 2009),
                  (TwainErrorInfo{r.message2009, 2, r.cls, r.detail}));
    }
}

// Any other year: message and first detail by class, the switches compared with exact values.
TEST(DecodeError, DeviceClassesOfOtherYears) {
    // Rows with the value 2 guard the exact comparison: class 1 with type 2 and flag 2 gives 1223,
    // as with both 0, not the 1708 of type 1. The first detail is a column of its own because it
    // is not always the class: class 1 with kind 2 reports 150, and class 252 with type 1 reports
    // 0 unless kind is 1.
    const struct {
        int cls;
        std::int32_t type, flag, kind, year;
        std::int32_t message, detail1;
    } rows[] = {
        {1, 2, 0, 0, 2007, 1610, 150},   {1, 1, 1, 1, 2007, 1206, 1},     {1, 0, 1, 1, 2007, 1708, 1},
        {1, 0, 0, 1, 2007, 1234, 1},     {1, 0, 0, 0, 2007, 1223, 1},     {1, 0, 2, 2, 2007, 1223, 1},
        {150, 1, 0, 0, 2007, 1610, 150}, {150, 2, 0, 0, 0, 1610, 150},    {150, 0, 1, 0, 2007, 1708, 150},
        {150, 0, 0, 1, 2010, 1234, 150}, {150, 0, 0, 0, 2011, 1223, 150}, {101, 1, 1, 1, 2007, 1206, 101},
        {155, 2, 0, 0, 2007, 1206, 155}, {162, 0, 1, 1, 2004, 1237, 162}, {162, 0, 0, 0, 2007, 1206, 162},
        {172, 0, 1, 1, 2007, 1707, 172}, {173, 0, 1, 0, 2007, 1701, 173}, {155, 0, 0, 0, 2007, 1206, 155},
        {9, 0, 0, 0, 2007, 1230, 9},     {103, 0, 0, 0, 2007, 1232, 103}, {105, 0, 0, 0, 2007, 1251, 105},
        {107, 0, 0, 0, 2007, 1221, 107}, {110, 0, 0, 0, 2007, 1224, 110}, {111, 0, 0, 0, 2007, 1231, 111},
        {112, 0, 1, 0, 2007, 1702, 112}, {112, 0, 0, 0, 2007, 1622, 112}, {113, 0, 1, 0, 2007, 1703, 113},
        {113, 0, 0, 0, 2007, 1623, 113}, {114, 0, 1, 0, 2007, 1704, 114}, {114, 0, 0, 0, 2007, 1624, 114},
        {116, 0, 0, 0, 2007, 1628, 116}, {117, 0, 0, 0, 2007, 1628, 117}, {118, 0, 0, 0, 2007, 1250, 118},
        {119, 0, 0, 0, 2007, 1610, 119}, {140, 0, 0, 0, 2007, 1629, 140}, {178, 0, 0, 0, 2007, 1217, 178},
        {179, 0, 0, 2, 2007, 1238, 179}, {179, 0, 0, 1, 2007, 1210, 179}, {182, 0, 0, 0, 2007, 1466, 182},
        {189, 0, 0, 0, 2007, 0, 189},    {249, 0, 1, 0, 2007, 1610, 249}, {250, 0, 0, 0, 2007, 1205, 250},
        {252, 1, 1, 0, 2007, 1401, 252}, {252, 0, 0, 0, 2007, 1401, 252}, {252, 0, 1, 0, 2007, 1700, 0},
        {200, 0, 0, 0, 2007, 1205, 200}, {104, 0, 0, 0, 2007, 1205, 104},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << "class " << r.cls << " type " << r.type << " flag " << r.flag << " kind "
                                        << r.kind << " year " << r.year);
        // Every code carries status detail 7 while details two and three are expected to be 0,
        // which proves that these years do not pass it on.
        EXPECT_EQ(decode(device(r.cls, 7), r.type, r.flag, r.kind, r.year),
                  (TwainErrorInfo{r.message, r.detail1, 0, 0}));
    }
    // Class 189 takes the message of the category table when the code has one.
    EXPECT_EQ(decode(0x010ABD00, 0, 0, 0, 2007), (TwainErrorInfo{1208, 189, 0, 0}));
}

// The shipped English texts of the messages the main device causes decode to must say what the
// user meets: the scanner's status class in, a word of the cause out, for every year's table.
TEST(DecodeError, TheMessageTextsNameTheDeviceCauses) {
    // Read from the source tree, so an edit to the strings is tested without installing anything.
    std::ifstream in(std::string(QL_SOURCE_DIR) + "/resources/twain_source/en.lproj/Message.strings", std::ios::binary);
    ASSERT_TRUE(in);
    std::stringstream bytes;
    bytes << in.rdbuf();
    std::string error;
    const auto table = cf::parseStringsTable(bytes.str(), &error);
    ASSERT_TRUE(table) << error;

    // Keywords must be in lower case, as the text is lowered before the search. The paper cause
    // appears twice because its two codes reach different messages, 1251 and 1211, and both texts
    // have to mention it.
    const struct {
        const char* cause;
        std::int32_t code;
        const char* keyword;
    } rows[] = {
        {"no paper in the feeder (3/0x3A/0x00)", device(105), "no paper"},
        {"no paper at the first sheet", kSMErrorDeviceClass105, "no paper"},
        {"feeder cover open (3/0x3A/0x81)", device(104), "cover"},
        {"document too long (3/0x3A/0x82)", device(9), "too long"},
        {"feeder jam (3/0x3B/0x05)", device(103), "jam"},
        {"carriage lock (4/0x80/0x05)", device(179), "carriage"},
        {"warm-up error", device(178), "warm"},
        {"lamp warm-up time-out", 0x0100B200, "warm"},
        {"device busy", device(140, 21), "busy"},
        {"write or read failed", device(155, 50), "communication"},
    };
    // Year 0 stands for every year other than 2008 and 2009.
    for (const auto& r : rows)
        for (const std::int32_t year : {0, 2008, 2009}) {
            SCOPED_TRACE(testing::Message() << r.cause << ", year " << year);
            const TwainErrorInfo info = decode(r.code, 0, 0, 0, year);
            const auto found = table->find(std::to_string(info.message));
            // An assertion rather than an expectation, since the next line dereferences the
            // iterator.
            ASSERT_NE(found, table->end()) << "no text for message " << info.message;
            std::string text = found->second;
            // Taking unsigned char matters: std::tolower is undefined for negative values, which
            // UTF-8 bytes can be where char is signed.
            std::transform(text.begin(), text.end(), text.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            EXPECT_NE(text.find(r.keyword), std::string::npos)
                << "message " << info.message << " \"" << found->second << "\" lacks \"" << r.keyword << "\"";
        }
}

}  // namespace
