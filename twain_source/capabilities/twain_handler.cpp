// The container half of TWAINHandler.
#include "twain_source/capabilities/twain_handler.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/twain/handles.h"
#include "platform/twain/twain_memory.h"

namespace {

// Where the items begin in an array and in an enumeration; the allocations keep the records'
// full sizes (12 and 20 bytes) plus the items.
constexpr Size kArrayHeader = offsetof(TW_ARRAY, ItemList);
// The items start before the end of the record: by the sizes above, at byte 16 of the 20 here and
// at byte 8 of the 12 in an array. Writer and reader must use the same offsets.
constexpr Size kEnumerationHeader = offsetof(TW_ENUMERATION, ItemList);
// A one value with a frame or a string: the item follows the 16-bit item type directly.
constexpr Size kOneValueInline = sizeof(TW_UINT16);
// 2 + 16 = 18 bytes for a frame, and 2 + 256 = 258 for the string below.
constexpr Size kOneValueFrameSize = kOneValueInline + sizeof(TW_FRAME);
constexpr Size kOneValueStr255Size = kOneValueInline + sizeof(TW_STR255);

// Allocates the container in TWAIN memory and hangs it on the capability; the kind is set even
// when that fails. The block is written while locked (Container's destructor unlocks it).
class Container {
public:
    // cap must not be null. A handle it already holds is replaced without being freed. Callers
    // have to test result() before they use block().
    Container(pTW_CAPABILITY cap, TW_UINT16 kind, Size size) {
        cap->ConType = kind;
        cap->hContainer = twain_memory::allocate(static_cast<TW_UINT32>(size));
        handle_ = cap->hContainer;
        block_ = static_cast<char*>(twain_memory::lock(handle_));
    }
    // Only the lock ends here. The memory stays allocated and belongs to whoever receives the
    // capability. Copying is deleted because a second object would unlock the same handle again.
    ~Container() { twain_memory::unlock(handle_); }
    Container(const Container&) = delete;
    Container& operator=(const Container&) = delete;
    // noErr with the block to write, or memFullErr.
    OSErr result() const { return block_ ? noErr : memFullErr; }
    char* block() const { return block_; }

private:
    TW_HANDLE handle_ = nullptr;
    char* block_ = nullptr;
};

// The host's container, once its kind and its size allow the bytes to be read. A handle of the
// handle library is measured and read as it is: locking and unlocking it afterwards would undo
// a lock the host holds. A source manager's block has no size to ask (TWAIN gives no call for
// it), so its header is trusted and every copy stays within the reader's own buffer.
class HostContainer {
public:
    // The early returns leave result_ at its initial paramErr, so a missing handle needs no code
    // of its own; only a wrong kind gets a separate result.
    HostContainer(pTW_CAPABILITY cap, TW_UINT16 kind) : cap_(cap) {
        if (!cap || cap->ConType != kind) {
            result_ = kWrongKind;
            return;
        }
        if (!cap->hContainer) return;
        if (auto size = twain_memory::knownSize(cap->hContainer)) {
            // A Handle points to a pointer to the data, hence the extra dereference.
            bytes_ = *static_cast<Handle>(cap->hContainer);
            size_ = *size;
        } else {
            bytes_ = static_cast<const char*>(twain_memory::lock(cap->hContainer));
            // Remembers that the lock was taken here, so that the destructor and dispose undo this
            // one and no other.
            locked_ = bytes_ != nullptr;
            // With this size holds() accepts any length, so for such a block the readers' size
            // checks reject nothing.
            size_ = SIZE_MAX;
        }
        if (!bytes_) {
            size_ = 0;
            return;
        }
        result_ = noErr;
    }
    ~HostContainer() {
        if (locked_) twain_memory::unlock(cap_->hContainer);
    }
    HostContainer(const HostContainer&) = delete;
    HostContainer& operator=(const HostContainer&) = delete;

    static constexpr OSErr kWrongKind = 1;  // told apart from paramErr for the array reader

