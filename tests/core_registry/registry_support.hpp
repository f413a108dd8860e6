#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "core/icore.hpp"
#include "dyn/library_handle.hpp"
#include "tests/fixtures/standins/stand_in.hpp"
#include "tests/support/event_log.hpp"
#include "tests/support/hosted_core.hpp"
#include "tests/support/paths.hpp"

namespace registry_test {

// The library file names of class identifiers 1 to 4.
inline const char* const library_of_id[] = {"", "qel-filter", "qel-srvc", "qel-storage", "qel-logger"};

// qel-core loaded as a host loads it; every registry comes from a CreateCoreLibrary call.
using test_support::loaded_core;
using test_support::read_path;
using test_support::registry;

struct answer {
    std::int32_t code;
    void* out;
};

// Marks *out so a test sees whether GetInterface wrote it.
inline void* const unwritten = reinterpret_cast<void*>(0x51);

inline answer request(core::ICore* core, std::uint32_t id)
{
    answer result{0, unwritten};
    result.code = core->GetInterface(id, &result.out);
    return result;
}

inline fixture::IStandIn* manager_of(const answer& result)
{
    return static_cast<fixture::IStandIn*>(static_cast<core::IInterface*>(result.out));
}

// A temporary root whose bin/ holds stand-in libraries under their real file names.
class standin_root : public test_support::temp_root {
public:
    // Copies a variant (good, no-export, null-factory, failing-manager) into bin/.
    void install(const std::string& variant, const std::string& name) const
    {
        std::filesystem::copy_file(test_support::fixture_path("standins/" + variant + "/" + name + ".so"),
                                   library_file(name), std::filesystem::copy_options::overwrite_existing);
    }

    void install_all_good() const
    {
        for (int id = 1; id <= 4; ++id)
            install("good", library_of_id[id]);
    }

    std::string library_file(const std::string& name) const { return *this / ("bin/" + name + ".so"); }

    // Gives a registry this root as key 1, as a host does at bring-up.
    void set_as_root(core::ICore* core) const { test_support::set_root(core, str()); }
};

// Hands an installed stand-in the test's log before the registry loads it, and keeps the
// library loaded while it watches.
class watcher {
public:
    watcher(const std::string& library_file, fixture::event_log& log)
        : pointer(fixture::watch_variable(std::filesystem::path(library_file).stem().string()), &log)
    {
        if (!handle.Open(library_file.c_str(), true))
            throw std::runtime_error("cannot load " + library_file);
    }

private:
    dyn::LibraryHandle handle;
    test_support::environment_pointer pointer;
};

}  // namespace registry_test
