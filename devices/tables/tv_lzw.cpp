#include "devices/tables/tv_lzw.h"

#include <algorithm>
#include <cstring>

#include "devices/lld/runtime/zrvs.h"
#include "devices/tables/tv_format.h"

namespace fennow {
namespace {

constexpr size_t kFirstOutput = 1024;

// A growing output block; doubles when full, never past the limit.
class Output {
public:
    Output(size_t front, size_t limit) : front_(front), limit_(limit), pos_(front) {}
    ~Output() { ZRVSDisposePTRX(buffer_); }

    // Room for `n` more bytes at the end; false past the limit or without memory.
    uint8_t* reserve(size_t n) {
        const size_t used = pos_ - front_;
        if (n > limit_ - used) return nullptr;
        if (!buffer_ || pos_ + n > capacity_) {
            size_t outCap = buffer_ ? capacity_ - front_ : kFirstOutput;
            while (outCap < used + n) outCap *= 2;
            outCap = std::min(outCap, limit_);
            auto* grown = static_cast<uint8_t*>(ZRVSNewPTRX(front_ + outCap));
            if (!grown) return nullptr;
            if (buffer_) std::memcpy(grown, buffer_, pos_);
            ZRVSDisposePTRX(buffer_);
            buffer_ = grown;
            capacity_ = front_ + outCap;
        }
        uint8_t* at = buffer_ + pos_;
        pos_ += n;
        return at;
    }

    uint8_t* release(size_t* length) {
        if (!buffer_ && !reserve(0)) return nullptr;
        *length = pos_ - front_;
        uint8_t* b = buffer_;
        buffer_ = nullptr;
        return b;
    }

private:
    size_t front_;
    size_t limit_;
    uint8_t* buffer_ = nullptr;
    size_t capacity_ = 0;
    size_t pos_;
};

struct Dictionary {
    uint16_t prefix[kLzwCodes];
    uint16_t length[kLzwCodes];
    uint8_t suffix[kLzwCodes];
    uint8_t first[kLzwCodes];
};

}  // namespace

uint8_t* lzwDecode(const uint8_t* in, size_t length, size_t front, size_t limit, size_t* outLength) {
    if ((!in && length) || !outLength) return nullptr;
    Output out(front, limit);
    Dictionary d;
    for (uint32_t c = 0; c < 256; ++c) {
        d.prefix[c] = 0;
        d.length[c] = 1;
        d.suffix[c] = static_cast<uint8_t>(c);
        d.first[c] = static_cast<uint8_t>(c);
    }
    const uint8_t* end = in + length;
    uint64_t bits = 0;
    uint32_t bitCount = 0;
    uint32_t width = kLzwMinBits;
    uint32_t next = kLzwFirstFree;
    int32_t prev = -1;  // none right after a clear
    for (;;) {
        while (bitCount < width && in < end) {
            bits = bits << 8 | *in++;
            bitCount += 8;
        }
        if (bitCount < width) break;  // input used up
        bitCount -= width;
        const auto code = static_cast<uint32_t>(bits >> bitCount) & ((1u << width) - 1);
        if (code == kLzwEnd) break;
        if (code == kLzwClear) {
            width = kLzwMinBits;
            next = kLzwFirstFree;
            prev = -1;
            continue;
        }
        if (prev < 0) {
            if (code > 255) return nullptr;
            uint8_t* at = out.reserve(1);
            if (!at) return nullptr;
            *at = static_cast<uint8_t>(code);
            prev = static_cast<int32_t>(code);
            continue;
        }
        if (code > next || next >= kLzwCodes) return nullptr;
        const auto p = static_cast<uint32_t>(prev);
        if (d.length[p] >= kLzwCodes) return nullptr;
        d.prefix[next] = static_cast<uint16_t>(p);
        d.suffix[next] = code < next ? d.first[code] : d.first[p];
        d.first[next] = d.first[p];
        d.length[next] = static_cast<uint16_t>(d.length[p] + 1);
        ++next;
        if (next == (1u << width) - 1 && width < kLzwMaxBits) ++width;
        // Write the string back to front by following its prefixes.
        const uint32_t n = d.length[code];
        uint8_t* at = out.reserve(n);
        if (!at) return nullptr;
        uint8_t* q = at + n;
        uint32_t c = code;
        while (c >= kLzwFirstFree) {
            *--q = d.suffix[c];
            c = d.prefix[c];
        }
        *--q = static_cast<uint8_t>(c);
        prev = static_cast<int32_t>(code);
    }
    return out.release(outLength);
}

}  // namespace fennow
