#pragma once

#include <functional>
#include <iterator>
#include <map>
#include <string>

#include "core/counted_ptr.hpp"
#include "core/list_record.hpp"
#include "core/listing.hpp"

namespace core {

// The loaded wrappers of the service or filter registry by exact name, in ascending byte
// order, each in a holder of its own. The registry holds its lock around every call but
// the destructor.
template <class Wrapper>
class wrapper_table {
public:
    // Every wrapper goes, the greatest name first, whatever its use count; each leaves the
    // table as remove has it leave.
    ~wrapper_table()
    {
        while (!entries.empty())
            let_go(std::prev(entries.end()));
    }

    // The wrapper under the name, or null; found by the caller's text without a copy.
    Wrapper* find(const char* name) const
    {
        auto found = entries.find(name);
        return found == entries.end() ? nullptr : found->second.get();
    }

    // A new wrapper stored under the name; null when the name is loaded already, or when
    // the plug-in's own call-back loaded it while it was being loaded: that one stands, and
    // this one goes again with its holder.
    Wrapper* load(const char* name)
    {
        if (find(name))
            return nullptr;
        holder made(new Wrapper(name));
        return entries.emplace(name, made).second ? made.get() : nullptr;
    }

    // The wrapper under the name with one more use, or null.
    Wrapper* take(const char* name) const
    {
        Wrapper* found = find(name);
        if (found)
            found->AddRef();
        return found;
    }

    // Someone besides the registry holds a use.
    static bool in_use(const Wrapper& wrapper) { return wrapper.use_count() != 1; }

    // The entry of a name that is there goes, and its holder deletes the wrapper with its
    // plug-in. The entry has left the table, its count included, before then, so a plug-in
    // that calls back as it goes sees only what is still loaded.
    void remove(const char* name) { let_go(entries.find(name)); }

    void* open_listing(list_record& record) const { return core::open_listing(entries, record); }

private:
    using holder = counted_ptr<Wrapper>;
    using entry_map = std::map<std::string, holder, std::less<>>;

    // The node handle deletes the holder at the end, once the map has let go of the node:
    // erase would delete it while the map still counts the node.
    void let_go(typename entry_map::iterator entry)
    {
        typename entry_map::node_type leaving = entries.extract(entry);
    }

    entry_map entries;
};

}  // namespace core
