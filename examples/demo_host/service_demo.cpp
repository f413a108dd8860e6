#include "examples/demo_host/service_demo.hpp"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>

namespace demo {

namespace {

const char sample[] = "sample";
const char missing[] = "no-such-service";
const std::string log_prefix = "ServiceManager-";

// The service manager's log files (one per date) and their sizes.
std::map<std::string, std::uintmax_t> log_files(const std::string& logs_directory)
{
    std::map<std::string, std::uintmax_t> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(logs_directory, error)) {
        if (entry.path().filename().string().rfind(log_prefix, 0) == 0)
            files[entry.path().string()] = entry.file_size(error);
    }
    return files;
}

// The lines each log file gained since `before`, without their CR+LF.
void print_new_lines(const std::map<std::string, std::uintmax_t>& before, const std::string& logs_directory,
                     std::ostream& out)
{
    bool any = false;
    for (const auto& [path, size] : log_files(logs_directory)) {
        auto known = before.find(path);
        std::ifstream file(path, std::ios::binary);
        file.seekg(static_cast<std::streamoff>(known == before.end() ? 0 : known->second));
        for (std::string line; std::getline(file, line);) {
            if (!any)
                out << "service log: " << path << '\n';
            any = true;
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            out << "service log line: " << line << '\n';
        }
    }
    if (!any)
        out << "service log: no new lines\n";
}

}  // namespace

void show_services(srvc::IServiceManager& services, const std::string& logs_directory, std::ostream& out)
{
    const auto before = log_files(logs_directory);

    srvc::IService* service = services.LoadService(sample);
    out << "service " << sample << ": LoadService gives " << (service ? "the service" : "null") << '\n';
    if (service) {
        out << "service " << sample << ": Control(2, 5) gives " << service->Control(2, 5) << '\n';
        out << "service " << sample << ": Control(2, 7) gives " << service->Control(2, 7) << '\n';
        out << "service " << sample << ": Query(0, 0) gives " << service->Query(0, 0) << '\n';
        out << "service " << sample << ": Release gives " << service->Release() << '\n';
    }

    std::string names;
    core::list_record record;
    if (void* cursor = services.ListFirst(&record)) {
        do
            names += (names.empty() ? "" : ", ") + std::string(Loki::Field<0>(record));
        while (services.ListNext(cursor, &record));
        services.ListClose(cursor);
    }
    out << "services loaded: " << (names.empty() ? "(none)" : names) << '\n';
    if (service)
        out << "service " << sample << ": UnloadService gives " << std::boolalpha
            << services.UnloadService(sample, false) << std::noboolalpha << '\n';

    out << "service " << missing << ": LoadService gives "
        << (services.LoadService(missing) ? "the service" : "null") << '\n';
    print_new_lines(before, logs_directory, out);
}

}  // namespace demo
