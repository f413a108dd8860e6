#pragma once

#include <loki/HierarchyGenerators.h>
#include <loki/Typelist.h>

namespace core {

// The record a registry listing fills: one field, a pointer to a name that the listing's
// cursor owns until it is closed. Loki::Field<0>(record) reads it.
using list_record = Loki::Tuple<LOKI_TYPELIST_1(const char*)>;

}  // namespace core
