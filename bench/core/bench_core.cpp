// GetInterface of a cached library beside its floor (the lock, the two map finds by text and
// the virtual call it must make), and a first load beside raw dlopen of the same file.

#include <map>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/support/raw_loader.hpp"
#include "core/library_interface.hpp"
#include "platform/recursive_mutex.hpp"
#include "tests/core_registry/registry_support.hpp"

using namespace registry_test;

namespace {

// A temporary root with the working qel-srvc stand-in, shared by every benchmark.
struct srvc_standin_root : standin_root {
    srvc_standin_root() { install("good", "qel-srvc"); }
};

const standin_root& srvc_root()
{
    static const srvc_standin_root root;
    return root;
}

void CachedRequest(benchmark::State& state)
{
    loaded_core core;
    registry cores(core);
    srvc_root().set_as_root(cores.core);
    void* manager = nullptr;
    if (cores->GetInterface(2, &manager) != 0 || !manager) {
        state.SkipWithError("the stand-in did not load");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(cores->GetInterface(2, &manager));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(CachedRequest);

void CachedRequestFloor(benchmark::State& state)
{
    // The stand-in's own library object, so the virtual call is the same one.
    dyn::LibraryHandle library;
    library.Open(srvc_root().library_file("qel-srvc").c_str(), true);
    auto* object = static_cast<core::ILibrary*>(library.ObjectOf("ServiceLibrary"));

    platform::recursive_mutex lock;
    const std::map<std::string, void*> by_name{
        {"qel-filter", nullptr}, {"qel-logger", nullptr}, {"qel-srvc", nullptr}, {"qel-storage", nullptr}};
    const std::map<std::string, core::ILibrary*> objects{{"ServiceLibrary", object}};
    const std::string name = "qel-srvc";
    const std::string class_name = "ServiceLibrary";
    void* manager = nullptr;
    for (auto _ : state) {
        lock.Lock();
        benchmark::DoNotOptimize(by_name.find(name));
        manager = objects.find(class_name)->second->GetInstance();
        lock.Unlock();
        benchmark::DoNotOptimize(manager);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(CachedRequestFloor);

constexpr int first_loads = 2000;

// A new registry's first request, and the library freed again when the registry goes. A
// host's bring-up (the registry and its root) is timed too: it is what makes a first load.
void FirstLoad(benchmark::State& state)
{
    loaded_core core;
    for (auto _ : state) {
        registry cores(core);
        srvc_root().set_as_root(cores.core);
        void* manager = nullptr;
        if (cores->GetInterface(2, &manager) != 0) {
            state.SkipWithError("the stand-in did not load");
            break;
        }
    }
}
BENCHMARK(FirstLoad)->Iterations(first_loads);

// Raw dlopen, dlsym, factory call, deletion and dlclose of the same file. With the argument
// 2 it first makes the loader's failing try at the path without the suffix, as the registry's
// loader does.
void FirstLoadRaw(benchmark::State& state)
{
    bench_support::raw_load_cycle(state, srvc_root().library_file("qel-srvc"), "CreateServiceLibrary",
                                  state.range(0) == 2, [](dyn::DynamicClass* object) { benchmark::DoNotOptimize(object); });
}
BENCHMARK(FirstLoadRaw)->Arg(1)->Arg(2)->Iterations(first_loads);

}  // namespace

BENCHMARK_MAIN();
