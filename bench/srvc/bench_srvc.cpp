// LoadService + Release + UnloadService of a small plug-in beside raw dlopen, dlsym,
// factory, Initialize, delete and dlclose of the same file; GetService + Release beside
// its floor (the registry lock, the map find, the count under the wrapper's lock).
#include <dlfcn.h>

#include <cstring>
#include <map>
#include <string>

#include <benchmark/benchmark.h>

#include "platform/recursive_mutex.hpp"
#include "tests/srvc/srvc_root.hpp"

using namespace srvc_test;

namespace {

// One root and one host for every benchmark: the recorder plug-in as "bench".
struct bench_setup {
    bench_setup() { root.install("recorder", "bench"); }
    service_root root;
    host services{root};
};

bench_setup& setup()
{
    static bench_setup shared;
    return shared;
}

constexpr int load_cycles = 3000;

void LoadCycle(benchmark::State& state)
{
    srvc::IServiceManager* services = setup().services.services;
    for (auto _ : state) {
        srvc::IService* service = services->LoadService("bench");
        if (!service) {
            state.SkipWithError("the plug-in did not load");
            break;
        }
        service->Release();
        if (!services->UnloadService("bench", true)) {
            state.SkipWithError("the plug-in did not unload");
            break;
        }
    }
}
BENCHMARK(LoadCycle)->Iterations(load_cycles);

// With the argument 2 the raw cycle first makes the loader's failing try at the path
// without the suffix, as the wrapper does for a name given without it.
void LoadCycleRaw(benchmark::State& state)
{
    const std::string bare = setup().root.service_path("bench");
    const std::string file = bare + ".so";
    core::ICore* core = setup().services.core;
    const bool two_tries = state.range(0) == 2;
    for (auto _ : state) {
        if (two_tries)
            benchmark::DoNotOptimize(::dlopen(bare.c_str(), RTLD_NOW | RTLD_LOCAL));
        void* library = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            state.SkipWithError("the plug-in did not load");
            break;
        }
        auto create = reinterpret_cast<dyn::factory_function>(::dlsym(library, "CreateQelService"));
        auto* service = static_cast<srvc::IService*>(create());
        benchmark::DoNotOptimize(service->Initialize(core));
        delete service;
        ::dlclose(library);
    }
}
BENCHMARK(LoadCycleRaw)->Arg(1)->Arg(2)->Iterations(load_cycles);

void GetRelease(benchmark::State& state)
{
    srvc::IServiceManager* services = setup().services.services;
    srvc::IService* loaded = services->LoadService("bench");
    if (!loaded) {
        state.SkipWithError("the plug-in did not load");
        return;
    }
    for (auto _ : state) {
        srvc::IService* service = services->GetService("bench");
        benchmark::DoNotOptimize(service->Release());
    }
    loaded->Release();
    services->UnloadService("bench", true);
}
BENCHMARK(GetRelease);

void GetReleaseFloor(benchmark::State& state)
{
    platform::recursive_mutex registry_lock, count_lock;
    std::map<std::string, int> registry{{"a", 1}, {"bench", 1}, {"z", 1}};
    const char* const name = "bench";
    for (auto _ : state) {
        registry_lock.Lock();
        int& count = registry.find(name)->second;
        count_lock.Lock();
        ++count;
        count_lock.Unlock();
        registry_lock.Unlock();
        count_lock.Lock();
        benchmark::DoNotOptimize(--count);
        count_lock.Unlock();
    }
}
BENCHMARK(GetReleaseFloor);

}  // namespace

BENCHMARK_MAIN();