    // noErr, kWrongKind, or paramErr for a missing or unknown handle.
    OSErr result() const { return result_; }
    // Whether the handle holds `bytes` (64-bit arithmetic, never overflowing).
    bool holds(std::uint64_t bytes) const { return result_ == noErr && bytes <= static_cast<std::uint64_t>(size_); }
    const char* bytes() const { return bytes_; }
    // Copies the bytes out because an item may be unaligned: a frame starts at offset 2. The
    // caller must first have asked holds() about offset plus size.
    template <class T>
    T at(Size offset) const {
        T value;
        std::memcpy(&value, bytes() + offset, sizeof value);
        return value;
    }
    // Frees the host's container and clears the capability's handle, so that it cannot be used
    // again. It has to be the last step: bytes_ is null afterwards, yet result_ and size_ are
    // unchanged and holds() would still say yes. The unlock comes before the free, and clearing
    // locked_ keeps the destructor from touching the handle.
    void dispose() {
        if (locked_) twain_memory::unlock(cap_->hContainer);
        locked_ = false;
        twain_memory::free(cap_->hContainer);
        cap_->hContainer = nullptr;
        bytes_ = nullptr;
    }

private:
    pTW_CAPABILITY cap_;
    OSErr result_ = paramErr;
    const char* bytes_ = nullptr;
    std::size_t size_ = 0;
    bool locked_ = false;
};

// The largest 32-bit count times the largest item, 256 bytes, fits easily in 64 bits. An unknown
// type has size 0, so it needs no item bytes, whatever the count.
std::uint64_t itemBytes(TW_UINT16 itemType, std::uint64_t count) {
    return count * static_cast<std::uint64_t>(TWAINHandler::getItemSize(itemType));
}

// A null output pointer means the caller does not want that value.
template <class T>
void put(T* out, T value) {
    if (out) *out = value;
}

}  // namespace

// Copies a Pascal string, whose first byte is its length, and shortens it to fit. With dstSize 34
// and a source length of 40, 33 characters are copied and the length byte becomes 33. No
// terminating zero is added.
void pstrcopy(unsigned char* dst, const unsigned char* src, std::size_t dstSize) {
    if (!dst || !src || dstSize == 0) return;
    const std::size_t length = std::min<std::size_t>(src[0], dstSize - 1);
    dst[0] = static_cast<unsigned char>(length);
    // memmove, unlike memcpy, allows src and dst to be the same string, which then is shortened in
    // place.
    std::memmove(dst + 1, src + 1, length);
}

// Gives the bytes one item takes in a container. The string types take more than their names say:
// 34 for STR32, 256 for STR255.
std::int32_t TWAINHandler::getItemSize(TW_UINT16 itemType) {
    switch (itemType) {
    case TWTY_INT8:
    case TWTY_UINT8: return 1;
    case TWTY_INT16:
    case TWTY_UINT16:
    case TWTY_BOOL: return 2;
    case TWTY_INT32:
    case TWTY_UINT32:
    case TWTY_FIX32: return 4;
    case TWTY_FRAME: return 16;
    case TWTY_STR32: return 34;
    case TWTY_STR64: return 66;
    case TWTY_STR128: return 130;
    case TWTY_STR255: return 256;
    // Zero makes copyItems copy nothing for a type not listed here.
    default: return 0;
    }
}

// Does no bounds check: the caller must have made sure that both sides hold the bytes. A null
// pointer or zero bytes copies nothing, and the result is 0 in every case.
std::int32_t TWAINHandler::copyItems(const void* src, void* dst, TW_UINT16 itemType, TW_UINT32 count) {
    const std::uint64_t bytes = itemBytes(itemType, count);
    if (bytes > 0 && src && dst) std::memcpy(dst, src, static_cast<std::size_t>(bytes));
    return 0;
}

// The value goes in as raw 32 bits, so a fixed-point number must be passed as its bit pattern, not
// as a converted integer.
OSErr TWAINHandler::setupOneValue(pTW_CAPABILITY cap, TW_UINT16 itemType, TW_UINT32 value) {
    Container c(cap, TWON_ONEVALUE, sizeof(TW_ONEVALUE));
    if (OSErr err = c.result()) return err;
    char* block = c.block();
    TW_ONEVALUE oneValue{};
    oneValue.ItemType = itemType;
    oneValue.Item = value;
    std::memcpy(block, &oneValue, sizeof oneValue);
    return noErr;
}

// A frame's 16 bytes do not fit the 32-bit Item field, so it is written right behind the type,
// where getOneValueFrame looks for it.
OSErr TWAINHandler::setupOneValueFrame(pTW_CAPABILITY cap, TW_UINT16 itemType, const TW_FRAME& frame) {
    Container c(cap, TWON_ONEVALUE, kOneValueFrameSize);
    if (OSErr err = c.result()) return err;
    char* block = c.block();
    std::memcpy(block, &itemType, sizeof itemType);
    std::memcpy(block + kOneValueInline, &frame, sizeof frame);
    return noErr;
}

