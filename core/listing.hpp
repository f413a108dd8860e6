#pragma once

#include <memory>

#include "core/list_record.hpp"
#include "core/name_cursor.hpp"

namespace core {

// The steps of a registry listing that the service and filter managers share.

// A new cursor over the registry's names with the first put into the record; null for an
// empty registry, which leaves the record as it was. The caller holds the registry lock.
template <class Map>
name_cursor* open_listing(const Map& registry, list_record& record)
{
    if (registry.empty())
        return nullptr;
    auto cursor = std::make_unique<name_cursor>(registry);
    Loki::Field<0>(record) = cursor->current().c_str();
    return cursor.release();
}

// Puts the next name into the record; false at the end, where the cursor stays and the
// record is left as it was. Takes no lock: the cursor shares nothing with the registry.
inline bool step_listing(name_cursor& cursor, list_record& record)
{
    if (cursor.at_end() || (++cursor).at_end())
        return false;
    Loki::Field<0>(record) = cursor.current().c_str();
    return true;
}

}  // namespace core
