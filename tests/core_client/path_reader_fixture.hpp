#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/library_interface.hpp"
#include "tests/fixtures/core_client/path_reader.hpp"
#include "tests/support/hosted_core.hpp"

namespace test_support {

// The core client fixture library, loaded fresh: a new core client on its first request,
// destroyed when the library is unloaded.
class path_reader_fixture {
public:
    explicit path_reader_fixture(const std::string& path = std::string(QEL_FIXTURE_DIR) + "/core_client/fx-path-reader")
        : loaded(path, "PathReaderLibrary")
    {
    }
    path_reader_fixture(const path_reader_fixture&) = delete;
    path_reader_fixture& operator=(const path_reader_fixture&) = delete;
    ~path_reader_fixture() { unload(); }

    // Another library object of the fixture, as a second registry would make it.
    core::ILibrary& new_library()
    {
        auto create = reinterpret_cast<dyn::factory_function>(loaded.handle.FindSymbol("CreatePathReaderLibrary"));
        others.emplace_back(static_cast<core::ILibrary*>(create()));
        return *others.back();
    }

    core::ILibrary& library() { return *loaded.library; }

    static fixture::IPathReader& reader_of(core::ILibrary& library)
    {
        return *static_cast<fixture::IPathReader*>(library.GetInstance());
    }

    fixture::IPathReader& reader() { return *loaded.manager; }

    fixture::path_answer read(unsigned key)
    {
        fixture::path_answer answer;
        reader().ReadPath(key, &answer);
        return answer;
    }

    // Library objects first: their code goes with the library.
    void unload()
    {
        others.clear();
        loaded.unload();
    }

private:
    loaded_manager<fixture::IPathReader> loaded;
    std::vector<std::unique_ptr<core::ILibrary>> others;
};

}  // namespace test_support
