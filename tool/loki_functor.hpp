#pragma once

// Every Loki::Functor user includes Loki's functors through this header. A functor's body
// comes from Loki's small-object allocator, a singleton inside each library; by default its
// destruction is queued in one list that libloki.so keeps for every library of the process,
// so unloading one library would destroy another's allocator and leave its own entry
// pointing into unmapped code. Here each library's allocator goes with its own unload, so
// nothing that outlives the library's exit list may hold a functor.
#ifdef LOKI_SMALLOBJ_INC_
#error "Loki's SmallObj.h was included before tool/loki_functor.hpp"
#endif
#define LOKI_DEFAULT_SMALLOBJ_LIFETIME ::Loki::DefaultLifetime
#include "tool/loki_threading.hpp"

#include <loki/Functor.h>
