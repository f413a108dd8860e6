#pragma once

#include <cstdint>

// File and directory operations of the storage manager; its copies are in file_copy.hpp.
// Each returns 0 on success and otherwise the system's error number, so the caller can
// raise with it.
namespace platform {

enum class file_kind { not_found, directory, regular, link, other };

// What a path names, and which file it is (device and inode).
struct file_status {
    file_kind kind = file_kind::not_found;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    // A regular file that nobody may write: Windows' read-only attribute.
    bool read_only = false;
    // The permission bits, set-user-ID, set-group-ID and sticky included.
    std::uint32_t permissions = 0;
};

// Whether two existing statuses are one file under two names or spellings.
bool same_file(const file_status& a, const file_status& b);

// A path's status, as Windows reads a path's attributes, links followed (a dangling
// link is an entry of kind other): a missing entry or a missing directory on the way is
// not found (0 with kind not_found). A path too long to reach is an error (ENAMETOOLONG):
// it may still name an existing file.
int query_status(const char* path, file_status& out);

// The same for the entry itself: a link as the last component is not followed and has
// kind link. What the tree operations see, as mv and cp -r do.
int query_entry_status(const char* path, file_status& out);

// Moves a file, link or directory to a free name and never replaces an existing target,
// as Windows' move does, on file systems without rename flags too (rename_to_free_name).
// Across file systems a regular file or a link is copied and then removed; a directory
// fails (EXDEV).
int rename_no_replace(const char* from, const char* to);

// Moves a file or link over an existing file or link in one step, so the target is never
// lost; across file systems through a copy under a temporary name, which takes the
// target's place only once the source can go (move_file_by_copy). Links are moved, never
// followed. A read-only target is refused (EACCES), as Windows refuses to replace it.
int rename_replace(const char* from, const char* to);

// Removes a directory (which must be empty) or any other entry itself, links not
// followed; nothing there is success. A regular file that nobody may write counts as
// read-only and is refused (EACCES), as Windows refuses to delete a read-only file.
int remove_entry(const char* path);

// Creates one directory level (0777 under the umask). created is false, with result 0,
// when a directory of that name exists already.
int create_directory(const char* path, bool& created);

// Creates one directory level for a tree copy as create_directory does, but with the
// permission bits of its source directory under the umask, as cp -r does: never wider
// than its source. Its owner can fill it even where those bits forbid that: until
// finish_directory_copy, the owner may read, write and search it.
int create_directory_copy(const char* path, std::uint32_t source_permissions, bool& created);

// Gives a directory that create_directory_copy made, once filled (or not), the bits it
// was made for, where the file system lets them be set: a refused change leaves the
// owner's bits lent and is no error. A directory no longer there, or a link in its
// place, is.
int finish_directory_copy(const char* path, std::uint32_t source_permissions);

// Whether the existing directory `path` is `directory` itself or lies below it,
// judged by the files themselves, not by their spelling.
int is_within_directory(const char* directory, const char* path, bool& within);

}  // namespace platform
