#pragma once

#include <string>

#include "core/interface.hpp"

namespace fixture {

// What one call into the library's log client gave: nothing, or the error it raised.
struct write_answer {
    bool raised = false;
    std::string error_type;  // "std::runtime_error", "std::logic_error", "dyn::LoaderException", "other"
    std::string text;
    bool has_retcode = false;
    int retcode = 0;  // the error's core::core_retcode_tag
    std::string throw_function;
    std::string throw_file;
    void* client = nullptr;  // the log client that core::get_client gave
};

// The manager of the log client fixture library: every call goes through core::get_client.
class ILogWriter : public core::IInterface {
public:
    // One stream object with these pieces inserted (none for count 0), at level 2.
    virtual void WriteLine(const char* const* pieces, int count, write_answer* answer) = 0;
    // Only core::get_client.
    virtual void GetClient(write_answer* answer) = 0;
};

}  // namespace fixture
