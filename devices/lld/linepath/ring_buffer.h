// The ring buffer between the read thread and ReadScan, and the sensor line correction it does on
// the way out.
//
// The scanner sends raw lines as its sensor reads them: the colour rows of a CCD see a document
// line at different times, staggered sensors read neighbouring pixels from rows some lines apart,
// and most sensors deliver a line as several blocks of interleaved pixels. Every finished line is
// assembled by picking, for each output pixel and channel, one sample at a fixed distance ahead of
// the read position. Those distances are worked out once per scan (InitRingBuffer); assembling a
// line is then a plain run of byte copies without a wrap test, because the ring keeps a copy of
// its last window at its start.
//
// One writer thread (RingWrite, RingWriteSub) and one reader thread (RingRead, RingReadSimple):
// only the available count is shared, and it changes under the lock. A second instance serves the
// fast feeder as a plain byte queue (InitRingBuffer_forADFFast, RingRead_ForADFFast).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/ns/clock.h"

struct LLDContext;

// Sensor stagger kinds.
enum class StaggerKind : std::uint8_t { None, TwoLine, FourLine };

inline constexpr std::uint32_t kRingFloor = 33554432;  // 32 MiB
// Raw lines the ring holds at least: about 2 s of a sensor that reads a line every 5 ms, quicker than
// any flatbed we drive, so that a host that stalls that long does not stop the device. The ring
// still never needs more than kRingFloor for this.
inline constexpr std::uint32_t kRingStallLines = 400;
// The ring never grows past this: its positions are 32-bit, and no sensible scan needs more.
inline constexpr std::uint64_t kRingCeiling = 1ull << 30;
inline constexpr std::uint32_t kMaxGroups = 16;
inline constexpr std::uint32_t kTwoLinePeriod = 96;
inline constexpr std::uint32_t kTwoLineSlack = 16;

class RingBuffer {
public:
    RingBuffer();
    ~RingBuffer();
    RingBuffer(const RingBuffer&) = delete;
    RingBuffer& operator=(const RingBuffer&) = delete;

    // Works out the line offsets and allocates the ring for the context's scan: 1, or 0 with the
    // context's status set (151/0 for a layout or geometry it cannot serve, 152/0 and 152/40 for
    // memory).
    std::uint8_t InitRingBuffer(LLDContext* context);

    // Appends count bytes: count, or 0 (nothing written) when the ring lacks room.
    std::uint32_t RingWrite(const std::uint8_t* bytes, std::uint32_t count);
    // Keeps one block aside while the ring is full: count, or 0 without memory.
    std::uint32_t RingWriteSub(const std::uint8_t* bytes, std::uint32_t count);
    // One finished line of outputLineBytes() into destination (capacity bytes): count (count / 6
    // in infrared grey mode), or 0 when less than a window is available or the line does not fit.
    std::uint32_t RingRead(std::uint8_t* destination, std::uint32_t count, std::uint32_t capacity);
    // Up to count bytes as they are (count 0: everything available): the bytes copied, or 0 when
    // fewer than count are there.
    std::uint32_t RingReadSimple(std::uint8_t* destination, std::uint32_t count);

    // The feeder queue: size bytes, no window.
    std::uint8_t InitRingBuffer_forADFFast(std::uint32_t size);
    // 1 with count bytes copied out; 0 when fewer are there.
    std::uint8_t RingRead_ForADFFast(std::uint8_t* destination, std::uint32_t count);

    // The signed line count of the lens adjustment for one channel (0 red, 1 green).
    static std::int32_t Get_LensAdjustLineOffsetForSFS(std::uint16_t lensValue, std::uint16_t resolution,
                                                       std::uint32_t channel);

    // Whether count more bytes would fit now.
    bool hasRoom(std::uint32_t count);
    // Waits up to d until `bytes` are available (a write that brings them wakes it) or stop()
    // holds; whether they are.
    bool waitForData(ns::Clock::Duration d, std::uint32_t bytes, const std::function<bool()>& stop);
    // Waits up to d until count more bytes fit (a read that makes the room wakes it) or stop()
    // holds; whether they fit.
    bool waitForRoom(ns::Clock::Duration d, std::uint32_t count, const std::function<bool()>& stop);
    // Wakes both waits, so that they look at their stop conditions.
    void notifyChange();
    // Hands the ring memory to the context for the next scan's ring.
    void keepMemoryFor(LLDContext& context);
    std::uint32_t available();

