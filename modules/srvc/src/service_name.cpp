#include "modules/srvc/src/service_name.hpp"

#include <cstring>

namespace srvc {

bool climbs_out_of_directory(const char* name)
{
    long depth = 0;
    for (const char* component = name;;) {
        const char* end = std::strchr(component, '/');
        const std::size_t length = end ? static_cast<std::size_t>(end - component) : std::strlen(component);
        if (length == 2 && component[0] == '.' && component[1] == '.') {
            if (--depth < 0)
                return true;
        } else if (length > 0 && !(length == 1 && component[0] == '.')) {
            ++depth;
        }
        if (!end)
            return false;
        component = end + 1;
    }
}

}  // namespace srvc
