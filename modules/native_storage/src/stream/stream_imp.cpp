#include "modules/native_storage/src/stream/stream_imp.hpp"

#include <stdexcept>

#include <boost/exception/enable_error_info.hpp>
#include <boost/exception/info.hpp>
#include <boost/throw_exception.hpp>

#include "modules/native_storage/src/stream/error_info.hpp"
#include "platform/file_ops.hpp"
#include "platform/stream_file.hpp"

namespace storage {

namespace {

struct bit_entry {
    std::uint32_t bit;
    int standard;
};

const bit_entry open_mode_map[] = {
    {app, std::ios_base::app},  {ate, std::ios_base::ate}, {binary, std::ios_base::binary},
    {in, std::ios_base::in},    {out, std::ios_base::out}, {trunc, std::ios_base::trunc},
};

const bit_entry seek_origin_map[] = {
    {beg, std::ios_base::beg},
    {cur, std::ios_base::cur},
    {end, std::ios_base::end},
};

// ORs the standard value of every known set bit; unknown bits add nothing.
template <std::size_t N>
int map_bits(std::int32_t value, const bit_entry (&table)[N], int empty)
{
    int result = empty;
    for (const bit_entry& entry : table)
        if (static_cast<std::uint32_t>(value) & entry.bit)
            result |= entry.standard;
    return result;
}

// How the standard file stream opens a file for each combination of flags it accepts
// (ate and binary aside); it refuses every other.
struct access_entry {
    int flags;
    platform::stream_access access;
};

const access_entry access_map[] = {
    {std::ios_base::in, platform::stream_access::read},
    {std::ios_base::out, platform::stream_access::write},
    {std::ios_base::out | std::ios_base::trunc, platform::stream_access::write},
    {std::ios_base::app, platform::stream_access::append},
    {std::ios_base::out | std::ios_base::app, platform::stream_access::append},
    {std::ios_base::in | std::ios_base::out, platform::stream_access::update},
    {std::ios_base::in | std::ios_base::out | std::ios_base::trunc, platform::stream_access::update_emptied},
    {std::ios_base::in | std::ios_base::app, platform::stream_access::read_and_append},
    {std::ios_base::in | std::ios_base::out | std::ios_base::app, platform::stream_access::read_and_append},
};

bool access_of(int flags, platform::stream_access& access)
{
    flags &= std::ios_base::in | std::ios_base::out | std::ios_base::trunc | std::ios_base::app;
    for (const access_entry& entry : access_map)
        if (entry.flags == flags) {
            access = entry.access;
            return true;
        }
    return false;
}

// Combined origins (current with end) name no direction; a move with them fails.
bool is_direction(int direction)
{
    return direction == std::ios_base::beg || direction == std::ios_base::cur || direction == std::ios_base::end;
}

}  // namespace

stream_imp::stream_imp(const std::string& path, eOpenMode mode) : references(0), file(nullptr)
{
    open_file(path, mode);
}

stream_imp::~stream_imp() = default;

void stream_imp::open_file(const std::string& path, eOpenMode mode)
{
    // Only regular files and free names reach the file stream: a directory never opens as
    // a Windows file stream, a FIFO would keep the open waiting for its other end, and a
    // dangling link would create what it names. Windows opens no read-only file for
    // writing (root could here).
    const auto flags = static_cast<std::ios_base::openmode>(map_bits(mode, open_mode_map, 0));
    platform::stream_access access = platform::stream_access::read;
    platform::file_status status;
    const bool openable = access_of(flags, access) && platform::query_status(path.c_str(), status) == 0
        && (status.kind == platform::file_kind::regular || status.kind == platform::file_kind::not_found)
        && !(status.read_only && access != platform::stream_access::read);
    if (openable) {
        std::unique_ptr<std::streambuf> opened = platform::open_stream_buffer(path.c_str(), access, flags);
        if (opened
            && (!(flags & std::ios_base::ate)
                || opened->pubseekoff(0, std::ios_base::end, flags) != std::streampos(std::streamoff(-1)))) {
            file_buffer = std::move(opened);
            file.rdbuf(file_buffer.get());
        }
    }
    if (!file_buffer)
        BOOST_THROW_EXCEPTION(boost::enable_error_info(std::runtime_error("Can't open file"))
                              << file_name_info_tag(path) << openmode_info_tag(mode));
}

std::int32_t stream_imp::AddRef()
{
    return ++references;
}

std::int32_t stream_imp::Release()
{
    if (--references != 0)
        return references;
    delete this;
    return 0;
}

std::int32_t stream_imp::Read(char* buffer, std::int32_t count)
{
    if (file.eof())
        return -1;
    if (count < 0 || (!buffer && count > 0))
        return 0;
    file.read(buffer, count);
    return static_cast<std::int32_t>(file.gcount());
}

std::int32_t stream_imp::Write(const char* buffer, std::int32_t count)
{
    if (file.rdstate() != std::ios_base::goodbit || count < 0 || (!buffer && count > 0)) {
        file.setstate(std::ios_base::badbit);
        return 0;
    }
    file.write(buffer, count);
    file.flush();
    if (file.rdstate() == std::ios_base::goodbit)
        return count;
    platform::discard_unwritten(*file_buffer);
    return 0;
}

std::int64_t stream_imp::Seek(std::int64_t offset, std::int32_t origin, std::int32_t which)
{
    file.clear();
    const int direction = map_bits(origin, seek_origin_map, std::ios_base::beg);
    std::int64_t result = 0;
    bool moved = false;
    if (which & get) {
        move(offset, direction, get);
        moved = true;
        result = failed() ? -1 : position(get);
    }
    if (which & put) {
        // Both positions are the file's one position: a combined move is made once.
        if (!failed() && !moved)
            move(offset, direction, put);
        result = failed() ? -1 : position(put);
    }
    return result;
}

std::int64_t stream_imp::Tell(std::int32_t which)
{
    if ((which != get && which != put) || failed())
        return -1;
    return position(static_cast<ePosition>(which));
}

bool stream_imp::failed() const
{
    return file.fail();  // failure or bad
}

void stream_imp::move(std::int64_t offset, int direction, ePosition which)
{
    if (!is_direction(direction)) {
        file.setstate(std::ios_base::failbit);
        return;
    }
    const auto way = static_cast<std::ios_base::seekdir>(direction);
    if (which == get)
        file.seekg(offset, way);
    else
        file.seekp(offset, way);
}

// Queried on the buffer, as a move by 0 from the current position: the stream's own
// tellg would set the failure flag on a stream at its end.
std::int64_t stream_imp::position(ePosition which)
{
    const std::ios_base::openmode side = which == get ? std::ios_base::in : std::ios_base::out;
    return static_cast<std::int64_t>(file.rdbuf()->pubseekoff(0, std::ios_base::cur, side));
}

}  // namespace storage
