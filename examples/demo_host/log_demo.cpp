#include "examples/demo_host/log_demo.hpp"

#include <cstdint>
#include <ctime>
#include <fstream>
#include <iterator>

namespace demo {

namespace {

const char stream_name[] = "Demo";
const std::string demo_line = "Hello from the demo host\n";

std::string local_date()
{
    const std::time_t now = std::time(nullptr);
    char text[16] = "";
    std::strftime(text, sizeof text, "%Y%m%d", std::localtime(&now));
    return text;
}

// The file's last line with its ending, carriage returns and line feeds written out.
std::string last_line_shown(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (text.empty())
        return "(nothing)";
    const auto previous_end = text.rfind('\n', text.size() - 2);
    const std::string line = text.substr(previous_end == std::string::npos ? 0 : previous_end + 1);
    std::string shown = "\"";
    for (char c : line)
        shown += c == '\r' ? "\\r" : c == '\n' ? "\\n" : std::string(1, c);
    return shown + "\"";
}

}  // namespace

void show_log_stream(logger::ILogManager& logs, const std::string& logs_directory, std::ostream& out)
{
    storage::IBasicStream<char>* stream = logs.GetLogStream(stream_name);
    out << "log stream " << stream_name << ": ";
    if (!stream) {
        out << "GetLogStream gives null\n";
        return;
    }
    const std::int32_t written = stream->Write(demo_line.data(), static_cast<std::int32_t>(demo_line.size()));
    stream->Release();
    const std::string path = logs_directory + "/" + stream_name + "-" + local_date();
    out << "Write gives " << written << '\n';
    out << "log file: " << path << '\n';
    out << "log line stored: " << last_line_shown(path) << '\n';
}

}  // namespace demo
