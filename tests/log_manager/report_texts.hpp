/*
 * Holds the exact opening text of two error reports, one for each log manager method they name, so
 * that a test can match captured standard error against it.
 */
#pragma once

#include <string>

namespace log_test {

// The first part of the log manager's reports, up to the exception's text.
inline const std::string get_log_stream_report =
    "[ at class storage::IBasicStream<char> *__thiscall logger::LogManager<struct logger::detail::creator<class "
    "logger::detail::stream_imp<struct thread_policy>,class logger::detail::console_stream<struct "
    "thread_policy_class_level> >,struct logger::detail::pathname_policy,class logger::detail::event_policy,struct "
    "thread_policy>::GetLogStream(const char *) throw() ]: ";
// A failed switch must print this at position 0 of std::cerr in manager_test.cpp, so one changed
// space here fails that test.
inline const std::string update_report =
    "[ at void __thiscall logger::LogManager<struct logger::detail::creator<class logger::detail::stream_imp<struct "
    "thread_policy>,class logger::detail::console_stream<struct thread_policy_class_level> >,struct "
    "logger::detail::pathname_policy,class logger::detail::event_policy,struct thread_policy>::update(void) throw() ]: ";

}  // namespace log_test
