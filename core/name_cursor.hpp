#pragma once

#include <list>
#include <string>

namespace core {

// A private copy of a registry's names in the map's ascending byte order, with a
// position. It shares nothing with the registry, so it needs no lock once made.
class name_cursor {
public:
    name_cursor() : position(names.end()) {}

    template <class Map>
    explicit name_cursor(const Map& registry)
    {
        for (const auto& element : registry)
            names.push_back(element.first);
        position = names.begin();
    }

    name_cursor(const name_cursor&) = delete;
    name_cursor& operator=(const name_cursor&) = delete;

    // Both required: the position is not at the end.
    const std::string& current() const { return *position; }
    name_cursor& operator++()
    {
        ++position;
        return *this;
    }

    bool at_end() const { return position == names.end(); }

    // Only cursors that both stand at their end are equal.
    friend bool operator==(const name_cursor& a, const name_cursor& b) { return a.at_end() && b.at_end(); }
    friend bool operator!=(const name_cursor& a, const name_cursor& b) { return !(a == b); }

private:
    std::list<std::string> names;
    std::list<std::string>::iterator position;
};

}  // namespace core
