#pragma once

// The rename of one entry within one file system. Returns 0 on success and otherwise
// the system's error number.
namespace platform {

// Gives a file, link or directory a new name and never replaces an existing target
// (EEXIST, both entries as they were), as Windows' move does; a link is renamed itself,
// never followed. Where the file system takes no rename flags (NFS, sshfs and other
// FUSE file systems, 9p), a file or link is linked to the new name and unlinked from the
// old one, and a directory, or a file where hard links are refused (FAT, exFAT), is
// renamed plainly once nothing stands at the target: a file made there in between would
// be replaced. Across file systems: EXDEV, so that the caller can copy.
int rename_to_free_name(const char* from, const char* to);

}  // namespace platform
