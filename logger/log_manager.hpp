#pragma once

#include "core/interface.hpp"
#include "storage/stream.hpp"

namespace logger {

// The log manager (class identifier 4): named log streams on dated files, and the console.
// Slot 5 follows the five of core::IInterface; the order is binding.
class ILogManager : public core::IInterface {
public:
    // The stream of the name, null on a null name or a failure. A file stream comes with
    // one reference for the caller, who gives it back with Release; "console" (exactly)
    // is the shared console stream and comes without one.
    virtual storage::IBasicStream<char>* GetLogStream(const char* name) = 0;
};

}  // namespace logger
