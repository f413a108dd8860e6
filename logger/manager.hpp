#pragma once

#include <cstdint>

#include <boost/iostreams/stream.hpp>

#include "core/classid.hpp"
#include "core/manager.hpp"
#include "logger/base_log_manager.hpp"
#include "logger/detail/header_policy.hpp"
#include "logger/detail/thread_policy.hpp"
#include "logger/log_device.hpp"
#include "logger/log_manager.hpp"

namespace logger {

// The log client of a library, one client object of its core client.
class manager : public base_log_manager<detail::header_policy, detail::thread_policy>, public core::lib_wrapper {
public:
    explicit manager(const char* name) : base_log_manager(name) {}
};

// One log line: insert its pieces with <<; the line is written when the stream goes.
//   logger::log_stream(&core::get_client(), 2) << "text " << value;
using log_stream = boost::iostreams::stream<log_device<manager>>;

}  // namespace logger

namespace core {

// The library's log client, through its core client; only in libraries that write lines.
logger::manager& get_client();

template <>
struct interface_class_id<logger::ILogManager> {
    static constexpr std::uint32_t value = classid::logger_library;
};

}  // namespace core
