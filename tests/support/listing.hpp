#pragma once

#include <string>
#include <vector>

#include "core/list_record.hpp"

namespace test_support {

// Every name of one listing of a service or filter manager, from ListFirst to ListClose.
template <class Manager>
std::vector<std::string> listed_names(Manager& manager)
{
    std::vector<std::string> names;
    core::list_record record;
    if (void* cursor = manager.ListFirst(&record)) {
        do
            names.push_back(Loki::Field<0>(record));
        while (manager.ListNext(cursor, &record));
        manager.ListClose(cursor);
    }
    return names;
}

}  // namespace test_support
