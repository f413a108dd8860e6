#pragma once

#include <string>

#include "storage/manager.hpp"

namespace storage {

// Files and directories below one root. Takes no lock: everything but Initialize and
// Uninitialize only reads the two fields and may run on several threads at once.
class StorageManager : public IManager {
public:
    bool Initialize(const char* root) override;
    bool Uninitialize() override;
    bool IsInitialized() override;
    bool GetFileInfo(const char* path, file_info* info) override;
    std::int32_t Reserved() override;
    void* FindFirst(const char* directory, file_info* info) override;
    bool FindNext(void* handle, file_info* info) override;
    bool FindClose(void* handle) override;
    IBasicStream<char>* OpenStream(const char* path, std::int32_t reserved, eOpenMode mode) override;
    bool Create(const char* path, std::int32_t type, bool overwrite) override;
    bool CopyFile(const char* source, const char* target) override;
    bool Rename(const char* source, const char* target) override;
    bool Remove(const char* path) override;
    bool Move(const char* source, const char* target, bool overwrite) override;
    bool Copy(const char* source, const char* target, bool overwrite) override;

    // The root joined with a caller's path.
    std::string make_path(const char* argument) const;

private:
    // A path argument the manager may act on now: given, below the root, and a root set.
    bool usable(const char* path) const;
    // The frame of the slots on a source and a target: work answers false or raises on
    // failure.
    template <class Work>
    bool on_two_paths(const char* source, const char* target, Work work) const;

    std::string root;
    bool initialized = false;
};

}  // namespace storage
