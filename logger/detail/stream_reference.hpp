#pragma once

#include "storage/stream.hpp"

namespace logger::detail {

// The one reference a log client owns on its stream, given back when it goes.
class stream_reference {
public:
    stream_reference() = default;
    stream_reference(const stream_reference&) = delete;
    stream_reference& operator=(const stream_reference&) = delete;
    ~stream_reference()
    {
        if (stream)
            stream->Release();
    }

    // Takes over the reference that GetLogStream added for its caller. Only while empty.
    void adopt(storage::IBasicStream<char>* counted) { stream = counted; }

    storage::IBasicStream<char>* get() const { return stream; }
    explicit operator bool() const { return stream != nullptr; }

private:
    storage::IBasicStream<char>* stream = nullptr;
};

}  // namespace logger::detail
