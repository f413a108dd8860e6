#pragma once

#include <gtest/gtest.h>

#include "tests/filter/filter_support.hpp"

namespace filter_test {

// A test's log shown to the fixture plug-ins, a temporary root and a filter manager on it,
// made and destroyed in the order that lets the log see every unload. Plug-ins may be
// installed at any time before their LoadFilter.
class hosted : public testing::Test {
protected:
    fixture::event_log log;
    log_watch watch{log};
    filter_root root;
    filter_host host{root};
    filter::IFilterManager& filters = host.manager();
};

}  // namespace filter_test
