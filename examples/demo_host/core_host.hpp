#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "core/icore.hpp"
#include "dyn/library_handle.hpp"

namespace demo {

// A failure that ends the demo with a one-line message.
struct host_error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// qel-core brought up on a root as a host does it: the library, its library object, a
// new registry and the root as path key 1. Shut down in the reverse order.
class core_host {
public:
    // Raises host_error when root/bin/qel-core gives no registry.
    explicit core_host(const std::string& root);
    core_host(const core_host&) = delete;
    core_host& operator=(const core_host&) = delete;
    ~core_host() { shut_down(); }

    core::ICore& registry() { return *core; }

    // The key's text, or the empty text when the registry holds none.
    std::string path(std::uint32_t key);

    // Deletes the core's library object, and with it the registry and the libraries it
    // loaded, then frees qel-core.
    void shut_down();

private:
    dyn::LibraryHandle library;
    core::ICore* core = nullptr;
};

}  // namespace demo
