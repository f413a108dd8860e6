#pragma once

namespace srvc {

// Whether the name, joined below a directory, climbs out of it through ".." components.
// Lexical: "." and empty components stay where they are.
bool climbs_out_of_directory(const char* name);

}  // namespace srvc
