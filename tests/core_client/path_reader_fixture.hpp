#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/library_interface.hpp"
#include "dyn/library_handle.hpp"
#include "tests/fixtures/core_client/path_reader.hpp"

namespace test_support {

// The core client fixture library, loaded fresh: a new core client on its first request,
// destroyed when the library is unloaded.
class path_reader_fixture {
public:
    explicit path_reader_fixture(const std::string& path = std::string(QEL_FIXTURE_DIR) + "/core_client/fx-path-reader")
    {
        if (!handle.Open(path.c_str(), true))
            throw std::runtime_error("cannot load " + path);
    }
    path_reader_fixture(const path_reader_fixture&) = delete;
    path_reader_fixture& operator=(const path_reader_fixture&) = delete;
    ~path_reader_fixture() { unload(); }

    // A new library object of the fixture, as a registry would make it.
    core::ILibrary& new_library()
    {
        auto create = reinterpret_cast<dyn::factory_function>(handle.FindSymbol("CreatePathReaderLibrary"));
        libraries.emplace_back(static_cast<core::ILibrary*>(create()));
        return *libraries.back();
    }

    core::ILibrary& library()
    {
        if (libraries.empty())
            new_library();
        return *libraries.front();
    }

    static fixture::IPathReader& reader_of(core::ILibrary& library)
    {
        return *static_cast<fixture::IPathReader*>(library.GetInstance());
    }

    fixture::IPathReader& reader() { return reader_of(library()); }

    fixture::path_answer read(unsigned key)
    {
        fixture::path_answer answer;
        reader().ReadPath(key, &answer);
        return answer;
    }

    // Library objects first: their code goes with the library.
    void unload()
    {
        libraries.clear();
        handle.Close();
    }

private:
    dyn::LibraryHandle handle;
    std::vector<std::unique_ptr<core::ILibrary>> libraries;
};

}  // namespace test_support
