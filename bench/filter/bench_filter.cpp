// LoadFilter + UnloadFilter of the sample plug-in beside the raw loader doing the same
// (dlopen, dlsym, CreateFilter, SetCore, GetInstance, delete, dlclose), and GetFilter +
// Release beside their floor (a recursive lock, a map find, a count under a lock).
#include <dlfcn.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "core/library_interface.hpp"
#include "platform/recursive_mutex.hpp"
#include "tests/filter/filter_support.hpp"

using namespace filter_test;

namespace {

const std::string sample_file = QEL_ROOT_DIR "/filters/uppercase.so";
const char* const names[] = {"a", "b", "c", "d", "e", "f", "uppercase", "x"};

// A root whose filters/ shows the sample under each of the names, shared by every benchmark.
struct sample_root : filter_root {
    sample_root()
    {
        for (const char* name : names)
            std::filesystem::create_symlink(sample_file, filters() + "/" + name + ".so");
    }
};

const sample_root& shared_root()
{
    static const sample_root root;
    return root;
}

// With the argument 2 the name has no suffix, so the loader first fails at the bare path.
void LoadUnload(benchmark::State& state)
{
    filter_host host(shared_root());
    filter::IFilterManager& filters = host.manager();
    const char* name = state.range(0) == 2 ? "uppercase" : "uppercase.so";
    for (auto _ : state) {
        if (filters.LoadFilter(name) != 0 || filters.UnloadFilter(name, 0) != 0) {
            state.SkipWithError("the sample filter did not load");
            break;
        }
    }
}
BENCHMARK(LoadUnload)->Arg(1)->Arg(2);

void LoadUnloadRaw(benchmark::State& state)
{
    filter_host host(shared_root());  // for a real core to hand over
    core::ICore* core = host.core();
    const std::string file = shared_root().filters() + "/uppercase.so";
    const std::string bare = file.substr(0, file.size() - std::strlen(".so"));
    const bool two_tries = state.range(0) == 2;
    for (auto _ : state) {
        if (two_tries)
            benchmark::DoNotOptimize(::dlopen(bare.c_str(), RTLD_NOW | RTLD_LOCAL));
        void* library = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            state.SkipWithError("the sample filter did not load");
            break;
        }
        auto create = reinterpret_cast<dyn::factory_function>(::dlsym(library, "CreateFilter"));
        auto* object = static_cast<core::ILibrary*>(create());
        if (object->SetCore(core))
            benchmark::DoNotOptimize(object->GetInstance());
        delete object;
        ::dlclose(library);
    }
}
BENCHMARK(LoadUnloadRaw)->Arg(1)->Arg(2);

void GetRelease(benchmark::State& state)
{
    filter_host host(shared_root());
    filter::IFilterManager& filters = host.manager();
    for (const char* name : names)
        filters.LoadFilter(name);
    filter::IFilter* got = nullptr;
    for (auto _ : state) {
        benchmark::DoNotOptimize(filters.GetFilter("uppercase", &got));
        benchmark::DoNotOptimize(got->Release());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(GetRelease);

struct counted {
    platform::recursive_mutex lock;
    int count = 1;
};

void GetReleaseFloor(benchmark::State& state)
{
    platform::recursive_mutex registry_lock;
    std::map<std::string, std::unique_ptr<counted>, std::less<>> registry;
    for (const char* name : names)
        registry.emplace(name, std::make_unique<counted>());
    const char* name = "uppercase";
    for (auto _ : state) {
        registry_lock.Lock();
        counted* found = registry.find(name)->second.get();
        found->lock.Lock();
        ++found->count;
        found->lock.Unlock();
        registry_lock.Unlock();
        found->lock.Lock();
        --found->count;
        found->lock.Unlock();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(GetReleaseFloor);

}  // namespace

BENCHMARK_MAIN();
