#include "platform/directory_search.hpp"

#include <cerrno>
#include <dirent.h>

namespace platform {

namespace {

bool is_dot_or_dot_dot(const char* name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

}  // namespace

directory_handle open_directory(const char* path)
{
    return ::opendir(path);
}

bool read_directory_entry(directory_handle search, std::string& name, file_info& info)
{
    DIR* directory = static_cast<DIR*>(search);
    if (!directory)
        return false;
    for (;;) {
        const struct dirent* entry = ::readdir(directory);
        if (!entry)
            return false;
        if (is_dot_or_dot_dot(entry->d_name))
            continue;
        file_info read;
        int error = read_file_info_at(::dirfd(directory), entry->d_name, true, read);
        if (error == ENOENT)
            error = read_file_info_at(::dirfd(directory), entry->d_name, false, read);
        if (error == ENOENT)
            continue;  // removed since the directory was read: no longer listed
        if (error != 0) {
            // Unreadable information (no search right on the directory): Windows still
            // lists the name from the directory itself.
            read = file_info();
            read.is_directory = entry->d_type == DT_DIR;
        }
        name.assign(entry->d_name);
        info = read;
        return true;
    }
}

void close_directory(directory_handle search)
{
    if (search)
        ::closedir(static_cast<DIR*>(search));
}

}  // namespace platform
