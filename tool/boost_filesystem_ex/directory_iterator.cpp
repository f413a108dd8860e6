/*
 * Turns a platform directory search into the entries of an iterator. Opening a search reads its
 * first record, which the iterator's constructor takes through increment; later records are read
 * on demand into the iterator's single entry. The code returned by next_find_entry decides between
 * a new entry, the end and an exception. An entry points to its iterator's directory until its
 * path is asked for, so copying or refreshing it joins the path first.
 */
#include "tool/boost_filesystem_ex/directory_iterator.hpp"

#include <memory>
#include <stdexcept>
#include <utility>

#include <boost/throw_exception.hpp>

#include "platform/file_info.hpp"

namespace boost {
namespace filesystem {

namespace {

constexpr std::int32_t regular_type = 2;
constexpr std::int32_t directory_type = 3;

// The numbers of an entry; the search and the single-path read share them.
void assign_numbers(const platform::file_info& from, entry_info& out)
{
    out.type = from.is_directory ? directory_type : regular_type;
    // 4294967301 bytes become low 5 and high 1; the unsigned cast makes the shift bring in zeros.
    out.size_low = static_cast<std::uint32_t>(static_cast<std::uint64_t>(from.size));
    out.size_high = static_cast<std::uint32_t>(static_cast<std::uint64_t>(from.size) >> 32);
    out.creation_time = from.creation_time;
    out.last_access_time = from.last_access_time;
    out.last_write_time = from.last_write_time;
}

}  // namespace

directory_entry_ex& directory_entry_ex::operator=(const directory_entry_ex& other)
{
    // other.path() joins a pending path first, so the copy owns its path and needs no iterator.
    m_path = other.path();
    m_directory = nullptr;
    m_status = other.m_status;
    m_info = other.m_info;
    return *this;
}

void directory_entry_ex::join_path() const
{
    m_path = *m_directory;
    m_path /= m_info.name.c_str();
    // Cleared last: if joining throws, the next call starts again from the directory.
    m_directory = nullptr;
}

void directory_entry_ex::replace_info(std::int32_t status, entry_info info)
{
    path();  // the path keeps the name it was listed with
    m_status = status;
    m_info = std::move(info);
}

find_block* open_find(const std::string& directory)
{
    try {
        // The block's destructor closes the handle on an early return or a throw.
        std::unique_ptr<find_block> search(new find_block);
        search->handle = platform::open_directory(directory.c_str());
        if (!search->handle || !platform::read_directory_entry(search->handle, search->record))
            return nullptr;
        search->record_pending = true;
        return search.release();
    } catch (...) {
        return nullptr;
    }
}

std::int32_t next_find_entry(find_block* search, entry_info& out)
{
    if (!search)
        return -1;
    if (search->exhausted)
        return 1;
    if (search->record_pending) {
        search->record_pending = false;
        assign_numbers(search->record.info, out);
        // Takes the name without copying it; the record is not read again.
        out.name.swap(search->record.name);
        return 0;
    }
    platform::file_info info;
    try {
        // The numbers go to a local first, so reaching the end leaves those in out as they were.
        search->exhausted = !platform::read_directory_entry(search->handle, out.name, info);
    } catch (...) {
        search->exhausted = true;  // any failure to move on ends the listing; out is untouched
    }
    if (search->exhausted)
        return 1;
    assign_numbers(info, out);
    return 0;
}

void close_find(find_block* search)
{
    delete search;
}

std::int32_t read_file_info(const boost::filesystem::path& path, entry_info& out)
{
    platform::file_info info;
    if (!platform::read_file_info(path.c_str(), info))
        return -1;
    assign_numbers(info, out);
    return 0;
}

void refresh_entry_info(directory_entry_ex& entry)
{
    // Keeps type 0 when the read fails, which then becomes the entry's status.
    entry_info info;
    read_file_info(entry.path(), info);
    const std::int32_t type = info.type;
    entry.replace_info(type, std::move(info));
}

basic_directory_iterator_ex::basic_directory_iterator_ex(const boost::filesystem::path& directory)
    : m_directory(directory), m_search(open_find(directory.string()))
{
    if (!m_search)
        return;
    // A constructor that throws gets no destructor call, so the search must be closed here.
    try {
        increment();
    } catch (...) {
        close_find(m_search);
        throw;
    }
}

basic_directory_iterator_ex::~basic_directory_iterator_ex()
{
    close_find(m_search);
}

void basic_directory_iterator_ex::increment()
{
    // Filled in place: only a handed-out entry changes it, and the buffers of the previous
    // entry are reused, which keeps a listing free of allocations per entry.
    entry_info& info = m_entry.m_info;
    const std::int32_t result = next_find_entry(m_search, info);
    if (result == -1)
        BOOST_THROW_EXCEPTION(std::runtime_error("Failed on increment"));
    if (result == 1) {
        close_find(m_search);
        // Makes this equal to the end iterator and the next increment throw.
        m_search = nullptr;
        return;
    }
    m_entry.m_status = info.type;
    // Set again for each entry, since reading a path clears it.
    m_entry.m_directory = &m_directory;
}

}  // namespace filesystem
}  // namespace boost
