#pragma once

#include "platform/loki_threading.hpp"

// The log manager's lock policies: Loki's lockables over the platform's recursive mutex
// (a critical section).

// Object level, one lock per object: the manager lock and each file stream's lock.
struct thread_policy : Loki::ObjectLevelLockable<thread_policy, platform::recursive_mutex> {};

// Class level, one lock per library: the console lock, shared by every console stream
// of every log manager in the library.
struct thread_policy_class_level : Loki::ClassLevelLockable<thread_policy_class_level, platform::recursive_mutex> {};
