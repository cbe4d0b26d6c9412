#pragma once

// Just enough JSON to read the compositor's answers (its window tree, its seats): a parsed
// value, looked into by member name and index.

#include <string>
#include <utility>
#include <vector>

namespace window_test {

class Json {
public:
    enum class Kind { Null, Boolean, Number, String, Array, Object };

    // Throws (a harness failure) on text that is not one JSON value.
    static Json parse(const std::string& text);

    // The value itself, or the given default when it is of another kind.
    bool boolean(bool otherwise = false) const;
    double number(double otherwise = 0) const;
    const std::string& string() const;  // "" unless a string
    // A member of an object, or a null value when there is none.
    const Json& operator[](const std::string& name) const;
    // The items of an array (none for other kinds).
    const std::vector<Json>& items() const { return items_; }

private:
    friend class JsonReader;

    Kind kind_ = Kind::Null;
    bool boolean_ = false;
    double number_ = 0;
    std::string string_;
    std::vector<Json> items_;
    std::vector<std::pair<std::string, Json>> members_;
};

}  // namespace window_test
