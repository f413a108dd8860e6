#pragma once

#include <cstdint>

#include "core/interface.hpp"
#include "core/list_record.hpp"
#include "filter/filter.hpp"

namespace filter {

// The result codes of LoadFilter, UnloadFilter and GetFilter. No operation returns 2.
enum eResult : std::int32_t {
    done = 0,
    not_loaded = 1,      // no filter of that name is loaded
    null_argument = 3,
    already_loaded = 4,  // LoadFilter of a loaded name
    in_use = 5,          // UnloadFilter while references are held
    failed = 6           // the call raised: no plug-in, a plug-in that refused, no memory
};

// The filter manager that qel-core hands out for class identifier 1: filter plug-ins by
// name from the filters directory, one reference per GetFilter. Slots 5 to 11 follow the
// five of core::IInterface; their order is binding.
class IFilterManager : public core::IInterface {
public:
    // Loads filters directory + "/" + name (".so" is tried too) and hands it the core.
    // The caller gets no reference: GetFilter gives one.
    virtual std::int32_t LoadFilter(const char* name) = 0;
    // Unloads the filter when only the manager's own reference is left (else in_use).
    // The second value is not read.
    virtual std::int32_t UnloadFilter(const char* name, std::uint32_t reserved) = 0;
    // On done, *out is the filter with one more reference, which the caller gives back
    // with Release; otherwise *out is left as it was.
    virtual std::int32_t GetFilter(const char* name, IFilter** out) = 0;
    // A cursor standing on the first loaded name (ascending byte order), which is put
    // into the record; null when nothing is loaded. Close a non-null cursor with ListClose.
    virtual void* ListFirst(core::list_record* record) = 0;
    // True when the next name was put into the record. The names belong to the cursor and
    // stay readable until ListClose; a cursor lists the names as they were at ListFirst.
    virtual bool ListNext(void* cursor, core::list_record* record) = 0;
    // Always true; a null cursor is allowed.
    virtual bool ListClose(void* cursor) = 0;
    // "filter_manager".
    virtual const char* GetTypeName() = 0;
};

}  // namespace filter
