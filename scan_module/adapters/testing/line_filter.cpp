#include "scan_module/adapters/testing/line_filter.h"

#include <algorithm>
#include <cstring>

namespace line_filter {

LineQueue::~LineQueue() { delete[] ring_; }

bool LineQueue::reserve(std::size_t capacity, std::size_t lineBytes) noexcept {
    delete[] ring_;
    ring_ = nullptr;
    capacity_ = lineBytes_ = 0;
    first_ = next_ = 0;
    if (capacity == 0 || lineBytes == 0 || capacity > SIZE_MAX / lineBytes) return capacity == 0 || lineBytes == 0;
    ring_ = new (std::nothrow) std::uint8_t[capacity * lineBytes]();
    if (!ring_) return false;
    capacity_ = capacity;
    lineBytes_ = lineBytes;
    return true;
}

bool LineQueue::push(const std::uint8_t* line, std::size_t bytes) noexcept {
    if (size() >= capacity_) return false;
    std::uint8_t* row = ring_ + (next_ % capacity_) * lineBytes_;
    const std::size_t n = std::min(bytes, lineBytes_);
    std::memcpy(row, line, n);
    std::memset(row + n, 0, lineBytes_ - n);
    ++next_;
    return true;
}

const std::uint8_t* LineQueue::at(std::uint32_t row) const noexcept {
    if (row < first_ || row >= next_) return nullptr;
    return ring_ + (row % capacity_) * lineBytes_;
}

std::uint8_t* LineQueue::at(std::uint32_t row) noexcept {
    return const_cast<std::uint8_t*>(static_cast<const LineQueue*>(this)->at(row));
}

void LineQueue::dropBefore(std::uint32_t row) noexcept { first_ = std::clamp(row, first_, next_); }

}  // namespace line_filter
