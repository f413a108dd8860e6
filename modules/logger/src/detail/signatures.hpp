#pragma once

namespace logger::detail {

// The signature texts that the reports of the two guarded operations carry.
inline constexpr const char get_log_stream_signature[] =
    "class storage::IBasicStream<char> *__thiscall logger::LogManager<struct logger::detail::creator<class "
    "logger::detail::stream_imp<struct thread_policy>,class logger::detail::console_stream<struct "
    "thread_policy_class_level> >,struct logger::detail::pathname_policy,class logger::detail::event_policy,struct "
    "thread_policy>::GetLogStream(const char *) throw()";
inline constexpr const char update_signature[] =
    "void __thiscall logger::LogManager<struct logger::detail::creator<class logger::detail::stream_imp<struct "
    "thread_policy>,class logger::detail::console_stream<struct thread_policy_class_level> >,struct "
    "logger::detail::pathname_policy,class logger::detail::event_policy,struct thread_policy>::update(void) throw()";

}  // namespace logger::detail
