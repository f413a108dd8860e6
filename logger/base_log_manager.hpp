#pragma once

#include <cstdint>
#include <string>

#include <boost/function.hpp>

#include "logger/detail/stream_reference.hpp"
#include "logger/log_manager.hpp"

namespace logger {

// The log client's logic: takes the stream of its own name from the log manager on the
// first line that finds one, and writes each line as header, text and line feed.
template <class HeaderPolicy, class ThreadPolicy>
class base_log_manager : public HeaderPolicy, public ThreadPolicy {
public:
    // Asks the core for the log manager; its failure passes to the caller.
    explicit base_log_manager(const char* name);
    base_log_manager(const base_log_manager&) = delete;
    base_log_manager& operator=(const base_log_manager&) = delete;

    // Dropped when the level shares a bit with the mask or no stream can be had.
    void write_line(int level, const std::string& text);

    // The client's stream, asked for until one comes; null while none came.
    storage::IBasicStream<char>* get_stream();

    void write_to_stream(const std::string& line);

private:
    std::string name;
    ILogManager* log_manager;
    detail::stream_reference stream;
    std::int32_t level_mask = 0;
    // Sees each finished line first; true means it took the line. Nothing sets it.
    boost::function<bool(const std::string&)> hook;
};

}  // namespace logger
