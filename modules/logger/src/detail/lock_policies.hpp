#pragma once

#include "logger/detail/thread_policy.hpp"

// The log manager's lock policies, Loki's lockables over the platform's recursive mutex.

// Object level, one lock per object: the manager lock and each file stream's lock.
struct thread_policy : logger::detail::thread_model_policy<Loki::ObjectLevelLockable> {};

// Class level, one lock per library: the console lock, shared by every console stream
// of every log manager in the library.
struct thread_policy_class_level : logger::detail::thread_model_policy<Loki::ClassLevelLockable> {};
