#pragma once

#include <stdexcept>
#include <string>

namespace common {

// A fault the program cannot recover from. The program ends with the message and status 1.
class Failure : public std::runtime_error {
public:
    explicit Failure(const std::string& what_failed) : std::runtime_error(what_failed) {}
};

}  // namespace common
