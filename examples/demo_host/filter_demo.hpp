#pragma once

#include <ostream>

#include "filter/manager.hpp"

namespace demo {

// Loads the sample filter "uppercase", gets it, filters a text through its wrapper,
// releases it, lists the loaded filters, unloads it, and shows the code that a name with
// no plug-in gets.
void show_filters(filter::IFilterManager& filters, std::ostream& out);

}  // namespace demo
