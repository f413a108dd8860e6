#pragma once

#include <cstdint>

#include "core/interface.hpp"
#include "storage/stream.hpp"

namespace storage {

// What an entry is; Create takes directory and regular with the same meaning.
enum eFileType : std::int32_t {
    other = 0,      // exists, but is neither a directory nor a regular file
    directory = 1,
    regular = 2,
    missing = 3     // not found, or nothing could be learned about it
};

// A 64-bit count of 100-nanosecond units since 1601-01-01 00:00:00 UTC, low word first.
struct file_time {
    std::uint32_t low;
    std::uint32_t high;
};

// One entry's information, written into caller memory by GetFileInfo, FindFirst and
// FindNext. The times are whole seconds.
struct file_info {
    std::int32_t type;  // eFileType
    std::uint32_t size_low;
    std::uint32_t size_high;
    file_time creation_time;
    file_time last_access_time;
    file_time last_write_time;
    // The bare entry name, owned by the find handle until its next FindNext or its
    // FindClose; null from GetFileInfo.
    const char* name;
};

// Files and directories below one root. Every path argument is relative to the root and
// joined to it with "/", each backslash read as a slash. A path whose ".." components
// climb above the root is refused with the operation's failure result.
// Slots 5 to 19 follow the five of core::IInterface; their order is binding.
class IManager : public core::IInterface {
public:
    // Takes the root; true when the manager became initialised (the root must exist).
    virtual bool Initialize(const char* root) = 0;
    // False when not initialised.
    virtual bool Uninitialize() = 0;
    virtual bool IsInitialized() = 0;
    // True also for a missing path, whose type is then missing.
    virtual bool GetFileInfo(const char* path, file_info* info) = 0;
    // Always 0.
    virtual std::int32_t Reserved() = 0;
    // A find handle on the directory's first entry, or null when it lists nothing
    // ("." and ".." are never listed). The caller ends a handle with FindClose.
    virtual void* FindFirst(const char* directory, file_info* info) = 0;
    // False at the end, without writing the record.
    virtual bool FindNext(void* handle, file_info* info) = 0;
    virtual bool FindClose(void* handle) = 0;
    // A stream holding one reference, or null; `reserved` must be 0.
    virtual IBasicStream<char>* OpenStream(const char* path, std::int32_t reserved, eOpenMode mode) = 0;
    // An empty file (regular) or directory (directory); overwrite lets an existing file
    // or empty directory give way.
    virtual bool Create(const char* path, std::int32_t type, bool overwrite) = 0;
    // Fails when the target exists.
    virtual bool CopyFile(const char* source, const char* target) = 0;
    // Fails when the target exists.
    virtual bool Rename(const char* source, const char* target) = 0;
    // A file or an empty directory; true also when nothing is there.
    virtual bool Remove(const char* path) = 0;
    // A file or a whole tree; directories that exist at the target are merged, and
    // overwrite lets a source file replace a target file.
    virtual bool Move(const char* source, const char* target, bool overwrite) = 0;
    virtual bool Copy(const char* source, const char* target, bool overwrite) = 0;
};

}  // namespace storage
