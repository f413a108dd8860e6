#pragma once

#include <exception>
#include <string>
#include <utility>

namespace dyn {

class LoaderException : public std::exception {
public:
    explicit LoaderException(std::string text) : message(std::move(text)) {}
    const char* what() const noexcept override { return message.c_str(); }

    std::string message;
};

}  // namespace dyn
