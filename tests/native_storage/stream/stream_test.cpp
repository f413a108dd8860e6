/*
 * Pins down how a stream reads, writes, seeks, reports its position and counts references, using
 * real files. Most tests start from a file of ten digits written afresh by the fixture, so a
 * position equals the digit found there. Many of them follow the failure state: a read past the
 * end, a refused write or an impossible move makes Tell answer -1 until a Seek clears it. The last
 * test uses a sparse file to reach offsets that 32 bits cannot hold.
 */
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "tests/native_storage/stream/stream_support.hpp"
#include "tests/support/temp_dir.hpp"

using namespace stream_support;

namespace {

const std::string digits = "0123456789";
// Made 64 bits wide so that products such as 5 * gib, which is 5368709120, are computed without
// overflow.
constexpr std::int64_t gib = std::int64_t(1) << 30;

// A stream opened for reading and writing on a file of ten digits.
class Stream : public ::testing::Test {
protected:
    Stream() { write_file(path, digits); }

    // Must stay declared before path, whose initializer uses it.
    test_support::temp_dir dir;
    const std::string path = dir / "digits";
};

// Observes the stream's deletion through its virtual destructor.
class probe_stream : public storage::stream_imp {
public:
    probe_stream(const std::string& path, bool& deleted) : stream_imp(path, storage::in), deleted(deleted) {}
    ~probe_stream() override { deleted = true; }

private:
    // Refers to a variable of the test, which has to outlive the stream because the destructor
    // writes to it.
    bool& deleted;
};

}  // namespace

TEST_F(Stream, LastReleaseDeletesTheStream)
{
    bool deleted = false;
    // Held by a bare pointer, since the test drives the count by hand. A new stream starts at
    // zero: the first AddRef answers 1.
    storage::stream_imp* stream = new probe_stream(path, deleted);
    EXPECT_EQ(1, stream->AddRef());
    EXPECT_EQ(2, stream->AddRef());
    EXPECT_EQ(1, stream->Release());
    EXPECT_FALSE(deleted);
    EXPECT_EQ(0, stream->Release());
    EXPECT_TRUE(deleted);
}

TEST_F(Stream, DefaultSlotsOfTheInterface)
{
    held_stream stream(path, storage::in);
    EXPECT_STREQ("IInterface", stream->GetDynamicClassName());
    EXPECT_EQ(0, stream->Query(1, 2));
}

TEST_F(Stream, ReadingToTheEnd)
{
    held_stream stream(path, storage::in);
    EXPECT_EQ("", stream.read(0));
    EXPECT_EQ(0, stream->Tell(storage::get)) << "a read of 0 sets no flag";
    EXPECT_EQ("0123", stream.read(4));
    EXPECT_EQ("4567", stream.read(4));
    char buffer[4];
    // Eight digits are gone, so only two of the four bytes asked for arrive. This short read is
    // what marks the end.
    EXPECT_EQ(2, stream->Read(buffer, 4));
    EXPECT_EQ(-1, stream->Read(buffer, 4));
    // Once the end is marked even a read of 0 bytes answers -1, though the same request at the
    // start set no flag.
    EXPECT_EQ(-1, stream->Read(buffer, 0));
    EXPECT_EQ(0, stream->Seek(0, storage::beg, storage::get));
    EXPECT_EQ("01", stream.read(2));
}

TEST_F(Stream, AReadThatEndsExactlyAtTheEndOfFile)
{
    held_stream stream(path, storage::in);
    char buffer[10];
    EXPECT_EQ(10, stream->Read(buffer, 10));
    EXPECT_EQ(10, stream->Tell(storage::get));
    // The first read got all it asked for, so the end was not yet noticed and Tell still gave 10.
    // This read finds no bytes and answers 0, and just the one after it answers -1.
    EXPECT_EQ(0, stream->Read(buffer, 10));
    EXPECT_EQ(-1, stream->Read(buffer, 10));
}

TEST_F(Stream, AfterTheEndOnlySeekHelps)
{
    held_stream stream(path, storage::in | storage::out);
    char buffer[16];
    EXPECT_EQ(10, stream->Read(buffer, 16));
    EXPECT_EQ(-1, stream->Tell(storage::get));
    EXPECT_EQ(-1, stream->Tell(storage::put));
    EXPECT_EQ(0, stream.write("ab"));
    EXPECT_EQ(digits, read_file(path)) << "nothing written";
    EXPECT_EQ(0, stream.write("ab")) << "still failing: the write added the bad flag";
    // The Seek clears the flags and then moves, so a single call both revives the stream and
    // places the write at offset 10.
    EXPECT_EQ(10, stream->Seek(0, storage::end, storage::put));
    EXPECT_EQ(2, stream.write("ab"));
    EXPECT_EQ(digits + "ab", read_file(path));
}

