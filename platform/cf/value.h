// Property-list values: the stand-in for the CoreFoundation/Foundation value classes.
//
// Arrays and dictionaries are shared mutable handles: copying a Value, an Array or a Dictionary
// copies the handle, so an answer that a receiver writes into a userInfo dictionary is seen by the
// poster. deepCopy() makes an independent tree where the system copies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <variant>
#include <vector>

namespace cf {

class Value;
class Array;
class Dictionary;

enum class Kind { Null, Boolean, Integer, Real, String, Data, Date, Array, Dictionary, Object, Pointer };

// Seconds since 2001-01-01 00:00:00 UTC, as CFAbsoluteTime.
struct Date {
    double secondsSince2001 = 0;
    bool operator==(const Date&) const = default;
};

// An in-process object of the system carried in a dictionary (the carriers under "SetTo..." keys).
struct ObjectRef {
    std::shared_ptr<void> object;
    std::type_index type = typeid(void);
    bool operator==(const ObjectRef& o) const { return object == o.object; }
};

// A raw memory address with its size, for the requests that pass buffers by address.
struct PointerRef {
    void* address = nullptr;
    std::size_t size = 0;
    bool operator==(const PointerRef&) const = default;
};

using Bytes = std::vector<std::uint8_t>;

class Value {
public:
    Value() = default;  // null
    Value(std::nullptr_t) {}
    Value(bool b) : v_(b) {}
    Value(int i) : v_(std::int64_t{i}) {}
    Value(long i) : v_(std::int64_t{i}) {}
    Value(long long i) : v_(std::int64_t{i}) {}
    Value(unsigned i) : v_(std::int64_t{i}) {}
    Value(unsigned long i) : v_(static_cast<std::int64_t>(i)) {}
    Value(unsigned long long i) : v_(static_cast<std::int64_t>(i)) {}
    Value(double d) : v_(d) {}
    Value(float f) : v_(double{f}) {}
    Value(const char* s) : v_(std::string(s ? s : "")) {}
    Value(std::string s) : v_(std::move(s)) {}
    Value(std::string_view s) : v_(std::string(s)) {}
    Value(Bytes data) : v_(std::move(data)) {}
    Value(Date d) : v_(d) {}
    Value(Array a);
    Value(Dictionary d);
    Value(ObjectRef o) : v_(std::move(o)) {}
    Value(PointerRef p) : v_(p) {}

    static Value data(const void* bytes, std::size_t n);
    template <class T>
    static Value object(std::shared_ptr<T> obj) {
        return Value(ObjectRef{std::static_pointer_cast<void>(std::move(obj)), typeid(T)});
    }
    static Value pointer(void* address, std::size_t size) { return Value(PointerRef{address, size}); }

    Kind kind() const;
    bool isNull() const { return kind() == Kind::Null; }
    bool isNumber() const { return kind() == Kind::Integer || kind() == Kind::Real || kind() == Kind::Boolean; }

    // Numeric reads convert between integer, real and boolean as CFNumber/NSNumber do (a real is
    // truncated toward zero); any other kind answers the fallback.
    bool boolValue(bool fallback = false) const;
    std::int64_t intValue(std::int64_t fallback = 0) const;
    double realValue(double fallback = 0) const;
    // Strings answer themselves; any other kind answers the fallback.
    std::string stringValue(std::string_view fallback = {}) const;

    // Typed access: nullptr (or a null handle) when the value is of another kind.
    const std::string* string() const { return std::get_if<std::string>(&v_); }
    const Bytes* data() const { return std::get_if<Bytes>(&v_); }
    const Date* date() const { return std::get_if<Date>(&v_); }
    const PointerRef* pointer() const { return std::get_if<PointerRef>(&v_); }
    Array array() const;
    Dictionary dictionary() const;
    template <class T>
    std::shared_ptr<T> objectAs() const {
        auto* o = std::get_if<ObjectRef>(&v_);
        if (!o || o->type != std::type_index(typeid(T))) return nullptr;
        return std::static_pointer_cast<T>(o->object);
    }

    Value deepCopy() const;
    bool operator==(const Value& o) const;  // deep; integer 1 and real 1.0 differ

private:
    struct ArrayBox {
        std::shared_ptr<std::vector<Value>> p;
    };
    struct DictBox {
        std::shared_ptr<std::vector<std::pair<std::string, Value>>> p;
    };
    std::variant<std::monostate, bool, std::int64_t, double, std::string, Bytes, Date, ArrayBox, DictBox, ObjectRef,
                 PointerRef>
        v_;
};

class Array {
public:
    Array();  // a new, empty array
    static Array null() { return Array(nullptr); }
    static Array fromValues(std::vector<Value> items);
    explicit operator bool() const { return impl_ != nullptr; }

    std::size_t size() const;
    bool empty() const { return size() == 0; }
    // Out-of-range reads answer a null Value.
    Value at(std::size_t i) const;
    void push_back(Value v) const;
    void set(std::size_t i, Value v) const;  // ignored when out of range
    void insert(std::size_t i, Value v) const;
    void remove(std::size_t i) const;
    void clear() const;

    std::vector<Value>::const_iterator begin() const;
    std::vector<Value>::const_iterator end() const;

    Array deepCopy() const;
    bool same(const Array& o) const { return impl_ == o.impl_; }
    bool operator==(const Array& o) const;  // deep

private:
    explicit Array(std::nullptr_t) {}
    std::shared_ptr<std::vector<Value>> impl_;
    friend class Value;
};

// Mutators are const: they change the shared contents, not the handle.
// Keys keep their insertion order; set() on an existing key replaces the value in place.
class Dictionary {
public:
    using Entry = std::pair<std::string, Value>;

    Dictionary();  // a new, empty dictionary
    static Dictionary null() { return Dictionary(nullptr); }
    // Equal keys give one entry, at the first one's place with the last one's value, as set() does.
    static Dictionary fromEntries(std::vector<Entry> entries);
    explicit operator bool() const { return impl_ != nullptr; }

    std::size_t size() const;
    bool empty() const { return size() == 0; }
    bool contains(std::string_view key) const;
    // A missing key answers a null Value.
    Value get(std::string_view key) const;
    void set(std::string_view key, Value v) const;
    void remove(std::string_view key) const;
    void clear() const;
    std::vector<std::string> keys() const;

    std::vector<Entry>::const_iterator begin() const;
    std::vector<Entry>::const_iterator end() const;

    Dictionary deepCopy() const;
    bool same(const Dictionary& o) const { return impl_ == o.impl_; }
    bool operator==(const Dictionary& o) const;  // deep, order-insensitive

private:
    explicit Dictionary(std::nullptr_t) {}
    std::shared_ptr<std::vector<Entry>> impl_;
    friend class Value;
};

const char* kindName(Kind k);

}  // namespace cf
