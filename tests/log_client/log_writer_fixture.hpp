#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/library_interface.hpp"
#include "dyn/library_handle.hpp"
#include "tests/log_client/log_writer.hpp"

namespace log_test {

const std::string log_writer_path = std::string(QEL_FIXTURE_DIR) + "/log_client/fx-log-writer";

// The log client fixture library, loaded fresh: a new core client and log client on its
// first line, both destroyed when it is unloaded.
class log_writer_fixture {
public:
    explicit log_writer_fixture(core::ICore* core)
    {
        if (!handle.Open(log_writer_path.c_str(), true))
            throw std::runtime_error("cannot load " + log_writer_path);
        auto create = reinterpret_cast<dyn::factory_function>(handle.FindSymbol("CreateLogWriterLibrary"));
        library.reset(static_cast<core::ILibrary*>(create()));
        if (core)
            library->SetCore(core);
        writer = static_cast<fixture::ILogWriter*>(library->GetInstance());
    }
    log_writer_fixture(const log_writer_fixture&) = delete;
    log_writer_fixture& operator=(const log_writer_fixture&) = delete;
    ~log_writer_fixture() { unload(); }

    fixture::write_answer write(const std::vector<const char*>& pieces)
    {
        fixture::write_answer answer;
        writer->WriteLine(pieces.data(), static_cast<int>(pieces.size()), &answer);
        return answer;
    }

    fixture::write_answer write(const char* text) { return write(std::vector<const char*>{text}); }

    // The library object first: its code goes with the library.
    void unload()
    {
        library.reset();
        handle.Close();
    }

    fixture::ILogWriter* writer = nullptr;

private:
    dyn::LibraryHandle handle;
    std::unique_ptr<core::ILibrary> library;
};

}  // namespace log_test
