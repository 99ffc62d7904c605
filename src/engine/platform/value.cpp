/*
 * Stores and converts a loosely typed value. type_ tells which field counts, with bools kept in
 * int_ beside the integers, and the scalar conversions switch on it, with a default for kinds they
 * cannot read. Copies are deep, so two Values never share a container.
 */
#include "engine/platform/value.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace engine {

Value::Value(ValueVector v) : type_(Type::Vector), vector_(new ValueVector(std::move(v))) {}
Value::Value(ValueMap v) : type_(Type::Map), map_(new ValueMap(std::move(v))) {}
Value::~Value() = default;

Value::Value(const Value& other)
    : type_(other.type_), int_(other.int_), float_(other.float_), string_(other.string_) {
    if (other.vector_) vector_.reset(new ValueVector(*other.vector_));
    if (other.map_) map_.reset(new ValueMap(*other.map_));
}

Value& Value::operator=(const Value& other) {
    if (this != &other) {
        // Copying first matters when other sits inside this value's own container, as in v =
        // v.asValueVector()[0]: the element is copied before the move frees the list it lives in.
        Value copy(other);
        *this = std::move(copy);
    }
    return *this;
}

bool Value::asBool() const {
    switch (type_) {
        case Type::Bool:
        case Type::Integer:
            return int_ != 0;
        case Type::Float:
            return float_ != 0;
        case Type::String:
            // Only these three texts are false, so "0.0" and "no" read as true.
            return !(string_.empty() || string_ == "0" || string_ == "false");
        default:
            return false;
    }
}

int Value::asInt() const {
    switch (type_) {
        case Type::Bool:
        case Type::Integer:
            return static_cast<int>(int_);
        case Type::Float:
            return static_cast<int>(float_);
        case Type::String:
            return std::atoi(string_.c_str());
        default:
            return 0;
    }
}

double Value::asDouble() const {
    switch (type_) {
        case Type::Bool:
        case Type::Integer:
            return static_cast<double>(int_);
        case Type::Float:
            return float_;
        case Type::String:
            return std::strtod(string_.c_str(), nullptr);
        default:
            return 0;
    }
}

float Value::asFloat() const {
    return static_cast<float>(asDouble());
}

std::string Value::asString() const {
    char buf[64];
    switch (type_) {
        case Type::Bool:
            return int_ ? "true" : "false";
        case Type::Integer:
            std::snprintf(buf, sizeof buf, "%lld", int_);
            return buf;
        case Type::Float:
            // Six significant digits: 1234567.0 becomes "1.23457e+06", so the text can lose
            // precision.
            std::snprintf(buf, sizeof buf, "%g", float_);
            return buf;
        case Type::String:
            return string_;
        default:
            return std::string();
    }
}

const ValueVector& Value::asValueVector() const {
    static const ValueVector empty;
    // Tests the pointer, not type_: a moved-from Value keeps its type but has lost its container,
    // and still gives the empty one.
    return vector_ ? *vector_ : empty;
}

const ValueMap& Value::asValueMap() const {
    static const ValueMap empty;
    return map_ ? *map_ : empty;
}

}  // namespace engine
