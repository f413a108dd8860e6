#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/recursive_mutex.hpp"

namespace bench_support {

// What a get and a release of a registered name cannot do without: the registry's recursive
// lock around a map find and a count raised under the entry's own lock, then the count
// lowered under that lock again.
inline void lookup_floor(benchmark::State& state, const std::vector<std::string>& names, const char* name)
{
    struct entry {
        platform::recursive_mutex lock;
        int count = 1;
    };
    platform::recursive_mutex registry_lock;
    std::map<std::string, std::unique_ptr<entry>, std::less<>> registry;
    for (const std::string& registered : names)
        registry.emplace(registered, std::make_unique<entry>());
    const std::string key(name);  // compared by length and bytes, as a floor should be
    for (auto _ : state) {
        registry_lock.Lock();
        entry* found = registry.find(key)->second.get();
        found->lock.Lock();
        ++found->count;
        found->lock.Unlock();
        registry_lock.Unlock();
        found->lock.Lock();
        benchmark::DoNotOptimize(--found->count);
        found->lock.Unlock();
    }
}

}  // namespace bench_support
