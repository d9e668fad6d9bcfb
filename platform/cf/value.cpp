#include "platform/cf/value.h"

#include <algorithm>
#include <cstdint>

namespace cf {

namespace {
const std::vector<Value>& emptyValues() {
    static const std::vector<Value> e;
    return e;
}
const std::vector<Dictionary::Entry>& emptyEntries() {
    static const std::vector<Dictionary::Entry> e;
    return e;
}
}  // namespace

// ---- Array ----

Array::Array() : impl_(std::make_shared<std::vector<Value>>()) {}

Array Array::fromValues(std::vector<Value> items) {
    Array a(nullptr);
    a.impl_ = std::make_shared<std::vector<Value>>(std::move(items));
    return a;
}

std::size_t Array::size() const { return impl_ ? impl_->size() : 0; }

Value Array::at(std::size_t i) const { return impl_ && i < impl_->size() ? (*impl_)[i] : Value(); }

void Array::push_back(Value v) const {
    if (impl_) impl_->push_back(std::move(v));
}

void Array::set(std::size_t i, Value v) const {
    if (impl_ && i < impl_->size()) (*impl_)[i] = std::move(v);
}

void Array::insert(std::size_t i, Value v) const {
    if (impl_ && i <= impl_->size()) impl_->insert(impl_->begin() + static_cast<std::ptrdiff_t>(i), std::move(v));
}

void Array::remove(std::size_t i) const {
    if (impl_ && i < impl_->size()) impl_->erase(impl_->begin() + static_cast<std::ptrdiff_t>(i));
}

void Array::clear() const {
    if (impl_) impl_->clear();
}

std::vector<Value>::const_iterator Array::begin() const { return impl_ ? impl_->cbegin() : emptyValues().cbegin(); }
std::vector<Value>::const_iterator Array::end() const { return impl_ ? impl_->cend() : emptyValues().cend(); }

Array Array::deepCopy() const {
    if (!impl_) return Array::null();
    Array out;
    out.impl_->reserve(impl_->size());
    for (const auto& v : *impl_) out.impl_->push_back(v.deepCopy());
    return out;
}

bool Array::operator==(const Array& o) const {
    if (impl_ == o.impl_) return true;
    if (!impl_ || !o.impl_) return false;
    return *impl_ == *o.impl_;
}

// ---- Dictionary ----

Dictionary::Dictionary() : impl_(std::make_shared<std::vector<Entry>>()) {}

Dictionary Dictionary::fromEntries(std::vector<Entry> entries) {
    const std::size_t n = entries.size();
    std::vector<bool> dropped;
    auto drop = [&](std::size_t k) {
        if (dropped.empty()) dropped.resize(n);
        dropped[k] = true;
    };
    if (n <= 16) {
        for (std::size_t i = 1; i < n; ++i) {
            for (std::size_t j = 0; j < i; ++j) {
                if (entries[j].first == entries[i].first) {  // the first of its key: earlier equal ones were dropped
                    entries[j].second = std::move(entries[i].second);
                    drop(i);
                    break;
                }
            }
        }
    } else if (std::adjacent_find(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
                   return !(a.first < b.first);
               }) != entries.end()) {
        // Keys in rising order (as files are written) hold no two alike. Otherwise equal keys are
        // found among equal hashes, sorted as numbers: cheaper than sorting the strings, and the
        // index keeps each run in the document's order.
        std::vector<std::pair<std::uint64_t, std::size_t>> order(n);
        for (std::size_t k = 0; k < n; ++k) {
            std::uint64_t h = 14695981039346656037u;
            for (const char c : entries[k].first) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211u;
            order[k] = {h, k};
        }
        std::sort(order.begin(), order.end());
        for (std::size_t a = 0, b = 1; a < n; a = b++) {
            while (b < n && order[b].first == order[a].first) ++b;
            for (std::size_t i = a; i + 1 < b; ++i) {
                const std::size_t first = order[i].second;
                if (!dropped.empty() && dropped[first]) continue;
                for (std::size_t j = i + 1; j < b; ++j) {
                    const std::size_t later = order[j].second;
                    if ((dropped.empty() || !dropped[later]) && entries[later].first == entries[first].first) {
                        entries[first].second = std::move(entries[later].second);
                        drop(later);
                    }
                }
            }
        }
    }
    if (!dropped.empty()) {
        std::size_t kept = 0;
        for (std::size_t k = 0; k < n; ++k) {
            if (dropped[k]) continue;
            if (kept != k) entries[kept] = std::move(entries[k]);
            ++kept;
        }
        entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(kept), entries.end());
    }
    Dictionary d(nullptr);
    d.impl_ = std::make_shared<std::vector<Entry>>(std::move(entries));
    return d;
}

std::size_t Dictionary::size() const { return impl_ ? impl_->size() : 0; }

bool Dictionary::contains(std::string_view key) const {
    if (!impl_) return false;
    return std::any_of(impl_->begin(), impl_->end(), [&](const Entry& e) { return e.first == key; });
}

Value Dictionary::get(std::string_view key) const {
    if (impl_) {
        for (const auto& e : *impl_)
            if (e.first == key) return e.second;
    }
    return Value();
}

void Dictionary::set(std::string_view key, Value v) const {
    if (!impl_) return;
    for (auto& e : *impl_) {
        if (e.first == key) {
            e.second = std::move(v);
            return;
        }
    }
    impl_->emplace_back(std::string(key), std::move(v));
}

