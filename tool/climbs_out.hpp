#pragma once

#include <cstddef>
#include <string_view>

namespace tool {

// Whether a path taken below a directory would leave it: at some point its ".." components
// outnumber the names before them. Lexical, so "." and empty components are nothing and a
// link inside the directory is not looked at.
template <class IsSeparator>
bool climbs_out(std::string_view path, IsSeparator is_separator)
{
    long depth = 0;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = start;
        while (end < path.size() && !is_separator(path[end]))
            ++end;
        const std::string_view component = path.substr(start, end - start);
        if (component == "..") {
            if (--depth < 0)
                return true;
        } else if (!component.empty() && component != ".") {
            ++depth;
        }
        if (end == path.size())
            return false;
        start = end + 1;
    }
}

inline bool climbs_out(std::string_view path)
{
    return climbs_out(path, [](char c) { return c == '/'; });
}

}  // namespace tool
