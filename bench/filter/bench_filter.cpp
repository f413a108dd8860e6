// LoadFilter + UnloadFilter of the sample plug-in beside the raw loader doing the same
// (dlopen, dlsym, CreateFilter, SetCore, GetInstance, delete, dlclose), and GetFilter +
// Release beside their floor (a recursive lock, a map find, a count under a lock).

#include <string>

#include <benchmark/benchmark.h>

#include "bench/support/lookup_floor.hpp"
#include "bench/support/raw_loader.hpp"
#include "core/library_interface.hpp"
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
    bench_support::raw_load_cycle(state, shared_root().filters() + "/uppercase.so", "CreateFilter", state.range(0) == 2,
                                  [core](dyn::DynamicClass* made) {
                                      auto* object = static_cast<core::ILibrary*>(made);
                                      if (object->SetCore(core))
                                          benchmark::DoNotOptimize(object->GetInstance());
                                  });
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

void GetReleaseFloor(benchmark::State& state)
{
    bench_support::lookup_floor(state, {std::begin(names), std::end(names)}, "uppercase");
}
BENCHMARK(GetReleaseFloor);

}  // namespace

BENCHMARK_MAIN();
