#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "core/icore.hpp"
#include "core/library_interface.hpp"
#include "dyn/library_handle.hpp"
#include "tests/fixtures/standins/stand_in.hpp"
#include "tests/support/paths.hpp"
#include "tests/support/temp_dir.hpp"

namespace registry_test {

// The library file names of class identifiers 1 to 4.
inline const char* const library_of_id[] = {"", "qel-filter", "qel-srvc", "qel-storage", "qel-logger"};

// qel-core loaded as a host loads it; every registry comes from a CreateCoreLibrary call.
class loaded_core {
public:
    loaded_core()
    {
        if (!handle.Open(QEL_ROOT_DIR "/bin/qel-core", true))
            throw std::runtime_error("cannot load qel-core");
        create = reinterpret_cast<dyn::factory_function>(handle.FindSymbol("CreateCoreLibrary"));
    }

    dyn::LibraryHandle handle;
    dyn::factory_function create = nullptr;
};

// One registry: the library object of a CreateCoreLibrary call and its core interface.
class registry {
public:
    explicit registry(loaded_core& core)
        : library(static_cast<core::ILibrary*>(core.create())),
          core(static_cast<core::ICore*>(library->GetInstance()))
    {
    }

    core::ICore* operator->() const { return core; }
    // Deletes the library object, and with it the registry.
    void reset()
    {
        library.reset();
        core = nullptr;
    }

    std::unique_ptr<core::ILibrary> library;
    core::ICore* core;
};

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

// A key's text by the two-call protocol the libraries use; "(absent)" for a missing key.
inline std::string read_path(core::ICore* core, std::uint32_t key)
{
    for (;;) {
        const std::int32_t needed = core->GetPath(key, nullptr, 0);
        if (needed == 0)
            return "(absent)";
        std::string text(static_cast<std::size_t>(needed), '#');
        if (core->GetPath(key, text.data(), static_cast<std::uint32_t>(needed)) <= needed)
            return text.substr(0, text.find('\0'));
        // the text grew between the two calls: ask again
    }
}

// A temporary root whose bin/ holds stand-in libraries under their real file names.
class standin_root {
public:
    standin_root() { std::filesystem::create_directory(dir.path() / "bin"); }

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

    std::string library_file(const std::string& name) const { return dir / ("bin/" + name + ".so"); }
    std::string str() const { return dir.str(); }

    // Gives a registry this root as key 1, as a host does at bring-up.
    void set_as_root(core::ICore* core) const
    {
        const std::string root = str();
        core->SetPath(1, root.c_str(), static_cast<std::uint32_t>(root.size()));
    }

private:
    test_support::temp_dir dir;
};

// Hands an installed stand-in the test's log before the registry loads it, and keeps the
// library loaded while it watches.
class watcher {
public:
    watcher(const std::string& library_file, fixture::event_log& log)
        : variable(fixture::watch_variable(std::filesystem::path(library_file).stem().string()))
    {
        if (!handle.Open(library_file.c_str(), true))
            throw std::runtime_error("cannot load " + library_file);
        ::setenv(variable.c_str(), std::to_string(reinterpret_cast<std::uintptr_t>(&log)).c_str(), 1);
    }
    ~watcher() { ::unsetenv(variable.c_str()); }

private:
    std::string variable;
    dyn::LibraryHandle handle;
};

}  // namespace registry_test
