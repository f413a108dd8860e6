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

// The registry's ListFirst: null for a null record, without the lock; then, under the lock,
// the table's new cursor, or null for an empty table. A failure gives null after
// on_failure, which writes the registry's line or nothing.
template <class Lock, class Table, class OnFailure>
void* list_first(const Table& table, list_record* record, OnFailure on_failure) noexcept
{
    if (!record)
        return nullptr;
    Lock guard;
    try {
        return table.open_listing(*record);
    } catch (...) {
        on_failure();
        return nullptr;
    }
}

// The registry's ListNext over the opaque cursor of list_first; false for a null argument.
template <class OnFailure>
bool list_next(void* cursor, list_record* record, OnFailure on_failure) noexcept
{
    if (!cursor || !record)
        return false;
    try {
        return step_listing(*static_cast<name_cursor*>(cursor), *record);
    } catch (...) {
        on_failure();
        return false;
    }
}

// The registry's ListClose: always true, and a null cursor is allowed.
inline bool close_listing(void* cursor)
{
    delete static_cast<name_cursor*>(cursor);
    return true;
}

}  // namespace core
