#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "filter/manager.hpp"
#include "tests/core_registry/registry_support.hpp"
#include "tests/fixtures/filters/filter_log.hpp"
#include "tests/support/temp_dir.hpp"

namespace filter_test {

using strings = std::vector<std::string>;

inline std::string fixture_file(const std::string& fixture)
{
    return std::string(QEL_FIXTURE_DIR) + "/filters/" + fixture + ".so";
}

// A temporary root whose bin/ shows the build's qel-filter and whose filters/ shows
// fixture plug-ins under the names a test chooses.
class filter_root {
public:
    filter_root()
    {
        std::filesystem::create_directories(dir.path() / "bin");
        std::filesystem::create_directories(dir.path() / "filters");
        std::filesystem::create_symlink(QEL_ROOT_DIR "/bin/qel-filter.so", dir / "bin/qel-filter.so");
    }

    // filters/<name>.so, a link to the fixture's library; the name may hold directories.
    void install(const std::string& fixture, const std::string& name) const
    {
        const std::filesystem::path file = filters() + "/" + name + ".so";
        std::filesystem::create_directories(file.parent_path());
        std::filesystem::create_symlink(fixture_file(fixture), file);
    }

    std::string filters() const { return dir / "filters"; }
    std::string str() const { return dir.str(); }
    std::string operator/(const std::string& relative) const { return dir / relative; }

private:
    test_support::temp_dir dir;
};

// qel-core brought up on the root as a host does it, and the filter manager that it hands
// out for class identifier 1 (loaded from the root's bin/).
class filter_host {
public:
    explicit filter_host(const filter_root& root) : cores(core_library)
    {
        const std::string text = root.str();
        cores->SetPath(1, text.c_str(), static_cast<std::uint32_t>(text.size()));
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
    registry_test::loaded_core core_library;
    registry_test::registry cores;
    filter::IFilterManager* filters = nullptr;
};

// Shows the filter fixtures the test's log while it lives; declare it before the host,
// so that the unload at the host's end is recorded too.
class log_watch {
public:
    explicit log_watch(fixture::event_log& log)
    {
        ::setenv(fixture::filter_log_variable, std::to_string(reinterpret_cast<std::uintptr_t>(&log)).c_str(), 1);
    }
    log_watch(const log_watch&) = delete;
    log_watch& operator=(const log_watch&) = delete;
    ~log_watch() { ::unsetenv(fixture::filter_log_variable); }
};

// Every name of one listing, from ListFirst to ListClose.
inline strings listing(filter::IFilterManager& filters)
{
    strings names;
    core::list_record record;
    void* cursor = filters.ListFirst(&record);
    if (!cursor)
        return names;
    do
        names.push_back(Loki::Field<0>(record));
    while (filters.ListNext(cursor, &record));
    filters.ListClose(cursor);
    return names;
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
    return std::to_string(reinterpret_cast<std::uintptr_t>(pointer));
}

// The events a recorder-made fixture logs for one load that keeps the contract.
inline strings good_load(const std::string& fixture, int serial, const void* core)
{
    const std::string tag = fixture + " " + std::to_string(serial) + " ";
    return {tag + "CreateFilter", tag + "SetCore " + text_of(core), tag + "GetInstance"};
}

}  // namespace filter_test