void Dictionary::remove(std::string_view key) const {
    if (!impl_) return;
    impl_->erase(std::remove_if(impl_->begin(), impl_->end(), [&](const Entry& e) { return e.first == key; }),
                 impl_->end());
}

void Dictionary::clear() const {
    if (impl_) impl_->clear();
}

std::vector<std::string> Dictionary::keys() const {
    std::vector<std::string> out;
    if (impl_)
        for (const auto& e : *impl_) out.push_back(e.first);
    return out;
}

std::vector<Dictionary::Entry>::const_iterator Dictionary::begin() const {
    return impl_ ? impl_->cbegin() : emptyEntries().cbegin();
}
std::vector<Dictionary::Entry>::const_iterator Dictionary::end() const {
    return impl_ ? impl_->cend() : emptyEntries().cend();
}

Dictionary Dictionary::deepCopy() const {
    if (!impl_) return Dictionary::null();
    Dictionary out;
    out.impl_->reserve(impl_->size());
    for (const auto& e : *impl_) out.impl_->emplace_back(e.first, e.second.deepCopy());
    return out;
}

bool Dictionary::operator==(const Dictionary& o) const {
    if (impl_ == o.impl_) return true;
    if (!impl_ || !o.impl_ || impl_->size() != o.impl_->size()) return false;
    for (const auto& e : *impl_) {
        if (!o.contains(e.first) || !(o.get(e.first) == e.second)) return false;
    }
    return true;
}

// ---- Value ----

Value::Value(Array a) {
    if (a.impl_) v_ = ArrayBox{std::move(a.impl_)};
}

Value::Value(Dictionary d) {
    if (d.impl_) v_ = DictBox{std::move(d.impl_)};
}

Value Value::data(const void* bytes, std::size_t n) {
    const auto* p = static_cast<const std::uint8_t*>(bytes);
    return Value(Bytes(p, p + (p ? n : 0)));
}

Kind Value::kind() const {
    switch (v_.index()) {
    case 0: return Kind::Null;
    case 1: return Kind::Boolean;
    case 2: return Kind::Integer;
    case 3: return Kind::Real;
    case 4: return Kind::String;
    case 5: return Kind::Data;
    case 6: return Kind::Date;
    case 7: return Kind::Array;
    case 8: return Kind::Dictionary;
    case 9: return Kind::Object;
    default: return Kind::Pointer;
    }
}

bool Value::boolValue(bool fallback) const {
    if (auto* b = std::get_if<bool>(&v_)) return *b;
    if (auto* i = std::get_if<std::int64_t>(&v_)) return *i != 0;
    if (auto* d = std::get_if<double>(&v_)) return *d != 0;
    return fallback;
}

std::int64_t Value::intValue(std::int64_t fallback) const {
    if (auto* i = std::get_if<std::int64_t>(&v_)) return *i;
    if (auto* d = std::get_if<double>(&v_)) {
        // Out-of-range reals saturate instead of being undefined behaviour.
        if (!(*d == *d)) return 0;
        if (*d >= 9.2233720368547758e18) return INT64_MAX;
        if (*d <= -9.2233720368547758e18) return INT64_MIN;
        return static_cast<std::int64_t>(*d);
    }
    if (auto* b = std::get_if<bool>(&v_)) return *b ? 1 : 0;
    return fallback;
}

double Value::realValue(double fallback) const {
    if (auto* d = std::get_if<double>(&v_)) return *d;
    if (auto* i = std::get_if<std::int64_t>(&v_)) return static_cast<double>(*i);
    if (auto* b = std::get_if<bool>(&v_)) return *b ? 1.0 : 0.0;
    return fallback;
}

std::string Value::stringValue(std::string_view fallback) const {
    if (auto* s = std::get_if<std::string>(&v_)) return *s;
    return std::string(fallback);
}

Array Value::array() const {
    Array a = Array::null();
    if (auto* box = std::get_if<ArrayBox>(&v_)) a.impl_ = box->p;
    return a;
}

Dictionary Value::dictionary() const {
    Dictionary d = Dictionary::null();
    if (auto* box = std::get_if<DictBox>(&v_)) d.impl_ = box->p;
    return d;
}

Value Value::deepCopy() const {
    if (kind() == Kind::Array) return Value(array().deepCopy());
    if (kind() == Kind::Dictionary) return Value(dictionary().deepCopy());
    return *this;
}

bool Value::operator==(const Value& o) const {
    if (v_.index() != o.v_.index()) return false;
    switch (kind()) {
    case Kind::Array: return array() == o.array();
    case Kind::Dictionary: return dictionary() == o.dictionary();
    default: break;
    }
    // Same alternative; the boxes are handled above.
    return std::visit(
        [&](const auto& a) -> bool {
            using T = std::decay_t<decltype(a)>;
            if constexpr (std::is_same_v<T, ArrayBox> || std::is_same_v<T, DictBox>) {
                return false;
            } else {
                return a == std::get<T>(o.v_);
            }
        },
        v_);
}

const char* kindName(Kind k) {
    switch (k) {
    case Kind::Null: return "null";
    case Kind::Boolean: return "boolean";
    case Kind::Integer: return "integer";
    case Kind::Real: return "real";
    case Kind::String: return "string";
    case Kind::Data: return "data";
    case Kind::Date: return "date";
    case Kind::Array: return "array";
    case Kind::Dictionary: return "dictionary";
    case Kind::Object: return "object";
    case Kind::Pointer: return "pointer";
    }
    return "?";
}

}  // namespace cf
