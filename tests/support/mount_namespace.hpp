#pragma once

#include <system_error>

// Aids for a test that needs a mount table of its own, to show a library what it would
// find at a fixed system path, such as /bin/qel-core, or to lay out file systems of its
// own, without touching the machine.
namespace test_support {

// Gives the calling process a mount table of its own, detached from every other
// process's (a private mount namespace; a user namespace too where the caller lacks the
// right). Must be called while the process has one thread. Empty on success.
std::error_code enter_private_mount_namespace();

// Shows the directory `source` at `target` in this process's mount table. Empty on success.
std::error_code bind_directory(const char* source, const char* target);

// Mounts the file `path` on itself, which makes it a mount point: nothing can then be
// renamed over it, by root neither (EBUSY), while it reads as before. Empty on success.
std::error_code pin_file(const char* path);

// Mounts an empty file system in memory (tmpfs) on the directory `target`. Empty on success.
std::error_code mount_memory_file_system(const char* target);

// Makes the file system mounted on `target` read-only: nothing there can be created,
// changed or removed, by root neither. Empty on success.
std::error_code remount_read_only(const char* target);

}  // namespace test_support
