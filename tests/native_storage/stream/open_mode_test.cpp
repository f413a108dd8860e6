/*
 * Checks what each set of open-mode flags does to a file on disk, by opening real files in a
 * temporary directory and comparing their bytes afterwards. A table drives the first test: a row
 * gives the flags, whether the file exists, the position right after the open and the contents
 * left by a two-byte write at offset 0. The other tests cover reading, appending, the data
 * attached to the open exception and paths that cannot be opened. Opens that should succeed go
 * through held_stream, while those that should fail construct storage::stream_imp directly.
 */
#include <cstring>
#include <stdexcept>
#include <string>

#include <boost/exception/get_error_info.hpp>
#include <boost/throw_exception.hpp>
#include <gtest/gtest.h>

#include "modules/native_storage/src/stream/error_info.hpp"
#include "tests/native_storage/stream/stream_support.hpp"
#include "tests/support/temp_dir.hpp"

using namespace stream_support;
using storage::eOpenMode;

namespace {

// Six bytes, so that an open at the end shows as position 6 and a two-byte overwrite at the start
// still shows "cdef" behind it.
const std::string original = "abcdef";
constexpr const char* none = nullptr;  // the open fails and the file stays as it was

// Lets a row hold sets that have no named flag, such as 0 or bits from 64 up. The rows written as
// numbers take in as 8, out as 16, trunc as 32 and app as 1.
constexpr eOpenMode mode(int bits)
{
    return static_cast<eOpenMode>(bits);
}

// The expected contents also decide how the row is run: null means the constructor must throw, and
// contents equal to "abcdef" mean Write must be refused. A row that can write must therefore end
// with other contents.
struct case_ {
    const char* name;
    eOpenMode mode;
    bool existing;            // the file holds "abcdef" before the open
    const char* after_write;  // contents after Seek(0, beg, put) and Write("XY"); none: open fails
    // Compared only when the open succeeds, so the 0 in rows with none is a filler.
    std::int64_t start;       // position right after the open
};

// Every row of the open-mode table, with and without an existing file, plus refused sets.
const case_ cases[] = {
    {"in, existing", storage::in, true, "abcdef", 0},
    {"in, missing", storage::in, false, none, 0},
    {"out, existing", storage::out, true, "XY", 0},
    {"out, missing", storage::out, false, "XY", 0},
    {"out trunc, existing", storage::out | storage::trunc, true, "XY", 0},
    {"out trunc, missing", storage::out | storage::trunc, false, "XY", 0},
    // Write-only append opens at the end (the C library's "a"); reading append at the start.
    {"app, existing", storage::app, true, "abcdefXY", 6},
    {"app, missing", storage::app, false, "XY", 0},
    {"out app, existing", storage::out | storage::app, true, "abcdefXY", 6},
    {"out app, missing", storage::out | storage::app, false, "XY", 0},
    {"in out, existing", storage::in | storage::out, true, "XYcdef", 0},
    {"in out, missing", storage::in | storage::out, false, none, 0},
    {"in out trunc, existing", storage::in | storage::out | storage::trunc, true, "XY", 0},
    {"in out trunc, missing", storage::in | storage::out | storage::trunc, false, "XY", 0},
    {"in app, existing", storage::in | storage::app, true, "abcdefXY", 0},
    {"in app, missing", storage::in | storage::app, false, "XY", 0},
    {"in out app, existing", storage::in | storage::out | storage::app, true, "abcdefXY", 0},
    {"in out app, missing", storage::in | storage::out | storage::app, false, "XY", 0},
    // ate puts the position at the end; binary changes nothing here.
    {"in ate, existing", storage::in | storage::ate, true, "abcdef", 6},
    {"in out ate, existing", storage::in | storage::out | storage::ate, true, "XYcdef", 6},
    {"out ate, existing", storage::out | storage::ate, true, "XY", 0},
    {"app ate, existing", storage::app | storage::ate, true, "abcdefXY", 6},
    {"in out ate, missing", storage::in | storage::out | storage::ate, false, none, 0},
    {"in binary, existing", storage::in | storage::binary, true, "abcdef", 0},
    {"out binary, existing", storage::out | storage::binary, true, "XY", 0},
    {"in out binary, existing", storage::in | storage::out | storage::binary, true, "XYcdef", 0},
    {"in out trunc binary ate, missing", mode(8 | 16 | 32 | 4 | 2), false, "XY", 0},
    // Bits from 64 up are ignored.
    {"out and high bits, existing", mode(16 | 64 | 128 | (1 << 30)), true, "XY", 0},
    {"in and the sign bit, existing", mode(8 | static_cast<int>(0x80000000u)), true, "abcdef", 0},
    // Refused combinations fail without touching the file.
    {"no flag, existing", mode(0), true, none, 0},
    {"no flag, missing", mode(0), false, none, 0},
    {"only high bits, missing", mode(64 | 256), false, none, 0},
    {"trunc, existing", storage::trunc, true, none, 0},
    {"trunc, missing", storage::trunc, false, none, 0},
    {"in trunc, existing", storage::in | storage::trunc, true, none, 0},
    {"trunc app, existing", storage::trunc | storage::app, true, none, 0},
    {"out trunc app, existing", storage::out | storage::trunc | storage::app, true, none, 0},
    {"in out trunc app, missing", mode(8 | 16 | 32 | 1), false, none, 0},
    {"ate, existing", storage::ate, true, none, 0},
    {"binary, missing", storage::binary, false, none, 0},
    {"ate binary, existing", storage::ate | storage::binary, true, none, 0},
};

}  // namespace

