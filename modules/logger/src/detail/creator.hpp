#pragma once

#include <string>

namespace logger::detail {

// How the log manager makes its streams: file streams on this library's heap, and the
// console stream type.
template <class File, class Console>
struct creator {
    using file_stream = File;
    using console = Console;

    // A new file stream; when its constructor raises, the memory is freed and the error
    // passes on.
    template <class Callback>
    static File* create_stream(const std::string& path, const Callback& callback)
    {
        return new File(path, callback);
    }
};

}  // namespace logger::detail
