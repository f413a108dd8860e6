#pragma once

#include "tool/loki_threading.hpp"

namespace logger::detail {

// A Loki threading model over the platform's recursive mutex, keyed by the policy itself:
// the class-level model gives one lock per library.
template <template <class, class> class ThreadingModel>
struct thread_model_policy : ThreadingModel<thread_model_policy<ThreadingModel>, platform::recursive_mutex> {
};

// The log client's lock, one per library; it guards the read of the level mask.
struct thread_policy : thread_model_policy<Loki::ClassLevelLockable> {
};

}  // namespace logger::detail