// Each row gets its own directory, so no file made or changed by one row is seen by the next.
TEST(OpenMode, EveryRowAndRefusedCombination)
{
    for (const case_& c : cases) {
        SCOPED_TRACE(c.name);
        test_support::temp_dir dir;
        const std::string path = dir / "file";
        if (c.existing)
            write_file(path, original);
        if (!c.after_write) {
            EXPECT_THROW(storage::stream_imp(path, c.mode), std::runtime_error);
            // A refused open may neither create a missing file nor remove an existing one; the
            // next check adds that it may not truncate it either.
            EXPECT_EQ(c.existing, std::filesystem::exists(path));
            if (c.existing) {
                EXPECT_EQ(original, read_file(path));
            }
            continue;
        }
        {
            // The inner scope releases the stream before the contents are compared, so the
            // comparison also covers what closing does to the file.
            held_stream stream(path, c.mode);
            // Has to come before the Seek, which would hide where the open left the position. For
            // "in out ate, existing" this is 6, yet the later write gives "XYcdef" because the
            // Seek goes back to 0.
            EXPECT_EQ(c.start, stream->Tell(storage::put));
            EXPECT_EQ(0, stream->Seek(0, storage::beg, storage::get | storage::put));
            // Derived from the expected contents: "in, existing" expects "abcdef" again, so Write
            // must return 0, while "in out, existing" expects "XYcdef", so it must return 2.
            const bool writable = std::string(c.after_write) != original;
            EXPECT_EQ(writable ? 2 : 0, stream.write("XY"));
        }
        EXPECT_EQ(c.after_write, read_file(path));
    }
}

TEST(OpenMode, ReadableRowsReadTheFile)
{
    // These modes leave out trunc, which would empty the file they share, and ate, which would
    // start the read at its end.
    const eOpenMode readable[] = {storage::in, storage::in | storage::out, storage::in | storage::app,
                                  storage::in | storage::binary};
    test_support::temp_dir dir;
    write_file(dir / "file", original);
    for (eOpenMode m : readable) {
        SCOPED_TRACE(m);
        held_stream stream(dir / "file", m);
        // Asks for more than the six bytes there are; the helper cuts the result down to what was
        // read.
        EXPECT_EQ(original, stream.read(100));
    }
}

TEST(OpenMode, AppendWritesGoToTheEndWhereverThePosition)
{
    test_support::temp_dir dir;
    write_file(dir / "file", original);
    held_stream stream(dir / "file", storage::in | storage::app);
    EXPECT_EQ("ab", stream.read(2));
    // Moves the position to 1, where a plain in and out stream would go on to write "aXYdef". In
    // append mode XY lands at offset 6 and ZW at 8 instead.
    EXPECT_EQ(1, stream->Seek(1, storage::beg, storage::put));
    EXPECT_EQ(2, stream.write("XY"));
    EXPECT_EQ(2, stream.write("ZW"));
    EXPECT_EQ("abcdefXYZW", read_file(dir / "file"));
}

TEST(OpenMode, CantOpenFileCarriesPathModeAndLocation)
{
    test_support::temp_dir dir;
    const std::string path = dir / "missing";
    // Bit 64 has no effect on the open, but the exception must report the mode as it was given,
    // extra bit included.
    const eOpenMode given = mode(storage::in | 64);
    try {
        storage::stream_imp stream(path, given);
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ("Can't open file", error.what());
        const std::string* name = boost::get_error_info<storage::file_name_info_tag>(error);
        ASSERT_NE(nullptr, name);
        EXPECT_EQ(path, *name);
        const eOpenMode* recorded = boost::get_error_info<storage::openmode_info_tag>(error);
        ASSERT_NE(nullptr, recorded);
        EXPECT_EQ(given, *recorded);
        // The stored value is itself a C string, so the lookup yields a pointer to a pointer, null
        // when the exception carries no such item.
        const char* const* file = boost::get_error_info<boost::throw_file>(error);
        ASSERT_NE(nullptr, file);
        // Compared in full, so moving or renaming that source file means changing this text too.
        EXPECT_EQ("modules/native_storage/src/stream/stream_imp.cpp", std::string(*file));
        const char* const* function = boost::get_error_info<boost::throw_function>(error);
        ASSERT_NE(nullptr, function);
        // Only a part is matched, since the recorded function text may also hold a return type and
        // parameters.
        EXPECT_NE(nullptr, std::strstr(*function, "storage::stream_imp::open_file"));
    }
}

TEST(OpenMode, UnopenablePathsFail)
{
    test_support::temp_dir dir;
    std::filesystem::create_directory(dir / "sub");
    write_file(dir / "file", original);
    // Mode out creates a missing file, so the rows that use it fail because of their path and not
    // because of the flags.
    struct path_case {
        const char* name;
        std::string path;
        eOpenMode mode;
    } paths[] = {
        {"directory for reading", dir / "sub", storage::in},
        {"directory for writing", dir / "sub", storage::out},
        {"directory for appending", dir / "sub", storage::in | storage::app},
        {"missing parent", dir / "nowhere/file", storage::out},
        {"below a file", dir / "file/below", storage::out},
        {"empty path", "", storage::out},
    };
    for (const path_case& c : paths) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(storage::stream_imp(c.path, c.mode), std::runtime_error);
    }
    // One row names a path below this file with out, a truncating mode; the file itself must not
    // be emptied by it.
    EXPECT_EQ(original, read_file(dir / "file"));
}
