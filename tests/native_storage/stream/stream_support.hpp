/*
 * Gives stream tests a scoped owner for a storage::stream_imp, with reads and writes in terms of
 * strings, and brings the file text helpers into the same namespace.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "modules/native_storage/src/stream/stream_imp.hpp"
#include "tests/support/file_text.hpp"

namespace stream_support {

using test_support::read_file;
using test_support::write_file;

// One reference to a new stream, released at scope exit, as the storage manager hands it out.
class held_stream {
public:
    // When the stream's constructor throws, the exception passes through and this destructor does
    // not run, so nothing is released that was never held.
    held_stream(const std::string& path, storage::eOpenMode mode) : stream(new storage::stream_imp(path, mode))
    {
        stream->AddRef();
    }
    // A copy would call Release a second time for a single AddRef.
    held_stream(const held_stream&) = delete;
    held_stream& operator=(const held_stream&) = delete;
    ~held_stream() { stream->Release(); }

    storage::IBasicStream<char>* operator->() const { return stream; }

    std::int32_t write(const std::string& text) const
    {
        return stream->Write(text.data(), static_cast<std::int32_t>(text.size()));
    }

    std::string read(std::int32_t count) const
    {
        std::string buffer(static_cast<std::size_t>(count), '\0');
        const std::int32_t got = stream->Read(&buffer[0], count);
        // A result of -1 and one of 0 both become an empty string; a test that must tell them
        // apart calls Read itself.
        buffer.resize(got < 0 ? 0 : static_cast<std::size_t>(got));
        return buffer;
    }

private:
    storage::stream_imp* stream;
};

}  // namespace stream_support
