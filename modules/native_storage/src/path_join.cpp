/*
 * Builds and compares paths as plain text, without asking the file system. Callers' text goes
 * through append_path, which rewrites its notation, while names read from a directory go through
 * join_name unchanged. climbs_above_root drops the same prefix as append_path, so it judges the
 * very text that gets joined.
 */
#include "modules/native_storage/src/path_join.hpp"

#include <cstring>

#include "tool/climbs_out.hpp"

namespace storage {

namespace {

const char* without_prefix(const char* text)
{
    return std::strncmp(text, "//:", 3) == 0 ? text + 3 : text;
}

bool is_separator(char c)
{
    return c == '/' || c == '\\';
}

}  // namespace

void append_path(std::string& path, const char* text)
{
    text = without_prefix(text);
    // No exception after ':': Linux has no drive names, and a root ending in ':' would
    // make every argument name a sibling of the root.
    if (!path.empty() && *text != '\0' && !is_separator(*text) && path.back() != '/')
        path += '/';
    // With path "/data", the text "//:a\b" has become "a\b" and a slash has been added, so the
    // result is "/data/a/b".
    for (; *text != '\0'; ++text)
        path += *text == '\\' ? '/' : *text;
}

std::string path_from(const char* text)
{
    std::string path;
    append_path(path, text);
    return path;
}

std::string join_name(const std::string& directory, const std::string& name)
{
    std::string path;
    path.reserve(directory.size() + 1 + name.size());
    path = directory;
    if (!path.empty() && path.back() != '/')
        path += '/';
    path += name;
    return path;
}

bool same_path(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    // The sizes are equal here, so i is a valid index into both strings.
    for (std::string::size_type i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && !(is_separator(a[i]) && is_separator(b[i])))
            return false;
    return true;
}

bool climbs_above_root(const char* text)
{
    return tool::climbs_out(without_prefix(text), is_separator);
}

}  // namespace storage
