// Capability containers and unit conversion.
#include "twain_source/capabilities/twain_handler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "platform/twain/testing/handles_testing.h"
#include "twain_source/capabilities/ds_convert.h"

namespace {

// A capability whose container the test owns and frees.
struct Cap {
    TW_CAPABILITY cap{};
    Cap() = default;
    // A host's container: kind and the raw bytes of the handle.
    Cap(TW_UINT16 kind, const std::vector<unsigned char>& bytes) {
        // Goes round the builders, so that a test can hand over a container whose kind, size or
        // count is wrong.
        cap.ConType = kind;
        cap.hContainer = NewHandleClear(static_cast<Size>(bytes.size()));
        // An empty vector may have a null data(), which memcpy must not be given even for 0 bytes.
        // A Handle points to the block's pointer, so one dereference gives the block.
        if (!bytes.empty()) std::memcpy(*static_cast<Handle>(cap.hContainer), bytes.data(), bytes.size());
    }
    // The struct owns the handle; a copy would dispose of it a second time, hence the deleted copy
    // operations.
    ~Cap() { DisposeHandle(static_cast<Handle>(cap.hContainer)); }
    Cap(const Cap&) = delete;
    Cap& operator=(const Cap&) = delete;
    // A snapshot of the block's present bytes, for comparing it before and after a read.
    std::vector<unsigned char> bytes() const {
        const Size n = GetHandleSize(static_cast<Handle>(cap.hContainer));
        return std::vector<unsigned char>(*static_cast<Handle>(cap.hContainer),
                                          *static_cast<Handle>(cap.hContainer) + n);
    }
};

// Copies the value's bytes with memcpy because packed offsets, such as 2 for a 32-bit count, are
// not aligned. The vector grows when the value would end beyond it: offset 2 plus 4 bytes needs 6.
template <class T>
void putAt(std::vector<unsigned char>& bytes, std::size_t offset, T value) {
    if (bytes.size() < offset + sizeof value) bytes.resize(offset + sizeof value);
    std::memcpy(bytes.data() + offset, &value, sizeof value);
}

// The size is that of the whole handle, not of the kind's header. Whatever follows type and count
// stays 0, indices and items included.
std::vector<unsigned char> header(std::size_t size, TW_UINT16 itemType, TW_UINT32 count) {
    std::vector<unsigned char> bytes(size);
    putAt(bytes, 0, itemType);
    // Without this test putAt would grow the vector: a container meant to be 5 bytes would become
    // 6 and no longer be too short.
    if (size >= 6) putAt(bytes, 2, count);
    return bytes;
}

// The value is whole + frac / 65536, also for a negative whole: fix(1, 32768) is 1.5 and fix(-1,
// 32768) is -0.5.
TW_FIX32 fix(TW_INT16 whole, TW_UINT16 frac) { return TW_FIX32{whole, frac}; }

::testing::AssertionResult sameFix(TW_FIX32 got, TW_FIX32 want) {
    // Both halves must match exactly; one unit of the fraction off is a failure.
    if (got.Whole == want.Whole && got.Frac == want.Frac) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << got.Whole << "/" << got.Frac << ", want " << want.Whole << "/"
                                         << want.Frac;
}

TEST(TWAINHandlerContainers, BuildersWriteTheLayoutsTheReadersRead) {
    {
        Cap c;
        // The item is a 32-bit word even for a 16-bit type. Both halves of this value are set, so
        // losing either would show in the value read back.
        ASSERT_EQ(TWAINHandler::setupOneValue(&c.cap, TWTY_UINT16, 0x00020002), noErr);
        EXPECT_EQ(c.cap.ConType, TWON_ONEVALUE);
        EXPECT_EQ(GetHandleSize(static_cast<Handle>(c.cap.hContainer)), 6) << "packed: the item at offset 2";
        TW_UINT16 type = 0;
        TW_UINT32 item = 0;
        EXPECT_EQ(TWAINHandler::getOneValue(&c.cap, &type, &item, false), noErr);
        EXPECT_EQ(type, TWTY_UINT16);
        EXPECT_EQ(item, 0x00020002u);
    }
    {
        Cap c;
        // Eight different numbers, so that a swapped edge or a swapped half cannot go unnoticed.
        const TW_FRAME frame{fix(1, 2), fix(3, 4), fix(5, 6), fix(-7, 8)};
        ASSERT_EQ(TWAINHandler::setupOneValueFrame(&c.cap, TWTY_FRAME, frame), noErr);
        // 2 bytes of item type and 16 of frame make 18.
        EXPECT_EQ(GetHandleSize(static_cast<Handle>(c.cap.hContainer)), 18)
            << "the frame follows the item type directly";
        TW_FRAME back{};
        EXPECT_EQ(TWAINHandler::getOneValueFrame(&c.cap, nullptr, &back, false), noErr);
        EXPECT_EQ(std::memcmp(&back, &frame, sizeof frame), 0);
    }
    {
        Cap c;
        unsigned char text[256] = {3, 'a', 'b', 'c'};
        // A mark far behind the 3 characters of the text: a copy that went by the length byte
        // would miss it.
        text[255] = 0x5a;
        ASSERT_EQ(TWAINHandler::setupOneValueStr255(&c.cap, TWTY_STR255, text), noErr);
        // 2 bytes of item type plus the 256-byte buffer.
        ASSERT_EQ(GetHandleSize(static_cast<Handle>(c.cap.hContainer)), 258);
        EXPECT_EQ(std::memcmp(*static_cast<Handle>(c.cap.hContainer) + 2, text, 256), 0) << "all 256 bytes";
    }
    {
        Cap c;
        // Five different values, so that two fields in the wrong order would show. They pass as
        // raw 32-bit words, with no conversion for TWTY_FIX32.
        ASSERT_EQ(TWAINHandler::setupRange(&c.cap, TWTY_FIX32, 1, 2, 3, 4, 5), noErr);
        EXPECT_EQ(c.cap.ConType, TWON_RANGE);
        TW_UINT32 v[5] = {};
        EXPECT_EQ(TWAINHandler::getRange(&c.cap, nullptr, &v[0], &v[1], &v[2], &v[3], &v[4], false), noErr);
        EXPECT_EQ(std::vector<TW_UINT32>(v, v + 5), (std::vector<TW_UINT32>{1, 2, 3, 4, 5}));
    }
    {
        Cap c;
        const TW_UINT16 items[] = {0, 1, 5};
        ASSERT_EQ(TWAINHandler::setupEnumeration(&c.cap, TWTY_UINT16, 3, -1, 2, items), noErr);
        // Three items of 2 bytes add 6 to the fixed part.
        EXPECT_EQ(GetHandleSize(static_cast<Handle>(c.cap.hContainer)), 16 + 6);
        TW_UINT32 current = 0;
        // The current index lies at offset 6, behind 2 bytes of type and 4 of count. It is read
        // raw because getEnumeration would cut it to 16 bits.
        std::memcpy(&current, *static_cast<Handle>(c.cap.hContainer) + 6, 4);
        EXPECT_EQ(current, 0xFFFFFFFFu) << "the index is widened with sign";
        TW_UINT16 type = 0, count = 0, cur = 0, def = 0, back[3] = {};
        EXPECT_EQ(TWAINHandler::getEnumeration(&c.cap, &type, &count, &cur, &def, back, sizeof back, false), noErr);
        EXPECT_EQ(count, 3);
        // The stored 0xFFFFFFFF cut to 16 bits.
        EXPECT_EQ(cur, 0xFFFF);
        EXPECT_EQ(def, 2);
        EXPECT_EQ(back[2], 5);
    }
    {
        Cap c;
        const TW_UINT16 items[] = {9};
        // 13 is the first number after TWTY_STR255. Its item size is 0, so a count of 1 adds
        // nothing to the container.
        ASSERT_EQ(TWAINHandler::setupArray(&c.cap, 13, 1, items), noErr);
        EXPECT_EQ(GetHandleSize(static_cast<Handle>(c.cap.hContainer)), 8) << "an unknown item type has no item bytes";
    }
}

TEST(TWAINHandlerContainers, ItemSizes) {
    // The index is the item type's number: entry 8 is the 16 bytes of a frame, entry 12 the 256 of
    // TWTY_STR255, and entry 13 is the first type outside the range.
    const std::int32_t sizes[] = {1, 2, 4, 1, 2, 4, 2, 4, 16, 34, 66, 130, 256, 0};
    for (TW_UINT16 type = 0; type < 14; ++type) EXPECT_EQ(TWAINHandler::getItemSize(type), sizes[type]) << type;
    EXPECT_EQ(TWAINHandler::getItemSize(0xFFFF), 0);
}

TEST(TWAINHandlerContainers, AReaderFreesTheHandleOnlyWhenItSucceeds) {
    const TW_UINT16 items[] = {1, 8, 16};
    // Compared again at the end. These capabilities are not held in a Cap, so the count comes back
    // to this value only if the readers freed both containers.
    const long live = QLHandlesLiveCount();
    {
        TW_CAPABILITY cap{};
        ASSERT_EQ(TWAINHandler::setupEnumeration(&cap, TWTY_UINT16, 3, 0, 0, items), noErr);
        // Room for two items, 4 bytes, where the three items need 6.
        TW_UINT16 small[2];
        EXPECT_EQ(TWAINHandler::getEnumeration(&cap, nullptr, nullptr, nullptr, nullptr, small, sizeof small, true),
                  paramErr);
        ASSERT_NE(+cap.hContainer, nullptr) << "a failed read frees nothing";
        TW_UINT16 all[3];
        EXPECT_EQ(TWAINHandler::getEnumeration(&cap, nullptr, nullptr, nullptr, nullptr, all, sizeof all, true), noErr);
        EXPECT_EQ(+cap.hContainer, nullptr);
    }
    {
        TW_CAPABILITY cap{};
        ASSERT_EQ(TWAINHandler::setupArray(&cap, TWTY_UINT16, 3, items), noErr);
        // The count starts at 0 so that the check below can tell an untouched output from the
        // container's 3.
        TW_UINT16 count = 0, small[2];
        EXPECT_EQ(TWAINHandler::getArray(&cap, nullptr, &count, small, sizeof small, true), noErr)
            << "an array answers 0 for a small buffer";
        EXPECT_EQ(count, 0) << "and reads nothing";
        ASSERT_NE(+cap.hContainer, nullptr);
        TW_UINT16 all[3];
        // The same container is read again, now with enough room, which shows that the short read
        // left it usable.
        EXPECT_EQ(TWAINHandler::getArray(&cap, nullptr, &count, all, sizeof all, true), noErr);
        EXPECT_EQ(count, 3);
        EXPECT_EQ(+cap.hContainer, nullptr);
    }
    EXPECT_EQ(QLHandlesLiveCount(), live);
}

// Hostile or broken host containers: refused, nothing read, the host's handle untouched and kept.
TEST(TWAINHandlerContainers, HostileContainersAreRefused) {
    constexpr TW_UINT32 kSentinel = 0xA5A5A5A5;
    using Reader = std::function<OSErr(pTW_CAPABILITY, TW_UINT32*)>;
    // The readers are wrapped in one signature so that the table can mix them. Each one asks for
    // the handle to be freed, so every refusal also tests that a failed read keeps it.
    const Reader oneValue = [](pTW_CAPABILITY c, TW_UINT32* out) {
        return TWAINHandler::getOneValue(c, nullptr, out, true);
    };
    // The sentinel travels in the frame's first 4 bytes, in and out again; a reader that wrote the
    // left edge before failing would change it.
    const Reader frame = [](pTW_CAPABILITY c, TW_UINT32* out) {
        TW_FRAME f{};
        std::memcpy(&f, out, sizeof *out);
        OSErr err = TWAINHandler::getOneValueFrame(c, nullptr, &f, true);
        std::memcpy(out, &f, sizeof *out);
        return err;
    };
    const Reader range = [](pTW_CAPABILITY c, TW_UINT32* out) {
        return TWAINHandler::getRange(c, nullptr, out, nullptr, nullptr, nullptr, nullptr, true);
    };
    const Reader enumeration = [](pTW_CAPABILITY c, TW_UINT32* out) {
        unsigned char buffer[64];
        // The count output has 16 bits and cannot hold the sentinel, so it gets a mark of its own.
        // The caller's value is overwritten only when that mark has changed.
        TW_UINT16 count = 0x5A5A;
        OSErr err = TWAINHandler::getEnumeration(c, nullptr, &count, nullptr, nullptr, buffer, sizeof buffer, true);
        if (count != 0x5A5A) *out = count;
        return err;
    };
    // With no buffer there is nothing to copy, yet a count that the handle cannot hold must still
    // be refused.
    const Reader enumerationNoBuffer = [](pTW_CAPABILITY c, TW_UINT32* out) {
        TW_UINT16 count = 0x5A5A;
        OSErr err = TWAINHandler::getEnumeration(c, nullptr, &count, nullptr, nullptr, nullptr, 0, true);
        if (count != 0x5A5A) *out = count;
        return err;
    };
    const Reader array = [](pTW_CAPABILITY c, TW_UINT32* out) {
        unsigned char buffer[64];
        TW_UINT16 count = 0x5A5A;
        OSErr err = TWAINHandler::getArray(c, nullptr, &count, buffer, sizeof buffer, true);
        if (count != 0x5A5A) *out = count;
        return err;
    };

    struct Case {
        const char* what;
        TW_UINT16 kind;
        std::vector<unsigned char> bytes;
        Reader read;
        OSErr expected;
    };
    // The sizes are chosen around each limit. An enumeration of 5 two-byte items needs 14 + 10 =
    // 24 bytes and gets 22. The array of 65 needs 130 item bytes, too many for its handle and for
    // the 64-byte buffer; paramErr shows that the handle decides first, because a small buffer
    // alone would answer 0. Reading an array from another kind is the one case that answers noErr.
    const Case cases[] = {
        {"one value shorter than its 6 bytes", TWON_ONEVALUE, header(5, TWTY_UINT16, 0), oneValue, paramErr},
        {"empty one value", TWON_ONEVALUE, {}, oneValue, paramErr},
        {"one value read from a range", TWON_RANGE, header(24, TWTY_UINT16, 0), oneValue, paramErr},
        {"frame one value shorter than 18 bytes", TWON_ONEVALUE, header(17, TWTY_FRAME, 0), frame, paramErr},
        {"range shorter than 22 bytes", TWON_RANGE, header(21, TWTY_FIX32, 0), range, paramErr},
        {"range read from an enumeration", TWON_ENUMERATION, header(24, TWTY_FIX32, 0), range, paramErr},
        {"enumeration shorter than its header", TWON_ENUMERATION, header(12, TWTY_UINT16, 0), enumeration, paramErr},
        {"enumeration count beyond the handle", TWON_ENUMERATION, header(14 + 8, TWTY_UINT16, 5), enumeration,
         paramErr},
        {"enumeration count beyond the handle, no buffer", TWON_ENUMERATION, header(20, TWTY_UINT16, 1000),
         enumerationNoBuffer, paramErr},
        // 0x40000001 x 4 is 4 in 32 bits: a 32-bit product would let 20 + 4 bytes through.
        {"enumeration count x size overflowing 32 bits", TWON_ENUMERATION, header(24, TWTY_UINT32, 0x40000001),
         enumeration, paramErr},
        {"enumeration read from an array", TWON_ARRAY, header(24, TWTY_UINT16, 1), enumeration, paramErr},
        {"array count beyond the handle", TWON_ARRAY, header(12, TWTY_UINT16, 65), array, paramErr},
        {"array count x size overflowing 32 bits", TWON_ARRAY, header(16, TWTY_STR255, 0x01000001), array, paramErr},
        {"array shorter than its header", TWON_ARRAY, header(5, TWTY_UINT16, 0), array, paramErr},
        {"array read from a one value", TWON_ONEVALUE, header(8, TWTY_UINT16, 0), array, noErr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Built anew for each case. Its destructor disposes of the handle, which works because a
        // refused read has not freed it.
        Cap host(c.kind, c.bytes);
        const Handle handle = static_cast<Handle>(host.cap.hContainer);
        const auto before = host.bytes();
        TW_UINT32 out = kSentinel;
        EXPECT_EQ(c.read(&host.cap, &out), c.expected);
        EXPECT_EQ(out, kSentinel) << "nothing read";
        EXPECT_EQ(+host.cap.hContainer, handle) << "nothing freed";
        EXPECT_EQ(host.bytes(), before);
    }

    // A missing handle, and one that is not the handle library's.
    TW_CAPABILITY none{0, TWON_ONEVALUE, nullptr};
    TW_UINT32 out = kSentinel;
    EXPECT_EQ(TWAINHandler::getOneValue(&none, nullptr, &out, true), paramErr);
    // A pointer to a pointer has the shape of a handle, but this one did not come from NewHandle.
    // The 32 bytes would be enough for a one value, so the refusal is not about size. Being stack
    // memory, it must not be freed either, although the call asks for it.
    char block[32] = {};
    char* master = block;
    TW_CAPABILITY foreign{0, TWON_ONEVALUE, &master};
    EXPECT_EQ(TWAINHandler::getOneValue(&foreign, nullptr, &out, true), paramErr);
    TW_CAPABILITY noArray{0, TWON_ARRAY, nullptr};
    // A missing container is an error for getArray too, although a wrong kind answers 0.
    EXPECT_EQ(TWAINHandler::getArray(&noArray, nullptr, nullptr, nullptr, 0, true), paramErr);
    EXPECT_EQ(out, kSentinel);
}

TEST(TWAINHandlerContainers, AFailedAllocationLeavesTheKindAndNoHandle) {
    TW_CAPABILITY cap{CAP_XFERCOUNT, 0, nullptr};
    // With 1 the very next allocation fails, so the failure has to be set again before the second
    // builder.
    QLHandlesFailAfter(1);
    EXPECT_EQ(TWAINHandler::setupOneValue(&cap, TWTY_INT16, 1), memFullErr);
    // The kind is set even though no container could be made; the null handle is what tells the
    // host that there is none.
    EXPECT_EQ(cap.ConType, TWON_ONEVALUE);
    EXPECT_EQ(+cap.hContainer, nullptr);
    QLHandlesFailAfter(1);
    EXPECT_EQ(TWAINHandler::setupEnumeration(&cap, TWTY_UINT16, 0, 0, 0, nullptr), memFullErr);
    EXPECT_EQ(cap.ConType, TWON_ENUMERATION);
    EXPECT_EQ(+cap.hContainer, nullptr);
}

TEST(TWAINHandlerContainers, PascalStringCopyKeepsToTheBuffer) {
    const unsigned char src[] = {5, 'h', 'e', 'l', 'l', 'o'};
    // Filled with 0xFF so that a byte left unwritten would show. The 4 bytes hold the length and 3
    // characters, so "hello" becomes "hel" with length 3.
    unsigned char dst[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    pstrcopy(dst, src, sizeof dst);
    EXPECT_EQ(dst[0], 3);
    EXPECT_EQ(std::memcmp(dst + 1, "hel", 3), 0);
    unsigned char whole[256];
    // The default size of 256 holds the longest Pascal string, a length byte and 255 characters.
    pstrcopy(whole, src);
    // The rest of the buffer is uninitialised, so the comparison ends with the 6 bytes of the
    // source.
    EXPECT_EQ(std::memcmp(whole, src, sizeof src), 0);
}

TEST(DSConvertTest, FixedPointVectors) {
    struct Case {
        float value;
        TW_FIX32 expected;
    };
    // The fraction counts in 65536ths and is rounded: 1.8 gives 0.8 x 65536 = 52428.8, so 52429,
    // and 0.01 gives 655.36, so 655.
    const Case cases[] = {
        {1.8f, fix(1, 52429)},
        {-1.0f, fix(-1, 1)},
        {0.5f, fix(0, 32768)},
        {0.0f, fix(0, 0)},
        {2.2f, fix(2, 13107)},
        {-1000.0f, fix(-1000, 1)},
        {0.01f, fix(0, 655)},
        {32767.0f, fix(32767, 0)},
        // Beyond the range: saturated.
        {33600.0f, fix(32767, 65535)},
        {-40000.0f, fix(-32768, 0)},
        {1e30f, fix(32767, 65535)},
    };
    for (const auto& c : cases) EXPECT_TRUE(sameFix(DSConvert::FloatToFix32(c.value), c.expected)) << c.value;

    EXPECT_FLOAT_EQ(DSConvert::Fix32ToFloat(fix(1, 32768)), 1.5f);
    // The fraction is added to a negative whole too: -1 + 0.5 = -0.5.
    EXPECT_FLOAT_EQ(DSConvert::Fix32ToFloat(fix(-1, 32768)), -0.5f);
    EXPECT_FLOAT_EQ(getFix32FloatValue(fix(2, 16384)), 2.25f);
    // Takes the whole part as stored, without rounding: the value is just below -2 and the answer
    // is still -3.
    EXPECT_EQ(getWholeValue(fix(-3, 65535)), -3);
}

TEST(DSConvertTest, Lengths) {
    EXPECT_EQ(DSConvert::InchToPixel(fix(1, 32768), 300), 450);
    EXPECT_TRUE(sameFix(DSConvert::FloatToFix32(2.54f), fix(2, 35389)));
    // 35389 / 65536 is 0.53999, so the length is a little under one inch; 299.99 pixels are
    // truncated to 299.
    EXPECT_EQ(DSConvert::CmToPixel(fix(2, 35389), 300), 299) << "2.54 in fixed point is a little short";
    // Here the fixed-point value lies just above 5.08 cm, so truncation still gives the full 600.
    EXPECT_EQ(DSConvert::CmToPixel(fix(5, 5243), 300), 600);
    // 20400 / 2400 is 8.5 inches, and half of 65536 is 32768.
    EXPECT_TRUE(sameFix(DSConvert::PixelToInch(20400, 2400), fix(8, 32768)));
    // 8.5 x 2.54 = 21.59 cm, and 0.59 x 65536 = 38666.2.
    EXPECT_TRUE(sameFix(DSConvert::PixelToCm(20400, 2400), fix(21, 38666)));
    EXPECT_TRUE(sameFix(DSConvert::PixelToInch(20400, 0), fix(0, 0))) << "a resolution of 0 answers 0";
    EXPECT_TRUE(sameFix(DSConvert::PixelToCm(20400, 0), fix(0, 0)));

    // The capability answers' last fraction digit depends on these precisions.
    EXPECT_TRUE(sameFix(DSConvert::FloatToFix32(pixelToInch(28062, 2400)), fix(11, 45384)));
    EXPECT_TRUE(sameFix(DSConvert::FloatToFix32(pixelToCm(20400, 2400)), fix(21, 38666)));
    // 2.54f widened to double differs from 2.54 by far more than EXPECT_DOUBLE_EQ allows, so
    // changing the constant to a double would fail here.
    EXPECT_DOUBLE_EQ(pixelToCm(1, 1), static_cast<double>(2.54f)) << "the single-precision constant";
    EXPECT_EQ(pixelToInch(300, 0), 0.0f);
    EXPECT_EQ(pixelToCm(300, 0), 0.0f);
    EXPECT_FLOAT_EQ(cmToPixel(2.54f, 300), 300.0f);
    EXPECT_DOUBLE_EQ(cmToPixelByDouble(2.54, 300), 300.0);
    EXPECT_FLOAT_EQ(inchToPixel(1.5f, 300), 450.0f);
    EXPECT_DOUBLE_EQ(inchToPixelByDouble(0.1, 300), 0.1 * 300);
    // The double helpers work with a double 2.54; the single-precision constant would miss 1.0 by
    // more than the comparison allows.
    EXPECT_DOUBLE_EQ(cmToInch(2.54), 1.0);
    EXPECT_DOUBLE_EQ(inchToCm(2.0), 5.08);
}

TEST(DSConvertTest, RectAndFrameRoundTrip) {
    // A Rect lists top, left, bottom, right, while a TW_FRAME runs left, top, right, bottom; the
    // unequal edges catch a mix-up. The last one reaches 32767, the largest whole part a TW_FIX32
    // holds.
    const Rect rects[] = {{0, 0, 0, 0}, {10, 20, 300, 400}, {1, 2, 32766, 32767}};
    for (const Rect& r : rects) {
        const TW_FRAME frame = DSConvert::RectToFrame(r);
        // The edges are carried over as whole numbers, with no resolution applied.
        EXPECT_TRUE(sameFix(frame.Left, fix(r.left, 0)));
        EXPECT_TRUE(sameFix(frame.Bottom, fix(r.bottom, 0)));
        const Rect back = DSConvert::FrameToRect(frame);
        EXPECT_EQ(back.top, r.top);
        EXPECT_EQ(back.left, r.left);
        EXPECT_EQ(back.bottom, r.bottom);
        EXPECT_EQ(back.right, r.right);
    }
    // Edges are truncated toward zero.
    const Rect cut = DSConvert::FrameToRect(TW_FRAME{fix(1, 65535), fix(-2, 32768), fix(3, 1), fix(0, 0)});
    EXPECT_EQ(cut.left, 1);
    // -2 + 0.5 is -1.5, which becomes -1; taking the stored whole part alone would give -2.
    EXPECT_EQ(cut.top, -1);
    EXPECT_EQ(cut.right, 3);
}

}  // namespace
