#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>

#include "core/icore.hpp"
#include "core/library_interface.hpp"
#include "dyn/library_handle.hpp"
#include "tests/support/temp_dir.hpp"

// qel-core and the manager libraries brought up the way a host brings them up, from the
// build's files or from copies in a temporary root.
namespace test_support {

// A file of the build's bin/, named as given: without a suffix the loader adds ".so".
inline std::string built_library(const std::string& name)
{
    return std::string(QEL_ROOT_DIR) + "/bin/" + name;
}

// A copy is a file of its own, whose load and unload a test can see by its path; a link
// costs nothing and leaves the build's file the one that is mapped.
enum class placement { copy, link };

// Puts the build's <name>.so into the directory under the same name.
inline void place_built_library(const std::filesystem::path& directory, const std::string& name, placement how)
{
    const std::string file = name + ".so";
    if (how == placement::copy)
        std::filesystem::copy_file(built_library(file), directory / file);
    else
        std::filesystem::create_symlink(built_library(file), directory / file);
}

// A runnable root in a temporary directory: bin/ and the other directories named.
class temp_root : public temp_dir {
public:
    explicit temp_root(std::initializer_list<const char*> directories = {})
    {
        make_directories("bin");
        for (const char* directory : directories)
            make_directories(directory);
    }

    void place_library(const std::string& name, placement how) const { place_built_library(path() / "bin", name, how); }
};

// Gives a registry its root, key 1, as a host does at bring-up.
inline void set_root(core::ICore* core, const std::string& root)
{
    core->SetPath(1, root.data(), static_cast<std::uint32_t>(root.size()));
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

// qel-core loaded as a host loads it, from the build's file unless another is named.
class loaded_core {
public:
    explicit loaded_core(const std::string& file = built_library("qel-core"))
    {
        if (!handle.Open(file.c_str(), true))
            throw std::runtime_error("cannot load " + file);
        // Found once, so that a benchmark that makes registries does not time the lookup.
        create = reinterpret_cast<dyn::factory_function>(handle.FindSymbol("CreateCoreLibrary"));
    }

    // The registry of the library's own object, the one a host asks for: made once.
    core::ICore* own_core()
    {
        auto* holder = static_cast<core::ISingletonHolder*>(handle.ObjectOf("CoreLibrary"));
        return static_cast<core::ICore*>(holder->GetInstance());
    }

    // Deletes the library's own object, which releases the libraries its registry loaded,
    // then frees qel-core.
    void close() { handle.Close(); }

    dyn::factory_function create = nullptr;

private:
    dyn::LibraryHandle handle;
};

// A registry of its own: the library object of one CreateCoreLibrary call and its core.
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

// qel-core brought up on a root as a host does it: the library's own registry, with the
// root as key 1.
class hosted_core {
public:
    explicit hosted_core(const std::string& root, const std::string& file = built_library("qel-core"))
        : library(file)
    {
        core = library.own_core();
        set_root(core, root);
    }
    hosted_core(const hosted_core&) = delete;
    hosted_core& operator=(const hosted_core&) = delete;

    void shut_down()
    {
        core = nullptr;
        library.close();
    }

    core::ICore* core = nullptr;

private:
    loaded_core library;
};

// A manager library, of the build or a fixture, loaded as a host may load it itself: its
// library object is handed the core (when there is one) before the first request.
template <class Manager>
class loaded_manager {
public:
    loaded_manager(const std::string& file, const char* class_name, core::ICore* core = nullptr)
    {
        if (!handle.Open(file.c_str(), true))
            throw std::runtime_error("cannot load " + file);
        library = static_cast<core::ILibrary*>(static_cast<core::IInterface*>(handle.ObjectOf(class_name)));
        if (!library)
            throw std::runtime_error(file + " gives no library object");
        if (core)
            library->SetCore(core);
        manager = static_cast<Manager*>(library->GetInstance());
        if (!manager)
            throw std::runtime_error(file + " gives no manager");
    }

    // Deletes the library object, and with it the manager, then frees the library.
    void unload() { handle.Close(); }

    Manager* operator->() const { return manager; }

    dyn::LibraryHandle handle;
    core::ILibrary* library = nullptr;
    Manager* manager = nullptr;
};

}  // namespace test_support
