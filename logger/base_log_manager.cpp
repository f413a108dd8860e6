#include "logger/base_log_manager.hpp"

#include "core/manager.hpp"
#include "logger/manager.hpp"

namespace logger {

template <class H, class T>
base_log_manager<H, T>::base_log_manager(const char* client_name)
    : name(client_name), log_manager(core::manager_holder::Instance().get_interface<ILogManager>())
{
}

template <class H, class T>
void base_log_manager<H, T>::write_line(int level, const std::string& text)
{
    bool dropped;
    {
        typename T::Lock guard(*this);
        dropped = (level_mask & level) != 0;
    }
    storage::IBasicStream<char>* target = dropped ? nullptr : get_stream();
    if (!target)
        return;

    std::string line = H::header(name);
    line += text;
    line += '\n';
    if (hook && hook(line))
        return;
    // The stream just taken: a second get_stream would pass the creation lock once more.
    target->Write(line.data(), static_cast<std::int32_t>(line.size()));
}

template <class H, class T>
storage::IBasicStream<char>* base_log_manager<H, T>::get_stream()
{
    // The first fill may meet a writer outside the service registry lock: every reader
    // passes the core client's creation lock, so the reference is filled once.
    core::creation_lock guard;
    if (!stream)
        stream.adopt(log_manager->GetLogStream(name.c_str()));
    return stream.get();
}

template <class H, class T>
void base_log_manager<H, T>::write_to_stream(const std::string& line)
{
    if (storage::IBasicStream<char>* target = get_stream())
        target->Write(line.data(), static_cast<std::int32_t>(line.size()));
}

template class base_log_manager<detail::header_policy, detail::thread_policy>;

}  // namespace logger
