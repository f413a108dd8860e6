#include "modules/native_storage/src/tree_workers.hpp"

#include <cerrno>

#include <boost/filesystem/exception.hpp>
#include <boost/filesystem/operations.hpp>
#include <boost/system/error_code.hpp>

#include "modules/native_storage/src/path_join.hpp"
#include "platform/file_copy.hpp"
#include "platform/file_ops.hpp"

namespace storage {

namespace {

using platform::file_kind;
using platform::file_status;

// Every file operation answers an error number, and the workers raise with it the
// file-system library's error: the operation's name, the path or paths and the system's
// error number (0 carries no error code).
[[noreturn]] void raise_file_error(const char* what, const std::string& path1, const std::string& path2, int error)
{
    const boost::system::error_code code = error != 0
        ? boost::system::error_code(error, boost::system::system_category())
        : boost::system::error_code();
    throw boost::filesystem::filesystem_error(what, path1, path2, code);
}

void check(int error, const char* what, const std::string& path1, const std::string& path2 = std::string())
{
    if (error != 0)
        raise_file_error(what, path1, path2, error);
}

// The entry's own status, a link's not followed; not found is a result, not an error.
file_status entry_status(const std::string& path)
{
    file_status status;
    check(platform::query_entry_status(path.c_str(), status), "status", path);
    return status;
}

// The two workers differ only in their single-entry steps and in what happens to a
// source directory after its walk. Neither follows a link, wherever it stands: a link is
// an entry of its own, renamed or copied as a link with the same text (as mv and cp -r
// do), and a link in the target is never a directory to merge into.
struct tree_steps {
    // To a free name; fails, changing nothing, when the target exists.
    int (*to_free_name)(const char* source, const char* target);
    // Over an existing file or link.
    int (*over_file)(const char* source, const char* target);
    const char* operation;
    bool copies;
};

const tree_steps moving = {platform::rename_no_replace, platform::rename_replace, "rename", false};
const tree_steps copying = {platform::copy_entry_no_replace, platform::replace_entry_with_copy, "copy_file", true};

// nested: an entry found by a walk, whose target's directory this operation has made or
// has found not to lie inside the source.
void run(const tree_steps& steps, const std::string& source, const std::string& target, bool overwrite,
         bool nested);

// The directory a missing target would be created in.
std::string parent_of(const std::string& path)
{
    const std::string::size_type end = path.find_last_not_of('/');
    const std::string::size_type slash = end == std::string::npos ? std::string::npos : path.rfind('/', end);
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A copy into its own source would copy what it has just copied, without end.
void refuse_copy_into_itself(const std::string& source, const std::string& target, const std::string& directory)
{
    bool within = false;
    check(platform::is_within_directory(source.c_str(), directory.c_str(), within), "is_within_directory", source,
          directory);
    if (within)
        raise_file_error("Destination is inside the source", source, target, EINVAL);
}

// A link that names the target would take the place of the file it names and point to
// itself: the file would be lost. Refused, as mv and cp refuse it.
void refuse_link_onto_what_it_names(const std::string& source, const std::string& target, const file_status& to)
{
    file_status named;
    if (platform::query_status(source.c_str(), named) == 0 && platform::same_file(named, to))
        raise_file_error("Source is a link to the destination", source, target, EINVAL);
}

bool is_dot_or_dot_dot(const char* name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

void walk(const tree_steps& steps, const std::string& source, const std::string& target, bool overwrite)
{
    namespace fs = boost::filesystem;
    // Every entry's target is built in one buffer, the directory part kept: a level
    // allocates it once.
    std::string to = join_name(target, std::string());
    const std::string::size_type directory_end = to.size();
    for (fs::directory_iterator entry(source), end; entry != end; ++entry) {
        // The iterator joins the directory and the name with a slash, and a name holds none.
        const std::string& from = entry->path().string();
        const std::string::size_type name_start = from.rfind('/') + 1;
        if (is_dot_or_dot_dot(from.c_str() + name_start))
            continue;
        to.resize(directory_end);
        to.append(from, name_start, std::string::npos);
        run(steps, from, to, overwrite, true);
    }
}

void run(const tree_steps& steps, const std::string& source, const std::string& target, bool overwrite,
         bool nested)
{
    if (same_path(source, target))
        return;
    // Most entries go to a free name, and that step refuses an existing target (and a
    // copy a directory source) without changing anything: try it before reading any
    // status. Where the statuses then lead back to it, its error is the result.
    const int free_name_error = steps.to_free_name(source.c_str(), target.c_str());
    if (free_name_error == 0)
        return;
    const file_status from = entry_status(source);
    const file_status to = entry_status(target);

    if (from.kind != file_kind::not_found && from.kind != file_kind::directory) {
        if (to.kind == file_kind::not_found)
            raise_file_error(steps.operation, source, target, free_name_error);
        if (!overwrite)
            raise_file_error("Overwrite disabled", source, target, 0);
        if (to.kind == file_kind::directory)
            raise_file_error(steps.operation, source, target, EISDIR);
        // One file under two spellings or two hard links: replacing it with itself
        // would only risk it.
        if (platform::same_file(from, to))
            return;
        if (from.kind == file_kind::link)
            refuse_link_onto_what_it_names(source, target, to);
        return check(steps.over_file(source.c_str(), target.c_str()), steps.operation, source, target);
    }

    if (to.kind == file_kind::not_found) {
        if (!steps.copies || from.kind == file_kind::not_found)
            raise_file_error(steps.operation, source, target, free_name_error);
        if (!nested)
            refuse_copy_into_itself(source, target, parent_of(target));
        // Only a directory made here is walked into: one that appeared meanwhile may be
        // a link's. It takes the source's bits under the umask, as cp -r gives them,
        // where the file system lets them be set: a refusal does not fail the copy.
        bool created = false;
        check(platform::create_directory_copy(target.c_str(), from.permissions, created), "create_directory", target);
        if (!created)
            raise_file_error("create_directory", target, std::string(), EEXIST);
        try {
            walk(steps, source, target, overwrite);
        } catch (...) {
            platform::finish_directory_copy(target.c_str(), from.permissions);
            throw;
        }
        return check(platform::finish_directory_copy(target.c_str(), from.permissions), "permissions", target);
    }
    if (from.kind == file_kind::not_found || to.kind != file_kind::directory)
        raise_file_error("Destination is not directory file", source, target, 0);
    // The same directory under another spelling: merging it into itself could only
    // lose it (a move removes the source at the end).
    if (platform::same_file(from, to))
        return;
    if (steps.copies)
        refuse_copy_into_itself(source, target, target);
    walk(steps, source, target, overwrite);
    if (!steps.copies)
        check(platform::remove_entry(source.c_str()), "remove", source);
}

}  // namespace

void move_tree(const std::string& source, const std::string& target, bool overwrite)
{
    run(moving, source, target, overwrite, false);
}

void copy_tree(const std::string& source, const std::string& target, bool overwrite)
{
    run(copying, source, target, overwrite, false);
}

}  // namespace storage