OSErr TWAINHandler::setupOneValueStr255(pTW_CAPABILITY cap, TW_UINT16 itemType, const unsigned char* str255) {
    Container c(cap, TWON_ONEVALUE, kOneValueStr255Size);
    if (OSErr err = c.result()) return err;
    char* block = c.block();
    std::memcpy(block, &itemType, sizeof itemType);
    // All 256 bytes are copied whatever the length byte says, so str255 must point to a full
    // TW_STR255, not just to a short string. With a null pointer only the type is written.
    if (str255) std::memcpy(block + kOneValueInline, str255, sizeof(TW_STR255));
    return noErr;
}

// Stores the five numbers as raw 32-bit patterns of itemType. That the minimum, step and maximum
// make sense together is up to the caller.
OSErr TWAINHandler::setupRange(pTW_CAPABILITY cap, TW_UINT16 itemType, TW_UINT32 minValue, TW_UINT32 maxValue,
                               TW_UINT32 stepSize, TW_UINT32 defaultValue, TW_UINT32 currentValue) {
    Container c(cap, TWON_RANGE, sizeof(TW_RANGE));
    if (OSErr err = c.result()) return err;
    char* block = c.block();
    TW_RANGE range{};
    range.ItemType = itemType;
    range.MinValue = minValue;
    range.MaxValue = maxValue;
    range.StepSize = stepSize;
    range.DefaultValue = defaultValue;
    range.CurrentValue = currentValue;
    std::memcpy(block, &range, sizeof range);
    return noErr;
}

OSErr TWAINHandler::setupArray(pTW_CAPABILITY cap, TW_UINT16 itemType, TW_INT16 count, const void* items) {
    // A negative count is treated as 0 and gives an empty list.
    const TW_UINT32 n = count > 0 ? static_cast<TW_UINT32>(count) : 0;
    const auto bytes = static_cast<Size>(itemBytes(itemType, n));
    // Three 16-bit items take 12 + 6 = 18 bytes; they occupy bytes 8 to 13.
    Container c(cap, TWON_ARRAY, static_cast<Size>(sizeof(TW_ARRAY)) + bytes);
    if (OSErr err = c.result()) return err;
    char* block = c.block();
    std::memcpy(block + offsetof(TW_ARRAY, ItemType), &itemType, sizeof itemType);
    std::memcpy(block + offsetof(TW_ARRAY, NumItems), &n, sizeof n);
    copyItems(items, block + kArrayHeader, itemType, n);
    return noErr;
}

// Same scheme as setupArray, with two indices ahead of the items. Neither index is checked against
// the count.
OSErr TWAINHandler::setupEnumeration(pTW_CAPABILITY cap, TW_UINT16 itemType, TW_INT16 count, TW_INT16 currentIndex,
                                     TW_INT16 defaultIndex, const void* items) {
    const TW_UINT32 n = count > 0 ? static_cast<TW_UINT32>(count) : 0;
    const auto bytes = static_cast<Size>(itemBytes(itemType, n));
    Container c(cap, TWON_ENUMERATION, static_cast<Size>(sizeof(TW_ENUMERATION)) + bytes);
    if (OSErr err = c.result()) return err;
    char* block = c.block();
    // Widened with its sign: -1 is stored as 0xFFFFFFFF, which getEnumeration hands back as 65535.
    const auto current = static_cast<TW_UINT32>(static_cast<TW_INT32>(currentIndex));
    const auto def = static_cast<TW_UINT32>(static_cast<TW_INT32>(defaultIndex));
    std::memcpy(block + offsetof(TW_ENUMERATION, ItemType), &itemType, sizeof itemType);
    std::memcpy(block + offsetof(TW_ENUMERATION, NumItems), &n, sizeof n);
    std::memcpy(block + offsetof(TW_ENUMERATION, CurrentIndex), &current, sizeof current);
    std::memcpy(block + offsetof(TW_ENUMERATION, DefaultIndex), &def, sizeof def);
    copyItems(items, block + kEnumerationHeader, itemType, n);
    return noErr;
}

OSErr TWAINHandler::getOneValue(pTW_CAPABILITY cap, TW_UINT16* itemType, TW_UINT32* item, bool dispose) {
    HostContainer c(cap, TWON_ONEVALUE);
    // One test covers a null capability, a wrong kind, a missing handle and a block that is too
    // small. On failure no output is written and the container is not disposed of, even if dispose
    // is set.
    if (!c.holds(sizeof(TW_ONEVALUE))) return paramErr;
    put(itemType, c.at<TW_UINT16>(offsetof(TW_ONEVALUE, ItemType)));
    put(item, c.at<TW_UINT32>(offsetof(TW_ONEVALUE, Item)));
    if (dispose) c.dispose();
    return noErr;
}