TEST_F(Stream, WritesReachTheFileBeforeWriteReturns)
{
    held_stream stream(path, storage::in | storage::out);
    EXPECT_EQ(3, stream.write("abc"));
    // Read while the stream is still open, so the bytes must have left its buffers by the time
    // Write returned.
    EXPECT_EQ("abc3456789", read_file(path));
    // Here 0 means nothing to write, but a failed write answers 0 as well; the Tell that follows
    // gives 3 and so rules out a failure.
    EXPECT_EQ(0, stream.write(""));
    EXPECT_EQ(3, stream->Tell(storage::put));
}

TEST_F(Stream, ReadingAndWritingShareOnePosition)
{
    held_stream stream(path, storage::in | storage::out);
    EXPECT_EQ("0123", stream.read(4));
    EXPECT_EQ(4, stream->Tell(storage::put));
    // Follows a read with no Seek between them, which C's FILE functions would call for. The bytes
    // go to offsets 4 and 5, and the next read goes on at 6.
    EXPECT_EQ(2, stream.write("ab"));
    EXPECT_EQ(6, stream->Tell(storage::get));
    EXPECT_EQ("67", stream.read(2));
    EXPECT_EQ("0123ab6789", read_file(path));
}

TEST_F(Stream, WriteOnAReadOnlyStreamFailsUntilSeek)
{
    held_stream stream(path, storage::in);
    EXPECT_EQ(0, stream.write("ab"));
    EXPECT_EQ(-1, stream->Tell(storage::get));
    char buffer[4];
    EXPECT_EQ(0, stream->Read(buffer, 4)) << "a failed stream reads nothing";
    // With no selector given, this Seek moves nothing and just clears the flags.
    EXPECT_EQ(0, stream->Seek(0, storage::beg, 0));
    EXPECT_EQ(0, stream->Tell(storage::get));
    EXPECT_EQ("0123", stream.read(4));
    EXPECT_EQ(digits, read_file(path));
}

TEST_F(Stream, ReadOnAWriteOnlyStreamReachesTheEnd)
{
    held_stream stream(path, storage::out);
    char buffer[4];
    // The stream behaves as if it stood at the end of the file: 0 for the read that finds this
    // out, -1 from then on.
    EXPECT_EQ(0, stream->Read(buffer, 4));
    EXPECT_EQ(-1, stream->Read(buffer, 4));
}

TEST_F(Stream, BadArgumentsReadAndWriteNothing)
{
    held_stream stream(path, storage::in | storage::out);
    char buffer[4] = {};
    EXPECT_EQ(0, stream->Read(buffer, -1));
    EXPECT_EQ(0, stream->Read(nullptr, 4));
    EXPECT_EQ(0, stream->Tell(storage::get)) << "no flag set";
    EXPECT_EQ(0, stream->Write(nullptr, 4));
    // Clears any flag the null write may have left, so that the negative count below is judged on
    // its own.
    EXPECT_EQ(0, stream->Seek(0, storage::beg, 0));
    EXPECT_EQ(0, stream->Write(buffer, -3));
    EXPECT_EQ(digits, read_file(path));
}

TEST_F(Stream, TellSelectors)
{
    held_stream stream(path, storage::in | storage::out);
    stream->Seek(4, storage::beg, storage::get);
    struct case_ {
        std::int32_t which;
        std::int64_t expected;
    } cases[] = {{0, -1}, {1, 4}, {2, 4}, {3, -1}, {4, -1}, {-1, -1}};
    for (const case_& c : cases) {
        SCOPED_TRACE(c.which);
        EXPECT_EQ(c.expected, stream->Tell(c.which));
    }
}

