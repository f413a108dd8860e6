#pragma once

#include "core/manager.hpp"
#include "logger/manager.hpp"

// The service manager's error lines: the fixed texts and how a line is written.
namespace srvc::error_lines {

inline constexpr char load_signature[] =
    "class srvc::IService *__thiscall srvc::service_manager<class Loki::ClassLevelLockable,class "
    "Loki::RecursiveMutex>::LoadService(const char *) throw()";
inline constexpr char get_signature[] =
    "class srvc::IService *__thiscall srvc::service_manager<class Loki::ClassLevelLockable,class "
    "Loki::RecursiveMutex>::GetService(const char *) throw()";
inline constexpr char unload_signature[] =
    "bool __thiscall srvc::service_manager<class Loki::ClassLevelLockable,class "
    "Loki::RecursiveMutex>::UnloadService(const char *,bool) throw()";
inline constexpr char list_first_signature[] =
    "void *__thiscall srvc::service_manager<class Loki::ClassLevelLockable,class "
    "Loki::RecursiveMutex>::ListFirst(struct Loki::Tuple<struct Loki::Typelist<char const *,class "
    "Loki::NullType> > *) throw()";
inline constexpr char list_next_signature[] =
    "bool __thiscall srvc::service_manager<class Loki::ClassLevelLockable,class "
    "Loki::RecursiveMutex>::ListNext(void *,struct Loki::Tuple<struct Loki::Typelist<char const *,class "
    "Loki::NullType> > *) throw()";

inline constexpr int level = 2;

// One line through the library's log client; raises when the client cannot be had.
template <class... Pieces>
void write(const Pieces&... pieces)
{
    logger::log_stream line(&core::get_client(), level);
    (line << ... << pieces);
}

// The line of a failure being handled: one that cannot be written is dropped.
template <class... Pieces>
void write_or_drop(const Pieces&... pieces) noexcept
{
    try {
        write(pieces...);
    } catch (...) {
    }
}

}  // namespace srvc::error_lines
