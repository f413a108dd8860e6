/*
 * Carries out file operations below one root directory. Each operation on a path first asks
 * usable, then builds the full path with make_path and works inside guarded, so that exceptions
 * from the path, stream and tree code reach the caller as false or null. Initialize must succeed
 * before any path is accepted, and Uninitialize ends that. Searches and streams are handed out as
 * raw pointers that the caller gives back, through FindClose or the stream's Release.
 */
#include "modules/native_storage/src/storage_manager.hpp"

#include <cerrno>
#include <fstream>
#include <memory>

#include "modules/native_storage/src/fill_file_info.hpp"
#include "modules/native_storage/src/path_join.hpp"
#include "modules/native_storage/src/stream/stream_imp.hpp"
#include "modules/native_storage/src/tree_workers.hpp"
#include "platform/file_copy.hpp"
#include "platform/file_ops.hpp"
#include "tool/boost_filesystem_ex/directory_iterator.hpp"

namespace storage {

namespace {

using find_handle = boost::filesystem::basic_directory_iterator_ex;

// Runs an operation's body; every exception becomes the failure result (false or null).
template <class Body>
auto guarded(Body body) noexcept -> decltype(body())
{
    try {
        return body();
    } catch (...) {
        // Value-initialises the body's result type: false for bool, null for a pointer. Bodies
        // that return either nullptr or a typed pointer must therefore spell out their return
        // type.
        return decltype(body())();
    }
}

bool at_end(const find_handle& search)
{
    // A default-constructed iterator is the end position, so one shared instance serves every
    // search.
    static const find_handle end;
    return search == end;
}

// Whether anything is at path: 0, else the error of the status query, which fails the
// operation.
int query_exists(const std::string& path, bool& exists)
{
    platform::file_status status;
    const int error = platform::query_status(path.c_str(), status);
    // Callers test the returned error before they look at exists.
    exists = status.kind != platform::file_kind::not_found;
    return error;
}

// A path that the system refuses for its length may still name an existing file, which
// must never be reported missing.
bool too_long(const std::string& path)
{
    platform::file_status status;
    return platform::query_status(path.c_str(), status) == ENAMETOOLONG;
}

}  // namespace

std::string StorageManager::make_path(const char* argument) const
{
    std::string path = root;
    append_path(path, argument);
    return path;
}

bool StorageManager::usable(const char* path) const
{
    // The null test must come first, since climbs_above_root reads the text. "a/../b" passes,
    // while "a/../../b" is refused: its second ".." has no name left to cancel.
    return path && !climbs_above_root(path) && initialized;
}

template <class Work>
bool StorageManager::on_two_paths(const char* source, const char* target, Work work) const
{
    // Both arguments are judged before any work starts, so a refused target leaves the source
    // untouched.
    if (!usable(source) || !usable(target))
        return false;
    return guarded([&] { return work(make_path(source), make_path(target)); });
}

bool StorageManager::Initialize(const char* root_text)
{
    if (!root_text)
        return false;
    return guarded([&] {
        root = path_from(root_text);
        bool exists = false;
        if (initialized || query_exists(root, exists) != 0 || !exists)
            return false;
        initialized = true;
        return true;
    });
}

bool StorageManager::Uninitialize()
{
    if (!initialized)
        return false;
    root.clear();
    initialized = false;
    return true;
}

bool StorageManager::IsInitialized()
{
    return initialized;
}

std::int32_t StorageManager::Reserved()
{
    return 0;
}

bool StorageManager::GetFileInfo(const char* path, file_info* info)
{
    if (!info || !usable(path))
        return false;
    return guarded([&] {
        const std::string full = make_path(path);
        // Status 0 marks the entry as not read yet, which makes fill_file_info query the path
        // itself.
        boost::filesystem::directory_entry_ex entry(full, 0, boost::filesystem::entry_info());
        file_info record{};
        fill_file_info(entry, record);
        // A path with nothing there still succeeds, with the type missing. Only when its length is
        // the reason does the call fail.
        if (record.type == missing && too_long(full))
            return false;
        // The name points into entry, which dies when this body returns, so the caller gets null
        // instead of a dangling pointer. The local record also leaves *info unchanged on failure.
        record.name = nullptr;
        *info = record;
        return true;
    });
}

void* StorageManager::FindFirst(const char* directory, file_info* info)
{
    if (!info || !usable(directory))
        return nullptr;
    return guarded([&]() -> void* {
        // Owned here until release, so the search is freed when the directory is empty or filling
        // the record raises. An empty directory gives null, just as a failure does.
        std::unique_ptr<find_handle> search(new find_handle(make_path(directory)));
        if (at_end(*search))
            return nullptr;
        // The record's name points into the search's current entry, so a caller that needs it
        // longer must copy it before the search moves on or is closed.
        fill_file_info(**search, *info);
        return search.release();
    });
}

bool StorageManager::FindNext(void* handle, file_info* info)
{
    if (!handle || !info)
        return false;
    return guarded([&] {
        // The cast is unchecked: the handle must come from FindFirst and not have been closed yet.
        find_handle& search = *static_cast<find_handle*>(handle);
        search.increment();
        // Reaching the end does not free the search; the caller still owes a FindClose.
        if (at_end(search))
            return false;
        fill_file_info(*search, *info);
        return true;
    });
}

bool StorageManager::FindClose(void* handle)
{
    if (!handle)
        return false;
    delete static_cast<find_handle*>(handle);
    return true;
}

IBasicStream<char>* StorageManager::OpenStream(const char* path, std::int32_t reserved, eOpenMode mode)
{
    if (reserved != 0 || !usable(path))
        return nullptr;
    return guarded([&]() -> IBasicStream<char>* {
        std::unique_ptr<stream_imp> stream(new stream_imp(make_path(path), mode));
        // A new stream counts 0 references. This one belongs to the caller, whose matching Release
        // brings the count back to 0 and deletes the stream.
        stream->AddRef();
        return stream.release();
    });
}

bool StorageManager::Create(const char* path, std::int32_t type, bool overwrite)
{
    if ((type != directory && type != regular) || !usable(path))
        return false;
    return guarded([&] {
        const std::string full = make_path(path);
        bool exists = false;
        // Without overwrite, anything already there, or a status query that fails, ends the call
        // before the removal below.
        if (!overwrite && (query_exists(full, exists) != 0 || exists))
            return false;
        // Nothing at the path is no error here, so this also runs for a free name. A directory
        // that still has entries is not removed, and Create then fails even with overwrite.
        if (platform::remove_entry(full.c_str()) != 0)
            return false;
        bool created = false;
        // Error 0 alone is not enough: created stays false when a directory has appeared at the
        // path since the removal.
        if (type == directory)
            return platform::create_directory(full.c_str(), created) == 0 && created;
        // Opening for output creates the file empty, and the destructor closes it on return.
        std::ofstream file(full);
        return !file.fail();
    });
}

bool StorageManager::CopyFile(const char* source, const char* target)
{
    return on_two_paths(source, target, [](const std::string& from, const std::string& to) {
        return platform::copy_file_no_replace(from.c_str(), to.c_str()) == 0;
    });
}

bool StorageManager::Rename(const char* source, const char* target)
{
    return on_two_paths(source, target, [](const std::string& from, const std::string& to) {
        return platform::rename_no_replace(from.c_str(), to.c_str()) == 0;
    });
}

bool StorageManager::Remove(const char* path)
{
    if (!usable(path))
        return false;
    return guarded([&] { return platform::remove_entry(make_path(path).c_str()) == 0; });
}

bool StorageManager::Move(const char* source, const char* target, bool overwrite)
{
    // The lambda has no failure result of its own: false comes only from a refused path or from an
    // exception that guarded catches. Copy works the same way.
    return on_two_paths(source, target, [overwrite](const std::string& from, const std::string& to) {
        move_tree(from, to, overwrite);
        return true;
    });
}

bool StorageManager::Copy(const char* source, const char* target, bool overwrite)
{
    return on_two_paths(source, target, [overwrite](const std::string& from, const std::string& to) {
        copy_tree(from, to, overwrite);
        return true;
    });
}

}  // namespace storage
