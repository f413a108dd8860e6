// The demo host's service block: the sample plug-in loaded, called, listed and unloaded, a
// failed load, and the lines the service manager's log file gained.
#include <filesystem>
#include <regex>
#include <vector>

#include <gtest/gtest.h>

#include "tests/examples/demo_support.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

using demo_test::strings;

const std::string root = QEL_ROOT_DIR;
const std::string load_signature =
    "class srvc::IService *__thiscall srvc::service_manager<class Loki::ClassLevelLockable,class "
    "Loki::RecursiveMutex>::LoadService(const char *) throw()";

// The lines of the service block, in order, with the log lines' times and dates as <time>
// and <date>.
strings service_lines(const strings& lines)
{
    static const std::regex time("^service log line: [0-9]{4}-[A-Z][a-z]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} ");
    static const std::regex date("ServiceManager-[0-9]{8}$");
    strings block;
    for (const auto& line : demo_test::lines_starting(lines, "service"))
        block.push_back(std::regex_replace(std::regex_replace(line, time, "service log line: <time> "), date,
                                           "ServiceManager-<date>"));
    return block;
}

strings failed_load(const std::string& at, const std::string& name)
{
    return {"service log line: <time> [ServiceManager] Error loading or initializing module " + at +
                "/bin/services/" + name,
            "service log line: <time> [ServiceManager] Exception while loading " + name + " at " + load_signature};
}

}  // namespace

TEST(DemoService, LoadsCallsListsAndUnloadsTheSampleServiceAndShowsTheLogLines)
{
    // A copy of the runnable root's bin/ (other demo runs append to the build root's logs
    // at the same time), roots with qel-srvc and no plug-in, with and without qel-logger,
    // and one without qel-srvc.
    test_support::temp_dir runnable_copy, logged, unlogged, bare;
    std::filesystem::copy(root + "/bin", runnable_copy / "bin", std::filesystem::copy_options::recursive);
    std::filesystem::create_directories(runnable_copy / "logs");
    for (const auto* dir : {&logged, &unlogged, &bare}) {
        std::filesystem::create_directories(*dir / "bin/services");
        std::filesystem::create_directories(*dir / "logs");
        std::filesystem::copy_file(root + "/bin/qel-core.so", *dir / "bin/qel-core.so");
    }
    for (const auto* dir : {&logged, &unlogged})
        std::filesystem::copy_file(root + "/bin/qel-srvc.so", *dir / "bin/qel-srvc.so");
    std::filesystem::copy_file(root + "/bin/qel-logger.so", logged / "bin/qel-logger.so");

    const strings missing_lines = failed_load(runnable_copy.str(), "no-such-service");
    strings runnable{"service sample: LoadService gives the service",
                     "service sample: Control(2, 5) gives 5",
                     "service sample: Control(2, 7) gives 12",
                     "service sample: Query(0, 0) gives 12",
                     "service sample: Release gives 1",
                     "services loaded: sample",
                     "service sample: UnloadService gives true",
                     "service no-such-service: LoadService gives null",
                     "service log: " + runnable_copy.str() + "/logs/ServiceManager-<date>"};
    runnable.insert(runnable.end(), missing_lines.begin(), missing_lines.end());
    strings without_plugin{"service sample: LoadService gives null", "services loaded: (none)",
                           "service no-such-service: LoadService gives null",
                           "service log: " + logged.str() + "/logs/ServiceManager-<date>"};
    for (const char* name : {"sample", "no-such-service"}) {
        const strings lines = failed_load(logged.str(), name);
        without_plugin.insert(without_plugin.end(), lines.begin(), lines.end());
    }

    const std::vector<demo_test::block_case> cases{
        {"the runnable root", runnable_copy.str(), runnable},
        {"no plug-in in bin/services/", logged.str(), without_plugin},
        {"no log manager: the lines are lost", unlogged.str(),
         {"service sample: LoadService gives null", "services loaded: (none)",
          "service no-such-service: LoadService gives null", "service log: no new lines"}},
        {"no service manager", bare.str(), {}},
    };
    demo_test::expect_blocks(cases, "service", service_lines);
}