TEST_F(Stream, SeekOriginsAndSelectors)
{
    // Origins are 1 for the beginning, 2 for the current position and 4 for the end; selectors are
    // 1 for get and 2 for put. Just the low three origin bits count, so 8 acts as 0, the
    // beginning. With both selectors a relative move is applied once: 4 + 3 gives 7, not 10.
    struct case_ {
        const char* name;
        std::int64_t offset;
        std::int32_t origin;
        std::int32_t which;
        std::int64_t result;
        std::int64_t position;  // Tell(get) afterwards; -1 when the failure flag stays set
    } cases[] = {
        // From position 4 in a file of 10 bytes.
        {"no selector", 3, 1, 0, 0, 4},
        {"unknown selector bit", 3, 1, 4, 0, 4},
        {"origin 0 is the beginning", 3, 0, 1, 3, 3},
        {"beginning", 3, 1, 1, 3, 3},
        {"current", 3, 2, 1, 7, 7},
        {"origin 3 is current", 3, 3, 1, 7, 7},
        {"end", -2, 4, 1, 8, 8},
        {"origin 5 is the end", -2, 5, 1, 8, 8},
        {"origin 6 is no direction", 0, 6, 1, -1, -1},
        {"origin 7 is no direction", 0, 7, 1, -1, -1},
        {"origin 6 with put", 0, 6, 2, -1, -1},
        {"origin bits from 8 up are ignored", 3, 8, 1, 3, 3},
        {"current with high origin bits", 3, 2 | 256 | (1 << 30), 1, 7, 7},
        {"put", 3, 1, 2, 3, 3},
        {"put from current", -1, 2, 2, 3, 3},
        {"both, beginning", 6, 1, 3, 6, 6},
        {"both, current, counted once", 3, 2, 3, 7, 7},
        {"both, end", -1, 4, 3, 9, 9},
        {"before the start", -1, 1, 1, -1, -1},
        {"before the start with put", -5, 2, 2, -1, -1},
        {"both with a failing read move", -20, 2, 3, -1, -1},
        {"past the end", 100, 1, 1, 100, 100},
        {"beyond 2 GiB", 3 * gib, 1, 3, 3 * gib, 3 * gib},
        {"beyond 4 GiB from the end", 5 * gib, 4, 2, 5 * gib + 10, 5 * gib + 10},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.name);
        // A new stream for each row, so that no flag or position carries over; the ASSERT below
        // makes sure that relative moves count from 4.
        held_stream stream(path, storage::in | storage::out);
        ASSERT_EQ(4, stream->Seek(4, storage::beg, storage::get));
        EXPECT_EQ(c.result, stream->Seek(c.offset, c.origin, c.which));
        EXPECT_EQ(c.position, stream->Tell(storage::get));
    }
    // Moves past the end, even to 5 GiB, do not grow the file as long as nothing is written.
    EXPECT_EQ(digits, read_file(path));
}

TEST_F(Stream, SeekFromTheEndReachesEveryPositionNotBeforeTheStart)
{
    held_stream stream(path, storage::in);
    for (std::int64_t n = -12; n <= 12; ++n) {
        SCOPED_TRACE(n);
        // At -11 the target lies before the start and the answer is -1; -10 gives 0 and 12 gives
        // 22. The loop keeps one stream, so the success at -10 also shows that Seek recovers from
        // the failures before it.
        EXPECT_EQ(n < -10 ? -1 : 10 + n, stream->Seek(n, storage::end, storage::get));
    }
}

TEST_F(Stream, SeekClearsTheFlagsWithoutMoving)
{
    held_stream stream(path, storage::in);
    // The failed move leaves the position at 0, which can be seen only after the flag is cleared
    // further down.
    EXPECT_EQ(-1, stream->Seek(-1, storage::beg, storage::get));
    EXPECT_EQ(-1, stream->Tell(storage::get)) << "a failed move leaves the failure flag";
    EXPECT_EQ(0, stream.write("x"));
    EXPECT_EQ(0, stream->Seek(0, storage::beg, 0));
    EXPECT_EQ(0, stream->Tell(storage::get));
    EXPECT_EQ("0123", stream.read(4));
}

TEST(LargeFile, PositionsBeyondTwoAndFourGibibytes)
{
    test_support::temp_dir dir;
    const std::string path = dir / "sparse";
    // The file has to exist before resize_file can extend it.
    write_file(path, "");
    std::filesystem::resize_file(path, 5 * gib);  // sparse
    {
        held_stream stream(path, storage::in | storage::out);
        EXPECT_EQ(5 * gib - 1, stream->Seek(-1, storage::end, storage::get));
        // The last byte lies in the hole and reads as zero. Reading just that byte does not run
        // past the end.
        EXPECT_EQ(std::string(1, '\0'), stream.read(1));
        EXPECT_EQ(3 * gib, stream->Seek(3 * gib, storage::beg, storage::put));
        EXPECT_EQ(4, stream.write("mark"));
        EXPECT_EQ(3 * gib + 4, stream->Tell(storage::put));
        // Counts from the position the write left, 3 * gib + 4, so the move back by 4 lands on the
        // start of "mark".
        EXPECT_EQ(3 * gib, stream->Seek(-4, storage::cur, storage::get));
        EXPECT_EQ("mark", stream.read(4));
        EXPECT_EQ(5 * gib, stream->Seek(0, storage::end, storage::put));
        EXPECT_EQ(3, stream.write("end"));
    }
    EXPECT_EQ(std::uintmax_t(5 * gib + 3), std::filesystem::file_size(path));
    // Opening at the end must itself yield a position above 4 GiB, without a Seek.
    held_stream stream(path, storage::in | storage::ate);
    EXPECT_EQ(5 * gib + 3, stream->Tell(storage::get));
}
