#include "modules/filter/src/filter_name.hpp"

#include <cstddef>

namespace filter {

bool climbs_out_of_directory(const char* name)
{
    long depth = 0;
    for (const char* component = name;;) {
        const char* end = component;
        while (*end != '\0' && *end != '/')
            ++end;
        const std::size_t length = static_cast<std::size_t>(end - component);
        if (length == 2 && component[0] == '.' && component[1] == '.') {
            if (--depth < 0)
                return true;
        } else if (length > 0 && !(length == 1 && component[0] == '.')) {
            ++depth;
        }
        if (*end == '\0')
            return false;
        component = end + 1;
    }
}

}  // namespace filter
