#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>

// A fixture plug-in reaches an object of the test, its event log above all, through an
// environment variable that holds the object's address, so the plug-in needs no export
// besides its factory.
namespace test_support {

inline std::string address_text(const void* object)
{
    return std::to_string(reinterpret_cast<std::uintptr_t>(object));
}

// The plug-in's side: the object whose address is in the variable, null while it is unset.
template <class T>
T* from_environment(const char* variable)
{
    const char* address = std::getenv(variable);
    return address ? reinterpret_cast<T*>(std::strtoull(address, nullptr, 10)) : nullptr;
}

// Appends "<source> <event>" to the log at the variable, when there is one.
template <class Log>
void record_event(const char* variable, const char* source, const std::string& event)
{
    if (Log* log = from_environment<Log>(variable))
        log->push_back(source + (" " + event));
}

// The test's side: the variable holds the text while this lives; a null text leaves it unset.
class environment_variable {
public:
    environment_variable(std::string name, const char* text) : name(std::move(name))
    {
        if (text)
            ::setenv(this->name.c_str(), text, 1);
        else
            ::unsetenv(this->name.c_str());
    }
    environment_variable(const environment_variable&) = delete;
    environment_variable& operator=(const environment_variable&) = delete;
    ~environment_variable() { ::unsetenv(name.c_str()); }

private:
    std::string name;
};

// The object's address is in the variable while this lives.
class environment_pointer : public environment_variable {
public:
    environment_pointer(std::string name, const void* object)
        : environment_variable(std::move(name), address_text(object).c_str())
    {
    }
};

}  // namespace test_support
