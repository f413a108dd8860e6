#pragma once

// Every lock user includes Loki's threading through this header. Debian's Loki 0.1.7
// returns a value from void functions in its pthread branch, which g++ 12 rejects;
// the targets that include it are built with -fpermissive (the qel_loki target).
#ifndef LOKI_OBJECT_LEVEL_THREADING
#define LOKI_OBJECT_LEVEL_THREADING
#endif
#include <loki/Threads.h>

#include "platform/recursive_mutex.hpp"
