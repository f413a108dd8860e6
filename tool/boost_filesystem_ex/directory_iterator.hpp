#pragma once

#include <cstdint>
#include <string>

#include <boost/filesystem/path.hpp>

#include "platform/directory_search.hpp"

namespace boost {
namespace filesystem {

// One entry's information. Type in the file-system library's numbering: 0 not read
// yet, 2 regular file, 3 directory. Times in seconds since 1970 (UTC).
struct entry_info {
    std::string name;
    std::int32_t type = 0;
    std::uint32_t size_low = 0;
    std::uint32_t size_high = 0;
    std::int64_t creation_time = 0;
    std::int64_t last_access_time = 0;
    std::int64_t last_write_time = 0;
};

// An iterator's current entry, or one built for a single path (status 0 until refreshed).
class directory_entry_ex {
public:
    directory_entry_ex() = default;
    directory_entry_ex(const boost::filesystem::path& path, std::int32_t status, const entry_info& info)
        : m_path(path), m_status(status), m_info(info)
    {
    }
    directory_entry_ex(const directory_entry_ex& other)
        : m_path(other.path()), m_status(other.m_status), m_info(other.m_info)
    {
    }
    directory_entry_ex& operator=(const directory_entry_ex& other);

    const boost::filesystem::path& path() const
    {
        if (m_directory)
            join_path();
        return m_path;
    }
    std::int32_t status() const { return m_status; }
    const entry_info& info() const { return m_info; }

    void replace_info(std::int32_t status, entry_info info);

private:
    friend class basic_directory_iterator_ex;  // fills its entry in place, reusing buffers

    // An iterator's entry is joined from the directory and the name only when its path
    // is read: a listing reads names and information, not paths.
    void join_path() const;

    mutable boost::filesystem::path m_path;
    // Set while m_path is still to be joined: the directory of the iterator that holds
    // this entry, and so outlives it.
    mutable const boost::filesystem::path* m_directory = nullptr;
    std::int32_t m_status = 0;
    entry_info m_info;
};

// One platform directory search. Its first entry is read when it opens, to know that the
// directory lists anything; every later one is read straight into the caller's record
// when it is asked for, so a name is copied once.
struct find_block {
    find_block() = default;
    find_block(const find_block&) = delete;
    find_block& operator=(const find_block&) = delete;
    ~find_block() { platform::close_directory(handle); }

    platform::directory_handle handle = nullptr;
    platform::directory_entry record;  // the first entry, until it is handed out
    bool record_pending = false;
    bool exhausted = false;
};

// A search of the directory, or null when it cannot be listed or holds nothing besides
// "." and "..". Never raises.
find_block* open_find(const std::string& directory);
// -1 no search; 1 exhausted (out untouched); 0 out filled and the search moved on.
std::int32_t next_find_entry(find_block* search, entry_info& out);
// Ends the search and frees the block; null does nothing.
void close_find(find_block* search);
// 0 and out filled (all but the name); -1 and out untouched when the path cannot be read.
std::int32_t read_file_info(const boost::filesystem::path& path, entry_info& out);
// Status and info of the entry from read_file_info of its path; status 0 when that fails.
void refresh_entry_info(directory_entry_ex& entry);

// Lists a directory taking each entry's name, type, size and times from the search
// itself, without a query per entry. Unsorted; "." and ".." never appear. Takes no lock.
class basic_directory_iterator_ex {
public:
    // The end iterator.
    basic_directory_iterator_ex() = default;
    // On the first entry, or equal to the end when the directory cannot be listed or is empty.
    explicit basic_directory_iterator_ex(const boost::filesystem::path& directory);
    basic_directory_iterator_ex(const basic_directory_iterator_ex&) = delete;
    basic_directory_iterator_ex& operator=(const basic_directory_iterator_ex&) = delete;
    ~basic_directory_iterator_ex();

    // Moves to the next entry, or to the end; raises "Failed on increment" at the end.
    void increment();

    const directory_entry_ex& operator*() const { return m_entry; }
    directory_entry_ex& operator*() { return m_entry; }
    const directory_entry_ex* operator->() const { return &m_entry; }
    directory_entry_ex* operator->() { return &m_entry; }

    // Iterators are equal when they share their search; all ends are equal.
    bool operator==(const basic_directory_iterator_ex& other) const { return m_search == other.m_search; }
    bool operator!=(const basic_directory_iterator_ex& other) const { return m_search != other.m_search; }

private:
    boost::filesystem::path m_directory;
    directory_entry_ex m_entry;
    find_block* m_search = nullptr;
};

}  // namespace filesystem
}  // namespace boost
