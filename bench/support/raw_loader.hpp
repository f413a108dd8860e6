#pragma once

#include <dlfcn.h>

#include <cstring>
#include <string>

#include <benchmark/benchmark.h>

#include "dyn/dynamic_class.hpp"

namespace bench_support {

// The raw system loader's cycle over one library file, the work a load and unload through
// qel cannot avoid: dlopen, dlsym of the factory, the factory's object handed to use, its
// deletion through the virtual destructor, dlclose. With two_tries it first makes the
// failing try at the path without ".so" that our loader makes for a name given without it.
template <class Use>
void raw_load_cycle(benchmark::State& state, const std::string& file, const char* factory, bool two_tries, Use use)
{
    const std::string bare = file.substr(0, file.size() - std::strlen(".so"));
    for (auto _ : state) {
        if (two_tries)
            benchmark::DoNotOptimize(::dlopen(bare.c_str(), RTLD_NOW | RTLD_LOCAL));
        void* library = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            state.SkipWithError(("cannot load " + file).c_str());
            break;
        }
        auto create = reinterpret_cast<dyn::factory_function>(::dlsym(library, factory));
        dyn::DynamicClass* object = create();
        use(object);
        delete object;
        ::dlclose(library);
    }
}

}  // namespace bench_support