    // The side block kept by RingWriteSub, written and released by its user.
    const std::uint8_t* sideBlock() const { return mSideBlock.get(); }
    std::uint32_t sideBlockLength() const { return mSideBlockLength; }
    void freeSideBlock();

    std::uint32_t ringSize() const { return mRingSize; }
    std::uint32_t window() const { return mWindow; }
    std::uint32_t wrapPoint() const { return mWrapPoint; }
    std::uint32_t writePosition() const { return mWritePosition; }
    std::uint32_t readPosition() const { return mReadPosition; }
    std::uint32_t lineConsumption() const { return mLineConsumption; }
    // Bytes one finished line has before any infrared grey reduction.
    std::uint32_t outputLineBytes() const { return mOutputLineBytes; }
    // Bytes one RingRead writes into its destination.
    std::uint32_t deliveredLineBytes() const;
    std::uint32_t outputWidth() const { return mOutputWidth; }
    StaggerKind staggerKind() const { return mStagger; }

    // Upper limit of the ring size for tests of back-pressure (0: none). Process-wide, read by
    // every InitRingBuffer that follows. Defined in the tests' support (testing/ring_size_limit.cpp).
    static void setSizeLimitForTesting(std::uint32_t bytes);
    // The widest instructions the line assembly may use from the next InitRingBuffer on, so that
    // tests hold every form against the same image: all the processor has (the default), none
    // beyond AVX2, or none beyond the baseline. Process-wide; defined in the tests' support.
    enum class AssemblyLimit : std::uint8_t { none, avx2, baseline };
    static void limitAssemblyForTesting(AssemblyLimit limit);
    // The limit in force; the page's composed tone follows it too.
    static AssemblyLimit assemblyLimit() { return sAssemblyLimit.load(); }

    // The scan's geometry and sensor layout as the set-up reads them.
    struct Layout;

private:
    std::uint8_t fail(std::uint16_t statusClass, std::uint16_t detail);
    std::uint8_t SetCISOffset(const Layout& layout);
    std::uint8_t SetCCDOffset(const Layout& layout);
    std::uint8_t SetLineAdjust(const Layout& layout, std::int64_t (&delay)[3]);
    std::uint8_t setOffsets(const Layout& layout, const std::int64_t (&delay)[3], std::uint64_t window);
    std::uint8_t allocateRing(std::uint64_t window, std::uint64_t rawLines, std::uint64_t largestWrite);
    void assemble(std::uint8_t* out, const std::uint8_t* base) const;
    void blendRows(std::uint8_t* out, const std::uint8_t* base) const;
    std::uint8_t prepareTwoLine(const Layout& layout, const std::int64_t (&delay)[3], std::uint64_t window);
    std::uint8_t preparePermutes(const Layout& layout, const std::int64_t (&delay)[3], std::uint64_t window);
    // The line the permute assembly gathers its rows into, a raw line long: 1, or 0 on no memory.
    std::uint8_t gatheredLine();
    bool assembleByPermutes(std::uint8_t* out, const std::uint8_t* base) const;
    void assembleTwoLine(std::uint8_t* out, const std::uint8_t* base) const;
    void applyChannelTables(std::uint8_t* line) const;

