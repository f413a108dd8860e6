// Write of a 100-byte line through a file stream of qel-logger.so against a raw write of
// the same stored bytes (101: the line feed becomes CR LF) to an O_APPEND descriptor, for
// 1 and 8 threads on one stream; and GetLogStream + Release of an open name against its
// floor: a recursive lock, a map find and a count under a lock.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/support/lookup_floor.hpp"
#include "core/icore.hpp"
#include "core/library_interface.hpp"
#include "dyn/library_handle.hpp"
#include "logger/log_manager.hpp"

namespace {

namespace fs = std::filesystem;

const std::string line = std::string(99, 'l') + "\n";
const std::string stored = std::string(99, 'l') + "\r\n";

// A root in the temporary directory, qel-core on it, and qel-logger.so handed that core;
// removed at exit.
class bench_logger {
public:
    bench_logger() : root(fs::temp_directory_path() / ("qel-bench-logger-" + std::to_string(::getpid())))
    {
        fs::create_directories(root / "logs");
        if (!core_library.Open(QEL_ROOT_DIR "/bin/qel-core", true) ||
            !logger_library.Open(QEL_ROOT_DIR "/bin/qel-logger", true))
            throw std::runtime_error("cannot load qel-core or qel-logger");
        auto* holder = static_cast<core::ISingletonHolder*>(core_library.ObjectOf("CoreLibrary"));
        auto* core = static_cast<core::ICore*>(holder->GetInstance());
        const std::string text = root.string();
        core->SetPath(1, text.data(), static_cast<std::uint32_t>(text.size()));
        auto* library = static_cast<core::ILibrary*>(static_cast<core::IInterface*>(logger_library.ObjectOf("LoggerLibrary")));
        library->SetCore(core);
        manager = static_cast<logger::ILogManager*>(library->GetInstance());
    }
    ~bench_logger()
    {
        logger_library.Close();
        core_library.Close();
        fs::remove_all(root);
    }

    fs::path root;
    dyn::LibraryHandle core_library, logger_library;
    logger::ILogManager* manager = nullptr;
};

bench_logger& logs()
{
    static bench_logger instance;
    return instance;
}

// One stream (or descriptor) shared by every thread of a benchmark.
storage::IBasicStream<char>* shared_stream()
{
    static storage::IBasicStream<char>* stream = logs().manager->GetLogStream("bench-write");
    return stream;
}

int shared_descriptor()
{
    static const int fd = ::open((logs().root / "logs/raw-write").c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    return fd;
}

void BM_RawAppendWrite(benchmark::State& state)
{
    const int fd = shared_descriptor();
    bool ok = fd >= 0;
    for (auto _ : state)
        ok &= ::write(fd, stored.data(), stored.size()) == static_cast<ssize_t>(stored.size());
    if (!ok)
        state.SkipWithError("short write");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stored.size()));
}

void BM_StreamWrite(benchmark::State& state)
{
    auto* stream = shared_stream();
    bool ok = stream != nullptr;
    const auto size = static_cast<std::int32_t>(line.size());
    for (auto _ : state)
        ok &= stream && stream->Write(line.data(), size) == size;
    if (!ok)
        state.SkipWithError("failed write");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stored.size()));
}

// What GetLogStream + Release of an open name cannot do without.
void BM_LookupFloor(benchmark::State& state)
{
    bench_support::lookup_floor(state, {"Alpha", "ServiceManager", "bench-open", "console-like", "zeta"}, "bench-open");
}

void BM_GetLogStreamRelease(benchmark::State& state)
{
    auto* manager = logs().manager;
    // As many names as the floor's table, and one reference held so the name stays open.
    storage::IBasicStream<char>* held[5] = {};
    int i = 0;
    for (const char* name : {"Alpha", "ServiceManager", "bench-open", "console-like", "zeta"})
        held[i++] = manager->GetLogStream(name);
    bool ok = true;
    for (auto _ : state) {
        auto* stream = manager->GetLogStream("bench-open");
        ok &= stream != nullptr;
        benchmark::DoNotOptimize(stream);
        if (stream)
            stream->Release();
    }
    for (auto* stream : held)
        if (stream)
            stream->Release();
    if (!ok)
        state.SkipWithError("no stream");
}

// Pairs run next to each other.
BENCHMARK(BM_RawAppendWrite)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_StreamWrite)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_LookupFloor);
BENCHMARK(BM_GetLogStreamRelease);

}  // namespace

BENCHMARK_MAIN();
