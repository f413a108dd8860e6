/*
 * Hands each operation to the platform layer and passes the error number that comes back to check,
 * which does nothing on 0 and otherwise throws through raise_file_error. Outcomes that are no
 * error, such as a missing entry or a directory that is already there, come back as ordinary
 * results. Nothing is kept between calls.
 */
#include "modules/native_storage/src/file_system.hpp"

#include <cerrno>

#include <boost/filesystem/exception.hpp>
#include <boost/system/error_code.hpp>

namespace storage {

namespace {

void check(int error, const char* what, const std::string& path1, const std::string& path2 = std::string())
{
    if (error != 0)
        raise_file_error(what, path1, path2, error);
}

}  // namespace

void raise_file_error(const char* what, const std::string& path1, const std::string& path2, int error)
{
    // The system category makes the number an errno value, so a catcher can compare code() with
    // portable conditions: ENOENT equals no_such_file_or_directory.
    const boost::system::error_code code = error != 0
        ? boost::system::error_code(error, boost::system::system_category())
        : boost::system::error_code();
    throw boost::filesystem::filesystem_error(what, path1, path2, code);
}

platform::file_status query_status(const std::string& path)
{
    platform::file_status status;
    check(platform::query_status(path.c_str(), status), "status", path);
    return status;
}

platform::file_status query_entry_status(const std::string& path)
{
    platform::file_status status;
    check(platform::query_entry_status(path.c_str(), status), "status", path);
    return status;
}

// Follows links, so a link whose target is gone counts as absent. A status query that fails raises
// instead of answering false, so false means that nothing was found.
bool exists(const std::string& path)
{
    return query_status(path).kind != platform::file_kind::not_found;
}

void refuse_too_long(const std::string& path)
{
    platform::file_status status;
    const int error = platform::query_status(path.c_str(), status);
    // Only ENAMETOOLONG reaches check; every other error becomes 0 there, so EACCES, for one,
    // returns quietly.
    check(error == ENAMETOOLONG ? error : 0, "status", path);
}

void remove_entry(const std::string& path)
{
    check(platform::remove_entry(path.c_str()), "remove", path);
}

bool create_directory(const std::string& path)
{
    bool created = false;
    check(platform::create_directory(path.c_str(), created), "create_directory", path);
    // Reached only when the platform call returned 0, so false here means the directory was there
    // before, not that making it failed.
    return created;
}

void rename_no_replace(const std::string& from, const std::string& to)
{
    check(platform::rename_no_replace(from.c_str(), to.c_str()), "rename", from, to);
}

void rename_replace(const std::string& from, const std::string& to)
{
    check(platform::rename_replace(from.c_str(), to.c_str()), "rename", from, to);
}

void copy_file_no_replace(const std::string& from, const std::string& to)
{
    check(platform::copy_file_no_replace(from.c_str(), to.c_str()), "copy_file", from, to);
}

void replace_entry_with_copy(const std::string& from, const std::string& to)
{
    check(platform::replace_entry_with_copy(from.c_str(), to.c_str()), "copy_file", from, to);
}

bool is_within_directory(const std::string& directory, const std::string& path)
{
    bool within = false;
    check(platform::is_within_directory(directory.c_str(), path.c_str(), within), "is_within_directory",
          directory, path);
    return within;
}

}  // namespace storage
