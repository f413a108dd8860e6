// The storage stream's Read and Write of 64 KiB blocks over a 256 MiB file, side by side
// with plain read(2) and write(2) on the same file.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "modules/native_storage/src/stream/stream_imp.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

constexpr std::int32_t block_size = 64 * 1024;
constexpr std::int64_t file_size = 256 * 1024 * 1024;
constexpr std::int64_t blocks = file_size / block_size;

// One file for every benchmark, written in full once and removed at exit.
class bench_file {
public:
    bench_file() : path_(dir / "file")
    {
        std::vector<char> block(block_size, 'q');
        const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        for (std::int64_t i = 0; i < blocks; ++i)
            if (::write(fd, block.data(), block.size()) != block_size)
                break;
        ::close(fd);
    }

    const std::string& path() const { return path_; }

private:
    test_support::temp_dir dir{"qel-bench-stream-"};
    std::string path_;
};

const std::string& file_path()
{
    static bench_file file;
    return file.path();
}

void report(benchmark::State& state, bool ok)
{
    if (!ok)
        state.SkipWithError("short read or write");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * file_size);
}

void BM_StreamWrite(benchmark::State& state)
{
    std::vector<char> block(block_size, 's');
    auto* stream = new storage::stream_imp(file_path(), storage::in | storage::out);
    stream->AddRef();
    bool ok = true;
    for (auto _ : state) {
        stream->Seek(0, storage::beg, storage::put);
        for (std::int64_t i = 0; i < blocks; ++i)
            ok &= stream->Write(block.data(), block_size) == block_size;
    }
    stream->Release();
    report(state, ok);
}

void BM_RawWrite(benchmark::State& state)
{
    std::vector<char> block(block_size, 'r');
    const int fd = ::open(file_path().c_str(), O_RDWR);
    bool ok = fd >= 0;
    for (auto _ : state) {
        ::lseek(fd, 0, SEEK_SET);
        for (std::int64_t i = 0; i < blocks; ++i)
            ok &= ::write(fd, block.data(), block_size) == block_size;
    }
    ::close(fd);
    report(state, ok);
}

void BM_StreamRead(benchmark::State& state)
{
    std::vector<char> block(block_size);
    auto* stream = new storage::stream_imp(file_path(), storage::in);
    stream->AddRef();
    bool ok = true;
    for (auto _ : state) {
        stream->Seek(0, storage::beg, storage::get);
        for (std::int64_t i = 0; i < blocks; ++i)
            ok &= stream->Read(block.data(), block_size) == block_size;
        benchmark::DoNotOptimize(block.data());
    }
    stream->Release();
    report(state, ok);
}

void BM_RawRead(benchmark::State& state)
{
    std::vector<char> block(block_size);
    const int fd = ::open(file_path().c_str(), O_RDONLY);
    bool ok = fd >= 0;
    for (auto _ : state) {
        ::lseek(fd, 0, SEEK_SET);
        for (std::int64_t i = 0; i < blocks; ++i)
            ok &= ::read(fd, block.data(), block_size) == block_size;
        benchmark::DoNotOptimize(block.data());
    }
    ::close(fd);
    report(state, ok);
}

// Pairs run next to each other so that both sides see the same page cache.
BENCHMARK(BM_RawWrite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StreamWrite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RawRead)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StreamRead)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
