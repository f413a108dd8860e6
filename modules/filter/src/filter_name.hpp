#pragma once

namespace filter {

// Whether a filter name, put after the filters directory and a slash, leads out of that
// directory: its ".." components outnumber the names before them at some point ("." and
// empty components count as nothing). Judged on the text alone.
bool climbs_out_of_directory(const char* name);

}  // namespace filter
