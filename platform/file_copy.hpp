#pragma once

// The file-copy engine of the storage manager. Each call returns 0 on success and
// otherwise the system's error number.
namespace platform {

// Copies a regular file to a new name, as Windows' copy with fail-if-exists: the source
// is checked before the target is touched, an existing target (a link included) is
// refused, and a copy that fails midway leaves no target behind. Every copy of a file
// shares the source's blocks where the file system can (a reflink) and else writes only
// the data of a sparse source, so its holes stay holes. A copy is the source as it was
// opened, up to its size then: what a writer appends meanwhile stays out, and a source
// cut shorter meanwhile gives a copy as short; a file whose size the system does not know
// (0, as procfs reports it) is read to its end. Every copy takes the source's last-write
// time, as Windows' copy does, where the file system lets it be set, and its permission
// bits under the umask, never a set-ID bit. Only bytes not stored (a write, the close)
// fail a copy: a refused attribute leaves what the file system gives.
int copy_file_no_replace(const char* from, const char* to);

// As copy_file_no_replace for a regular file, but a link as the source's last component
// is not followed: a new link with the same text is made, as cp -r does.
int copy_entry_no_replace(const char* from, const char* to);

// Replaces an existing target (a link itself, never what it names) with a copy of a
// regular file or a link, made as copy_entry_no_replace makes it under a temporary name
// beside the target and renamed over it, so a failed copy keeps the target as it was. A
// read-only target is refused (EACCES).
int replace_entry_with_copy(const char* from, const char* to);

// What a move of a regular file or a link across file systems does, as Windows' move
// does it for files: a copy, then the source goes (any other entry: EXDEV). The copy of a
// regular file is the same file in a new place, as mv makes it: before the source goes,
// what a writer appended meanwhile is copied too, until its size stops growing; it keeps
// the permission bits exactly, both times, and the owner where the file system lets them
// be set. Where the owner cannot be kept, the group alone is tried and the set-user-ID,
// set-group-ID and sticky bits go; any other refusal fails no move. replace lets
// the copy take the place of an existing target. A move that fails leaves the source,
// and an old target, as they were: a new copy goes again, and a replacing move makes its
// copy beside the target and sets the source aside under a free name in its own
// directory before the copy takes the target's place, so a source that cannot be
// removed fails the move first.
int move_file_by_copy(const char* from, const char* to, bool replace);

}  // namespace platform
