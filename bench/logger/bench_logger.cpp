// Write of a 100-byte line through a file stream of qel-logger.so against a raw write of
// the same stored bytes (101: the line feed becomes CR LF) to an O_APPEND descriptor, for
// 1 and 8 threads on one stream; and GetLogStream + Release of an open name against its
// floor: a recursive lock, a map find and a count under a lock.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/support/lookup_floor.hpp"
#include "logger/log_manager.hpp"
#include "tests/support/hosted_core.hpp"

namespace {

const std::string line = std::string(99, 'l') + "\n";
const std::string stored = std::string(99, 'l') + "\r\n";

// A root in the temporary directory, qel-core on it, and qel-logger.so handed that core;
// removed at exit.
class bench_logger {
public:
    test_support::temp_root root{{"logs"}};
    test_support::hosted_core core{root.str()};
    test_support::loaded_manager<logger::ILogManager> logger{test_support::built_library("qel-logger"), "LoggerLibrary",
                                                             core.core};
    logger::ILogManager* manager = logger.manager;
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
