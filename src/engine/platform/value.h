// A loosely typed value, as property lists and dictionaries hold them.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Value;
using ValueVector = std::vector<Value>;
using ValueMap = std::map<std::string, Value>;

// Value holds one of: nothing, a bool, an integer, a float, a string, a list
// or a string-keyed map. The as...() conversions never fail: a number reads as
// text in decimal, text reads as a number the way strtod/atoi read it, and a
// kind that has no sensible reading gives 0, false, "" or an empty container.
class Value {
public:
    enum class Type { None, Bool, Integer, Float, String, Vector, Map };

    Value() = default;
    explicit Value(bool v) : type_(Type::Bool), int_(v ? 1 : 0) {}
    explicit Value(int v) : type_(Type::Integer), int_(v) {}
    explicit Value(double v) : type_(Type::Float), float_(v) {}
    explicit Value(const char* v) : type_(Type::String), string_(v ? v : "") {}
    explicit Value(std::string v) : type_(Type::String), string_(std::move(v)) {}
    explicit Value(ValueVector v);
    explicit Value(ValueMap v);
    Value(const Value& other);
    Value& operator=(const Value& other);
    Value(Value&&) noexcept = default;
    Value& operator=(Value&&) noexcept = default;
    ~Value();

    Type getType() const { return type_; }
    bool isNull() const { return type_ == Type::None; }

    bool asBool() const;
    int asInt() const;
    float asFloat() const;
    double asDouble() const;
    std::string asString() const;
    // Empty containers for values of another kind.
    const ValueVector& asValueVector() const;
    const ValueMap& asValueMap() const;

private:
    Type type_ = Type::None;
    long long int_ = 0;
    double float_ = 0;
    std::string string_;
    // Containers live behind pointers because Value is incomplete inside its
    // own definition.
    std::unique_ptr<ValueVector> vector_;
    std::unique_ptr<ValueMap> map_;
};

}  // namespace engine
