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

// The test's side: the object's address is in the variable while this lives.
class environment_pointer {
public:
    environment_pointer(std::string name, const void* object) : name(std::move(name))
    {
        ::setenv(this->name.c_str(), address_text(object).c_str(), 1);
    }
    environment_pointer(const environment_pointer&) = delete;
    environment_pointer& operator=(const environment_pointer&) = delete;
    ~environment_pointer() { ::unsetenv(name.c_str()); }

private:
    std::string name;
};

}  // namespace test_support
