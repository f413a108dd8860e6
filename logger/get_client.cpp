// The core client's members that make the log client. They belong to core::manager but
// live with the log client, so core/ needs nothing of logger/ and only the libraries that
// write log lines compile them in.
#include "core/classid.hpp"
#include "core/manager.hpp"
#include "logger/manager.hpp"

namespace core {

namespace {

const char log_client_name[] = "ServiceManager";

}  // namespace

logger::manager& manager::get_client()
{
    creation_lock guard;
    lib_wrapper*& client = clients[classid::logger_library];
    if (!client)
        client = new logger::manager(log_client_name);  // the entry stays null if this raises
    return dynamic_cast<logger::manager&>(*client);
}

logger::manager& get_client()
{
    // Under the creation lock throughout: a writer outside the service registry lock may
    // reach the client map while a locked one fills it.
    creation_lock guard;
    return manager_holder::Instance().get_client();
}

}  // namespace core
