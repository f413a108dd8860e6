// LoadService + Release + UnloadService of a small plug-in beside raw dlopen, dlsym,
// factory, Initialize, delete and dlclose of the same file; GetService + Release beside
// its floor (the registry lock, the map find, the count under the wrapper's lock).

#include <string>

#include <benchmark/benchmark.h>

#include "bench/support/lookup_floor.hpp"
#include "bench/support/raw_loader.hpp"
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
    core::ICore* core = setup().services.core;
    bench_support::raw_load_cycle(state, setup().root.service_path("bench") + ".so", "CreateQelService",
                                  state.range(0) == 2, [core](dyn::DynamicClass* made) {
                                      benchmark::DoNotOptimize(static_cast<srvc::IService*>(made)->Initialize(core));
                                  });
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
    bench_support::lookup_floor(state, {"a", "bench", "z"}, "bench");
}
BENCHMARK(GetReleaseFloor);

}  // namespace

BENCHMARK_MAIN();
