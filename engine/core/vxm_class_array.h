// Record lists of the engine: VXMClassArray keeps heap records through one slot per record and
// grows by Grow slots; VXMRecordBuffer keeps fixed-size records inline.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>

#include "engine/core/vxm_exception.h"

namespace vxm {

// The record a list creates for a null slot; a type may give its own form (all bits set for
// corners, for example) by a static NewRecord().
template <class T>
T NewListRecord() {
    if constexpr (requires { T::NewRecord(); })
        return T::NewRecord();
    else
        return T{};
}

template <class T, int Grow>
class VXMClassArray {
    static_assert(Grow > 0);

public:
    VXMClassArray() = default;
    VXMClassArray(const VXMClassArray&) = delete;
    VXMClassArray& operator=(const VXMClassArray&) = delete;
    virtual ~VXMClassArray() { Clear(); }

    int32_t count() const { return count_; }
    int32_t capacity() const { return capacity_; }
    bool hasSlots() const { return items_ != nullptr; }

    // n null slots, every old record freed; n of 0 or less leaves the array empty.
    void Reserve(int32_t n) {
        Clear();
        if (n <= 0) return;
        items_ = NewSlots(n);
        count_ = capacity_ = n;
    }

    // The record in slot i, created on first use; an index outside the count raises 3.
    T& At(int32_t i) {
        CheckIndex(i);
        if (!items_[i]) items_[i] = MakeOwned<T>(NewListRecord<T>());
        return *items_[i];
    }

    void Set(int32_t i, const T& record) {
        CheckIndex(i);
        items_[i] = MakeOwned<T>(record);
    }

    void Append(const T& record) {
        std::unique_ptr<T> copy = MakeOwned<T>(record);
        if (count_ == capacity_) GrowTo(count_ + Grow);
        items_[count_++] = std::move(copy);
    }

    void Clear() noexcept {
        items_.reset();
        count_ = capacity_ = 0;
    }

    bool CopyFrom(VXMClassArray& other) {
        if (&other == this) return true;
        if (!other.items_) {
            Clear();
            return true;
        }
        const int32_t n = other.count_;
        std::unique_ptr<std::unique_ptr<T>[]> slots = n > 0 ? NewSlots(n) : nullptr;
        for (int32_t i = 0; i < n; ++i) slots[i] = MakeOwned<T>(other.At(i));
        Clear();
        items_ = std::move(slots);
        count_ = capacity_ = n > 0 ? n : 0;
        return true;
    }

private:
    void CheckIndex(int32_t i) const {
        if (i < 0 || i >= count_) Raise(kVXMBadArgument);
    }

    static std::unique_ptr<std::unique_ptr<T>[]> NewSlots(int32_t n) {
        std::unique_ptr<T>* slots = new (std::nothrow) std::unique_ptr<T>[static_cast<size_t>(n)];
        if (!slots) Raise(kVXMNoMemory);
        return std::unique_ptr<std::unique_ptr<T>[]>(slots);
    }

    void GrowTo(int32_t slots) {
        std::unique_ptr<std::unique_ptr<T>[]> grown = NewSlots(slots);
        for (int32_t i = 0; i < count_; ++i) grown[i] = std::move(items_[i]);
        items_ = std::move(grown);
        capacity_ = slots;
    }

    std::unique_ptr<std::unique_ptr<T>[]> items_;
    int32_t count_ = 0;
    int32_t capacity_ = 0;
};

// Inline records of one fixed size (T is plain data).
template <class T>
class VXMRecordBuffer {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    static constexpr int32_t kGrow = 256;

    VXMRecordBuffer() = default;
    VXMRecordBuffer(const VXMRecordBuffer&) = delete;
    VXMRecordBuffer& operator=(const VXMRecordBuffer&) = delete;
    ~VXMRecordBuffer() { Free(); }

    T* records() { return records_; }
    int32_t count() const { return count_; }
    int32_t capacity() const { return capacity_; }

    void Allocate(int32_t n) {
        Free();
        if (n <= 0) return;
        records_ = static_cast<T*>(CheckedAlloc(sizeof(T) * static_cast<size_t>(n)));
        count_ = capacity_ = n;
    }

    void Free() noexcept {
        CheckedFree(records_);
        records_ = nullptr;
        count_ = capacity_ = 0;
    }

    void InsertAt(int32_t i, const T& record) {
        if (i < 0) Raise(kVXMBadArgument);
        if (i < count_) {
            if (count_ == capacity_) GrowTo(capacity_ + kGrow);
            std::memmove(records_ + i + 1, records_ + i, sizeof(T) * static_cast<size_t>(count_ - i));
            records_[i] = record;
            ++count_;
            return;
        }
        if (i >= capacity_) GrowTo(i + kGrow);
        records_[i] = record;
        count_ = i + 1;
    }

    void RemoveAt(int32_t i) {
        if (i < 0 || i >= count_) Raise(kVXMBadArgument);
        std::memmove(records_ + i, records_ + i + 1, sizeof(T) * static_cast<size_t>(count_ - i - 1));
        --count_;
    }

    T& operator[](int32_t i) {
        if (i < 0 || i >= count_) Raise(kVXMBadArgument);
        return records_[i];
    }

private:
    void GrowTo(int32_t n) {
        records_ = static_cast<T*>(CheckedRealloc(records_, sizeof(T) * static_cast<size_t>(n)));
        capacity_ = n;
    }

    T* records_ = nullptr;
    int32_t count_ = 0;
    int32_t capacity_ = 0;
};

}  // namespace vxm
