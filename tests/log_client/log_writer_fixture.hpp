#pragma once

#include <string>
#include <vector>

#include "tests/log_client/log_writer.hpp"
#include "tests/support/hosted_core.hpp"

namespace log_test {

const std::string log_writer_path = std::string(QEL_FIXTURE_DIR) + "/log_client/fx-log-writer";

// The log client fixture library, loaded fresh: a new core client and log client on its
// first line, both destroyed when it is unloaded.
class log_writer_fixture : public test_support::loaded_manager<fixture::ILogWriter> {
public:
    explicit log_writer_fixture(core::ICore* core) : loaded_manager(log_writer_path, "LogWriterLibrary", core) {}

    fixture::write_answer write(const std::vector<const char*>& pieces)
    {
        fixture::write_answer answer;
        manager->WriteLine(pieces.data(), static_cast<int>(pieces.size()), &answer);
        return answer;
    }

    fixture::write_answer write(const char* text) { return write(std::vector<const char*>{text}); }
};

}  // namespace log_test
