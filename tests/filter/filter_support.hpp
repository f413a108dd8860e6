#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "filter/manager.hpp"
#include "tests/fixtures/filters/filter_log.hpp"
#include "tests/fixtures/probe.hpp"
#include "tests/support/event_log.hpp"
#include "tests/support/hosted_core.hpp"
#include "tests/support/listing.hpp"

namespace filter_test {

using strings = std::vector<std::string>;

inline std::string fixture_file(const std::string& fixture)
{
    return std::string(QEL_FIXTURE_DIR) + "/filters/" + fixture + ".so";
}

// A temporary root whose bin/ shows the build's qel-filter and whose filters/ shows
// fixture plug-ins under the names a test chooses.
class filter_root : public test_support::temp_root {
public:
    filter_root() : temp_root({"filters"}) { place_library("qel-filter", test_support::placement::link); }

    // filters/<name>.so, a link to the fixture's library; the name may hold directories.
    void install(const std::string& fixture, const std::string& name) const
    {
        const std::filesystem::path file = filters() + "/" + name + ".so";
        std::filesystem::create_directories(file.parent_path());
        std::filesystem::create_symlink(fixture_file(fixture), file);
    }

    std::string filters() const { return *this / "filters"; }
};

// qel-core brought up on the root as a host does it, and the filter manager that it hands
// out for class identifier 1 (loaded from the root's bin/).
class filter_host {
public:
    explicit filter_host(const filter_root& root) : cores(core_library)
    {
        test_support::set_root(cores.core, root.str());
        void* out = nullptr;
        if (cores->GetInterface(1, &out) != 0 || !out)
            throw std::runtime_error("qel-core gave no filter manager");
        filters = static_cast<filter::IFilterManager*>(static_cast<core::IInterface*>(out));
    }

    filter::IFilterManager& manager() { return *filters; }
    core::ICore* core() const { return cores.core; }

    // Deletes the registry, which releases qel-filter and with it the filter manager.
    void shut_down()
    {
        filters = nullptr;
        cores.reset();
    }

private:
    test_support::loaded_core core_library;
    test_support::registry cores;
    filter::IFilterManager* filters = nullptr;
};

// Shows the filter fixtures the test's log while it lives; declare it before the host,
// so that the unload at the host's end is recorded too.
struct log_watch : test_support::environment_pointer {
    explicit log_watch(fixture::event_log& log) : environment_pointer(fixture::filter_log_variable, &log) {}
};

// Every name of one listing, from ListFirst to ListClose.
inline strings listing(filter::IFilterManager& filters)
{
    return test_support::listed_names(filters);
}

// A wrapper's use count, read through its own AddRef and Release.
inline int use_count(filter::IFilter* filter)
{
    const int count = filter->AddRef() - 1;
    filter->Release();
    return count;
}

// A pointer as the fixtures write it into the log.
inline std::string text_of(const void* pointer)
{
    return test_support::address_text(pointer);
}

// The events a recorder-made fixture logs for one load that keeps the contract.
inline strings good_load(const std::string& fixture, int serial, const void* core)
{
    const std::string tag = fixture + " " + std::to_string(serial) + " ";
    return {tag + "CreateFilter", tag + "SetCore " + text_of(core), tag + "GetInstance"};
}

}  // namespace filter_test