    std::mutex mLock;
    std::condition_variable mChanged;  // with mLock
    // What a waiting side waits for, 0 when it does not wait; under mLock. A write or read wakes
    // the other side only once its wait is met, not for every line.
    std::uint32_t mDataWanted = 0;
    std::uint32_t mRoomWanted = 0;
    LLDContext* mContext = nullptr;
    std::unique_ptr<std::uint8_t[]> mRing;
    std::uint64_t mRingCapacity = 0;  // bytes of mRing, at least mRingSize
    std::unique_ptr<std::uint8_t[]> mSideBlock;
    std::uint32_t mSideBlockSize = 0;
    std::uint32_t mSideBlockLength = 0;
    std::uint32_t mRingSize = 0;
    std::uint32_t mWritePosition = 0;
    std::uint32_t mReadPosition = 0;
    std::uint32_t mAvailable = 0;  // under mLock
    std::uint32_t mWindow = 0;
    std::uint32_t mWrapPoint = 0;
    std::uint32_t mLeft = 0;
    std::uint32_t mTop = 0;
    std::uint32_t mOutputWidth = 0;
    std::int32_t mOutputHeight = 0;
    std::uint32_t mLineConsumption = 0;
    std::uint32_t mOutputLineBytes = 0;
    std::uint32_t mRawLineBytes = 0;
    std::uint32_t mBlockBytes = 0;
    // Bytes every group advances by after one cycle of mGroups pixels.
    std::uint32_t mCycleStep = 0;
    std::uint32_t mGroups = 0;
    // Red, green, blue offset of each group's first pixel (grey uses the green slot).
    std::uint32_t mGroupOffsets[kMaxGroups][3] = {};
    std::int64_t mLineDelay[3] = {};  // red, green, blue, in bytes
    std::uint32_t mBytesPerSample = 1;
    std::uint32_t mChannels = 1;
    StaggerKind mStagger = StaggerKind::None;
    bool mInfraredGrey = false;
    bool mChannelTables = false;
    std::unique_ptr<std::uint8_t[]> mInfraredLine;
    // Two-line stagger: each sample of a raw line lies in the row of its pixel's parity and its
    // colour, so a line is first gathered from those rows into one raw line (a masked blend whose
    // pattern repeats every kTwoLinePeriod bytes) and then its four blocks' pixel pairs are
    // interleaved.
    struct TwoLineRows {
        std::uint32_t rows = 0;  // 2 for grey, 6 for colour
        std::uint32_t offset[6] = {};
        std::uint8_t mask[6][kTwoLinePeriod] = {};
        std::uint8_t rowOf[kTwoLinePeriod] = {};
    } mTwoLine;
    // Where the processor has byte permutes, both staggers go this way: the raw line is gathered
    // a 64-byte vector at a time (a four-line stagger's second half of eighths from rows of its
    // own, mSecondRows), then a step takes `pairs` pixel pairs of every block (four blocks, or the
    // eight eighths of a four-line stagger) into the output with two-source permutes.
    struct StaggerPermutes {
        bool use = false;
        std::uint32_t blocks = 0;       // 4 or 8
        std::uint32_t blockPixels = 0;  // raw pixels of a block
        std::uint32_t cyclePixels = 0;  // output pixels one pair of every block makes: 8 or 16
        std::uint32_t pairs = 0;        // pairs of a block one step takes
        std::uint32_t vectors = 0;      // 64-byte output vectors of one step, up to 8
        std::uint32_t split = 0;        // gathered byte where mSecondRows take over (0: never)
        // Bytes of the gathered line's vector at 64 * phase (modulo 192) that lie in row r.
        std::uint64_t gatherMask[3][6] = {};
        // Output byte t of vector v: (its block & 1) * 64 + its byte in the block's vector.
        std::uint8_t index[8][64] = {};
        std::uint64_t from[8][4] = {};  // output bytes of vector v that come from blocks 2j and 2j + 1
        std::uint8_t block[16] = {};    // block and pixel of the pair of each pixel of a cycle
        std::uint8_t pixel[16] = {};
    } mPermutes;
    TwoLineRows mSecondRows;
    std::uint32_t mSkip = 0;         // sensor pixels before the first output pixel
    std::uint32_t mBlockPixels = 0;  // raw pixels of one of the four blocks
    // The gathered raw line: scratch of the reader, kept while the next scan's lines fit.
    std::unique_ptr<std::uint8_t[]> mGathered;
    std::uint32_t mGatheredSize = 0;

    bool mAvx2 = false;  // the gather may use AVX2
    // The three colour rows' blend with byte permutes (blendRows' masks, 64 bytes a vector).
    bool mBlendByPermutes = false;
    std::uint64_t mBlendMask[3][6] = {};
    static std::atomic<std::uint32_t> sSizeLimit;
    static std::atomic<AssemblyLimit> sAssemblyLimit;
};