OSErr TWAINHandler::getOneValueFrame(pTW_CAPABILITY cap, TW_UINT16* itemType, TW_FRAME* frame, bool dispose) {
    HostContainer c(cap, TWON_ONEVALUE);
    if (!c.holds(kOneValueFrameSize)) return paramErr;
    // The type is passed on unchecked, so the caller has to see whether it really is a frame.
    put(itemType, c.at<TW_UINT16>(0));
    put(frame, c.at<TW_FRAME>(kOneValueInline));
    if (dispose) c.dispose();
    return noErr;
}

OSErr TWAINHandler::getRange(pTW_CAPABILITY cap, TW_UINT16* itemType, TW_UINT32* minValue, TW_UINT32* maxValue,
                             TW_UINT32* stepSize, TW_UINT32* defaultValue, TW_UINT32* currentValue, bool dispose) {
    HostContainer c(cap, TWON_RANGE);
    if (!c.holds(sizeof(TW_RANGE))) return paramErr;
    put(itemType, c.at<TW_UINT16>(offsetof(TW_RANGE, ItemType)));
    put(minValue, c.at<TW_UINT32>(offsetof(TW_RANGE, MinValue)));
    put(maxValue, c.at<TW_UINT32>(offsetof(TW_RANGE, MaxValue)));
    put(stepSize, c.at<TW_UINT32>(offsetof(TW_RANGE, StepSize)));
    put(defaultValue, c.at<TW_UINT32>(offsetof(TW_RANGE, DefaultValue)));
    put(currentValue, c.at<TW_UINT32>(offsetof(TW_RANGE, CurrentValue)));
    // Follows the last read, because the container's bytes are gone after it.
    if (dispose) c.dispose();
    return noErr;
}

OSErr TWAINHandler::getEnumeration(pTW_CAPABILITY cap, TW_UINT16* itemType, TW_UINT16* count, TW_UINT16* currentIndex,
                                   TW_UINT16* defaultIndex, void* items, std::size_t itemsSize, bool dispose) {
    HostContainer c(cap, TWON_ENUMERATION);
    // The header is checked first so that the count can be read, then the header with its items:
    // five 4-byte items need 16 + 20 = 36 bytes.
    if (!c.holds(kEnumerationHeader)) return paramErr;
    const auto type = c.at<TW_UINT16>(offsetof(TW_ENUMERATION, ItemType));
    const auto n = c.at<TW_UINT32>(offsetof(TW_ENUMERATION, NumItems));
    const std::uint64_t bytes = itemBytes(type, n);
    if (!c.holds(static_cast<std::uint64_t>(kEnumerationHeader) + bytes)) return paramErr;
    // Tested before anything is written, so a buffer that is too small leaves the outputs
    // untouched. Passing null for items skips the test and fetches just the type, count and
    // indices.
    if (items && bytes > itemsSize) return paramErr;
    put(itemType, type);
    put(count, static_cast<TW_UINT16>(n));
    put(currentIndex, static_cast<TW_UINT16>(c.at<TW_UINT32>(offsetof(TW_ENUMERATION, CurrentIndex))));
    put(defaultIndex, static_cast<TW_UINT16>(c.at<TW_UINT32>(offsetof(TW_ENUMERATION, DefaultIndex))));
    if (items) copyItems(c.bytes() + kEnumerationHeader, items, type, n);
    if (dispose) c.dispose();
    return noErr;
}

OSErr TWAINHandler::getArray(pTW_CAPABILITY cap, TW_UINT16* itemType, TW_UINT16* count, void* items,
                             std::size_t itemsSize, bool dispose) {
    HostContainer c(cap, TWON_ARRAY);
    // A container of another kind counts as success here, with the outputs left alone. A caller
    // has to preset count to notice that nothing was read.
    if (c.result() == HostContainer::kWrongKind) return noErr;
    if (!c.holds(kArrayHeader)) return paramErr;
    const auto type = c.at<TW_UINT16>(offsetof(TW_ARRAY, ItemType));
    const auto n = c.at<TW_UINT32>(offsetof(TW_ARRAY, NumItems));
    const std::uint64_t bytes = itemBytes(type, n);
    if (!c.holds(static_cast<std::uint64_t>(kArrayHeader) + bytes)) return paramErr;
    // Also returns noErr, where getEnumeration gives paramErr for a small buffer. Nothing is
    // written, and the container is kept even if dispose is set.
    if (items && bytes > itemsSize) return noErr;
    put(itemType, type);
    put(count, static_cast<TW_UINT16>(n));
    if (items) copyItems(c.bytes() + kArrayHeader, items, type, n);
    if (dispose) c.dispose();
    return noErr;
}
