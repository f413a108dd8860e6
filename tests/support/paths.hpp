/*
 * Joins a fixture's name to the QEL_FIXTURE_DIR macro with one slash.
 */
#pragma once

#include <string>

namespace test_support {

inline std::string fixture_path(const std::string& name)
{
    return std::string(QEL_FIXTURE_DIR) + "/" + name;
}

}  // namespace test_support
