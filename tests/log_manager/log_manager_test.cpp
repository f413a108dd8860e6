// The log manager through the real qel-logger.so, on a temporary root.
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/library_loaded.hpp"
#include "tests/log_manager/loaded_logger.hpp"
#include "tests/log_manager/report_texts.hpp"
#include "tests/support/file_size_limit.hpp"
#include "tests/support/run_command.hpp"

namespace {

using namespace log_test;

// Member order matters: the root directory must exist before the core is given its path, and the
// core before the logger is handed it. Destruction runs the other way, so the library is unloaded
// while its core and its files are still there.
class LogManager : public ::testing::Test {
protected:
    LogManager() : core(place.root.string()), logger(core.core) {}

    std::set<std::string> logs_entries() const
    {
        // A set, since a directory is listed in no fixed order. The iterator throws when the logs
        // directory is missing, so tests that remove it check with fs::exists instead.
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(place.logs()))
            names.insert(entry.path().filename().string());
        return names;
    }

    logger_root place;
    test_support::hosted_core core;
    loaded_logger logger;
};

// One report of a failed GetLogStream, whose diagnostic text holds `what`.
void expect_one_report(const std::string& errors, const std::string& what)
{
    // Position 0, not merely found: nothing may come before the report's opening text.
    EXPECT_EQ(0u, errors.find(get_log_stream_report)) << errors;
    // The location mark appears once per report, so its count shows that there was exactly one.
    EXPECT_EQ(1, occurrences(errors, "[ at ")) << errors;
    EXPECT_NE(std::string::npos, errors.find(what)) << errors;
    // back() on an empty string is undefined, so an empty text is compared as a zero byte and
    // fails in the ordinary way.
    EXPECT_EQ('\n', errors.empty() ? '\0' : errors.back());
}

}  // namespace

TEST_F(LogManager, ANullNameGivesNullAndWritesNothing)
{
    captured errors(std::cerr);
    EXPECT_EQ(nullptr, logger->GetLogStream(nullptr));
    EXPECT_EQ("", errors.str());
    EXPECT_TRUE(logs_entries().empty());
}

TEST_F(LogManager, ConsoleIsOneSharedUncountedStreamOnStandardOutput)
{
    auto* console = logger->GetLogStream("console");
    ASSERT_NE(nullptr, console);
    EXPECT_EQ(console, logger->GetLogStream("console"));
    // The console keeps no count: both calls answer 0, and a surplus Release changes nothing,
    // where a file stream would go on to -1.
    EXPECT_EQ(0, console->AddRef());
    EXPECT_EQ(0, console->Release());
    EXPECT_EQ(0, console->Release());
    {
        captured out(std::cout);
        EXPECT_EQ(6, console->Write("to\nout", 6));
        EXPECT_EQ("to\nout", out.str());  // the console keeps its line feeds as they are
    }
    // Filled beforehand to show that Read answers 0 without touching the caller's buffer.
    char buffer[4] = {'k', 'e', 'e', 'p'};
    EXPECT_EQ(0, console->Read(buffer, 4));
    EXPECT_EQ("keep", std::string(buffer, 4));
    EXPECT_EQ(0, console->Seek(10, 1, 2));
    EXPECT_EQ(0, console->Tell(2));
    EXPECT_TRUE(logs_entries().empty());

    // The name is exact: "Console" is a file stream like any other.
    auto* file = logger->GetLogStream("Console");
    ASSERT_NE(nullptr, file);
    EXPECT_NE(static_cast<void*>(console), static_cast<void*>(file));
    EXPECT_EQ(2, file->Write("x\n", 2));
    // The console's own writes left no file, so the one entry comes from the stream named
    // "Console".
    EXPECT_EQ(std::set<std::string>{"Console-" + today()}, logs_entries());
    EXPECT_EQ("x\r\n", read_file(place.file_of("Console")));
    EXPECT_EQ(0, file->Release());
}

namespace {

// A child process whose writes of this kind meet a pipe without a reader.
void expect_child_neither_ended_nor_signalled(const char* writes)
{
    SCOPED_TRACE(writes);
    const auto child = test_support::run_command({QEL_PIPE_WITHOUT_READER_CHILD, writes});
    // The shell's 141 is 128 plus 13, the number of SIGPIPE, so a killed child cannot pass for a
    // clean exit.
    EXPECT_EQ(0, child.exit_code) << child.err << child.out;  // ended by SIGPIPE: 141 from the shell
    EXPECT_EQ("", child.err);
    EXPECT_EQ("", child.out);
}

}  // namespace

TEST(LogManagerConsole, WritesIntoAPipeWithoutAReaderNeitherEndNorSignalTheProcess)
{
    expect_child_neither_ended_nor_signalled("console");
    // A line left in the standard output's buffer would meet the pipe at exit.
    expect_child_neither_ended_nor_signalled("console-line");
}

TEST(LogManagerPipeWithoutReader, ReportsAndAFifoLogFileNeitherEndNorSignalTheProcess)
{
    for (const char* writes : {"reports", "fifo"})
        expect_child_neither_ended_nor_signalled(writes);
}

TEST_F(LogManager, OneStreamPerNameWithOneReferencePerRequest)
{
    auto* first = logger->GetLogStream("Shared");
    auto* second = logger->GetLogStream("Shared");
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, second);
    auto* other = logger->GetLogStream("Other");
    EXPECT_NE(first, other);

    // Two requests hold two references, so AddRef makes three. The releases below then count down
    // 2, 1, 0.
    EXPECT_EQ(3, first->AddRef());
    EXPECT_EQ(2, first->Release());
    // The answer is the number of bytes handed in, not stored: 6 here, though the file gains 7
    // with the added carriage return.
    EXPECT_EQ(6, first->Write("first\n", 6));
    EXPECT_EQ(7, second->Write("second\n", 7));
    EXPECT_EQ("first\r\nsecond\r\n", read_file(place.file_of("Shared")));
    // Both requests share one open file, not one each.
    EXPECT_EQ(1, descriptors_on(place.file_of("Shared")));

    EXPECT_EQ(1, first->Release());
    EXPECT_EQ(0, second->Release());
    EXPECT_EQ(-1, second->Release());  // queued, not yet destroyed: counting on, nothing reported again
    EXPECT_EQ(0, other->Release());
}

TEST_F(LogManager, WritesAppendWithEachLineFeedStoredAsCarriageReturnAndLineFeed)
{
    const std::string long_text(20000, 'y');
    std::string many_lines, many_stored;
    // Makes 20000 bytes to write that become 30000 in the file, so the conversion is also tried on
    // a text that grows by half.
    for (int i = 0; i < 10000; ++i) {
        many_lines += "x\n";
        many_stored += "x\r\n";
    }
    struct case_ {
        const char* name;
        std::string bytes;
        const char* buffer;  // null: the bytes' own
        std::int32_t count;
        std::int32_t result;
        std::string stored;
    };
    // Each line feed gains a carriage return whatever stands before it, so "\r\n" is stored as
    // "\r\r\n". Invalid arguments, a negative count or a null buffer with a count of 3, answer -1
    // and store nothing.
    const case_ cases[] = {
        {"a line", "abc\n", nullptr, 4, 4, "abc\r\n"},
        {"no bytes", "", nullptr, 0, 0, ""},
        {"no line feed", "abc", nullptr, 3, 3, "abc"},
        {"empty lines", "a\n\nb", nullptr, 4, 4, "a\r\n\r\nb"},
        {"a carriage return is kept", "\r\n", nullptr, 2, 2, "\r\r\n"},
        {"a zero byte is kept", std::string("a\0b", 3), nullptr, 3, 3, std::string("a\0b", 3)},
        {"many lines", many_lines, nullptr, static_cast<std::int32_t>(many_lines.size()),
         static_cast<std::int32_t>(many_lines.size()), many_stored},
        {"a long text without line feeds", long_text, nullptr, static_cast<std::int32_t>(long_text.size()),
         static_cast<std::int32_t>(long_text.size()), long_text},
        {"a long text with one line feed", long_text.substr(0, 5000) + "\n", nullptr, 5001, 5001,
         long_text.substr(0, 5000) + "\r\n"},
        {"a negative count", "abc", nullptr, -1, -1, ""},
        {"no buffer", "", "", 3, -1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = std::string("Write ") + c.name;
        // Written before the stream opens the file. That it survives shows appending, and its bare
        // line feed shows that older content is not converted.
        write_file(place.file_of(name), "earlier\n");
        auto* stream = logger->GetLogStream(name.c_str());
        ASSERT_NE(nullptr, stream);
        // The table's field works as a switch: any non-null value there makes the test pass a null
        // buffer, and null passes the row's own bytes.
        const char* buffer = c.buffer ? nullptr : c.bytes.data();
        EXPECT_EQ(c.result, stream->Write(buffer, c.count));
        EXPECT_EQ("earlier\n" + c.stored, read_file(place.file_of(name)));
        EXPECT_EQ(0, stream->Release());
    }
}

TEST_F(LogManager, AStreamReleasedAndAskedForAgainAppendsToTheSameFile)
{
    const std::string file = place.file_of("Again");
    auto* stream = logger->GetLogStream("Again");
    ASSERT_NE(nullptr, stream);
    EXPECT_EQ(4, stream->Write("one\n", 4));
    EXPECT_EQ(0, stream->Release());
    // The last Release only queues the stream, so its file is still open at this point.
    EXPECT_EQ(1, descriptors_on(file));  // queued, destroyed at the next request of any name

    auto* other = logger->GetLogStream("Other");
    EXPECT_EQ(0, descriptors_on(file));
    stream = logger->GetLogStream("Again");
    ASSERT_NE(nullptr, stream);
    // Two, so the new stream began with the single reference of its own request and took over
    // nothing from the released one.
    EXPECT_EQ(2, stream->AddRef());
    EXPECT_EQ(4, stream->Write("two\n", 4));
    EXPECT_EQ("one\r\ntwo\r\n", read_file(file));
    EXPECT_EQ(1, descriptors_on(file));
    stream->Release();
    stream->Release();
    other->Release();
}

TEST_F(LogManager, AMissingLogsDirectoryGivesNullAndOneReportUntilItIsThere)
{
    // fs::remove takes away only an empty directory, which holds here because no stream has been
    // requested yet.
    fs::remove(place.logs());
    {
        captured errors(std::cerr);
        EXPECT_EQ(nullptr, logger->GetLogStream("Early"));
        expect_one_report(errors.str(), "Stream or callback invalid");
        EXPECT_NE(std::string::npos, errors.str().find("modules/logger/src/detail/stream.hpp")) << errors.str();
        EXPECT_NE(std::string::npos, errors.str().find("stream_imp")) << errors.str();
    }
    // The manager does not make the directory itself, so the failure lasts until someone else
    // does.
    EXPECT_FALSE(fs::exists(place.logs()));

    // No entry was made: the next request tries again.
    fs::create_directory(place.logs());
    captured errors(std::cerr);
    auto* stream = logger->GetLogStream("Early");
    ASSERT_NE(nullptr, stream);
    // Two means one reference from this request alone: the refused request before it left none
    // behind.
    EXPECT_EQ(2, stream->AddRef());
    EXPECT_EQ("", errors.str());
    stream->Release();
    stream->Release();
}

TEST_F(LogManager, NamesStayInsideTheLogsDirectory)
{
    fs::create_directory(place.logs() + "/sub");
    struct case_ {
        const char* name;
        const char* file;  // below logs/, or null when refused
        const char* what;  // the refusal's text
    };
    const char* const leads_out = "Stream name leads out of the logs directory";
    // What counts is where the path leads. "sub/../up" climbs but stays inside and is accepted,
    // while "../logs/back" is refused although it would come back in. "missing/inner" passes that
    // check and fails only because its directory does not exist.
    const case_ cases[] = {
        {"../escape", nullptr, leads_out},
        {"../../escape", nullptr, leads_out},
        {"sub/../../escape", nullptr, leads_out},
        {"../logs/back", nullptr, leads_out},
        {"missing/inner", nullptr, "Stream or callback invalid"},
        {"sub/inner", "sub/inner", nullptr},
        {"./dot", "dot", nullptr},
        {"sub/../up", "up", nullptr},
        {"..", "..", nullptr},  // its file is "..-" and the date, a name like any other
        {"", "", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh capture for each row, so that one report means one for this name and not a sum
        // over the rows.
        captured errors(std::cerr);
        auto* stream = logger->GetLogStream(c.name);
        if (!c.file) {
            EXPECT_EQ(nullptr, stream);
            expect_one_report(errors.str(), c.what);
            continue;
        }
        ASSERT_NE(nullptr, stream);
        EXPECT_EQ("", errors.str());
        EXPECT_EQ(2, stream->Write("x\n", 2));
        EXPECT_TRUE(fs::is_regular_file(place.file_of(c.file)));
        stream->Release();
    }
    // Nothing was made beside the logs directory.
    EXPECT_EQ(std::vector<fs::path>{place.root}, std::vector<fs::path>(fs::directory_iterator(place.box.path()), {}));
    // Comparing with a list of one entry leaves no room for strays: "../escape" would have
    // appeared here in the root, and "../../escape" in the box checked above.
    EXPECT_EQ(std::vector<fs::path>{place.logs()}, std::vector<fs::path>(fs::directory_iterator(place.root), {}));
}

TEST_F(LogManager, AFailingFileAnswersMinusOneFromItsFirstFailure)
{
    // /dev/full can be opened but fails every write for lack of space, so the request succeeds and
    // the first Write is what fails.
    fs::create_symlink("/dev/full", place.file_of("Full"));
    auto* stream = logger->GetLogStream("Full");
    ASSERT_NE(nullptr, stream);
    EXPECT_EQ(-1, stream->Write("lost\n", 5));
    // Zero bytes answer 0 on a working stream. Here they answer -1, so the failure belongs to the
    // stream and not to the single write.
    EXPECT_EQ(-1, stream->Write("", 0));
    EXPECT_EQ(-1, stream->Write("also lost\n", 10));
    // Counting is not affected by the failure: the one reference is given back as usual.
    EXPECT_EQ(0, stream->Release());
}

TEST_F(LogManager, AStreamMovesToTheFileAtItsPathOnceItsOwnIsRemovedOrReplaced)
{
    struct case_ {
        const char* name;
        void (*change)(const std::string& file);  // done to the open file
        std::int32_t result;                      // of each Write after the check
        const char* stored;                       // the file at the path then; null: none
    };
    // Removing or renaming over a file does not disturb a descriptor already open on it, so the
    // stream would go on writing into a file no path leads to. The third row puts a directory at
    // the path, which cannot be opened for writing.
    const case_ cases[] = {
        {"Removed", [](const std::string& file) { fs::remove(file); }, 8, "after 1\r\nafter 2\r\n"},
        {"Replaced",
         [](const std::string& file) {
             write_file(file + ".new", "replacing\n");
             fs::rename(file + ".new", file);
         },
         8, "replacing\nafter 1\r\nafter 2\r\n"},
        {"Unopenable",
         [](const std::string& file) {
             fs::remove(file);
             fs::create_directory(file);
         },
         -1, nullptr},
    };
    std::vector<storage::IBasicStream<char>*> streams;
    for (const auto& c : cases) {
        auto* stream = logger->GetLogStream(c.name);
        ASSERT_NE(nullptr, stream);
        EXPECT_EQ(7, stream->Write("before\n", 7));
        // Changed straight after the first write. All rows are changed before the one sleep, so a
        // single wait serves the three of them.
        c.change(place.file_of(c.name));
        streams.push_back(stream);
    }
    // Past the stream's second between two looks at its path.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.name);
        const std::string file = place.file_of(c.name);
        // This write comes after the pause and makes the stream look at its path. The next one
        // follows at once and must give the same result without another pause.
        EXPECT_EQ(c.result, streams[i]->Write("after 1\n", 8));
        EXPECT_EQ(c.result, streams[i]->Write("after 2\n", 8));
        if (c.stored) {
            EXPECT_EQ(c.stored, read_file(file));
            EXPECT_EQ(1, descriptors_on(file));
        }
        // The old file is let go in every row, even where nothing could be opened in its place.
        // Otherwise its disk space would stay taken.
        EXPECT_EQ(0, descriptors_on_removed(file));
        EXPECT_EQ(0, streams[i]->Release());
    }
}

TEST_F(LogManager, AFailedStreamWritesAgainWithinASecondOfItsPathWorking)
{
    // Kept outside the table because one row's functions set and lift it by reference. Should an
    // assertion end the test early, its destruction lifts the limit.
    std::optional<test_support::file_size_limit> full_disk;
    struct case_ {
        const char* name;
        std::function<void(const std::string& file)> fail;  // done to the open file
        std::function<void(const std::string& file)> mend;
        const char* stored;  // the file at the path at the end
    };
    // The first row loses the whole directory, so the file cannot be made again. The second sets
    // the limit to the file's present size, 8 bytes for "before\r\n", so that no further byte
    // fits.
    const case_ cases[] = {
        {"gone/Removed", [](const std::string& file) { fs::remove_all(fs::path(file).parent_path()); },
         [](const std::string& file) { fs::create_directory(fs::path(file).parent_path()); }, "after\r\n"},
        {"Full", [&](const std::string& file) { full_disk.emplace(fs::file_size(file)); },
         [&](const std::string&) { full_disk.reset(); }, "before\r\nafter\r\n"},
    };
    fs::create_directory(place.logs() + "/gone");
    std::vector<storage::IBasicStream<char>*> streams;
    for (const auto& c : cases) {
        auto* stream = logger->GetLogStream(c.name);
        ASSERT_NE(nullptr, stream);
        EXPECT_EQ(7, stream->Write("before\n", 7));
        streams.push_back(stream);
    }
    captured errors(std::cerr);
    for (const auto& c : cases)
        c.fail(place.file_of(c.name));
    // Without a limit in force the second row would test nothing, so the test stops here.
    ASSERT_TRUE(full_disk && full_disk->active);
    // Each second past the stream's look at its path, which finds it failed, then tries again.
    for (int look = 0; look < 2; ++look) {
        // Longer than the second between two looks at the path, so each round's writes make the
        // stream look again.
        std::this_thread::sleep_for(std::chrono::milliseconds(1100));
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            SCOPED_TRACE(std::string(cases[i].name) + " look " + std::to_string(look));
            EXPECT_EQ(-1, streams[i]->Write("lost\n", 5));
        }
    }
    for (const auto& c : cases)
        c.mend(place.file_of(c.name));
    // A mended path is noticed only at the next look, so another full second has to pass before
    // the writes that should succeed.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.name);
        const std::string file = place.file_of(c.name);
        EXPECT_EQ(6, streams[i]->Write("after\n", 6));
        // The refused "lost" lines are not kept and written later: the file holds only what was
        // answered with its count.
        EXPECT_EQ(c.stored, read_file(file));
        EXPECT_EQ(1, descriptors_on(file));
        EXPECT_EQ(0, streams[i]->Release());
    }
    // The streams failed and retried several times, yet nothing may reach the error stream.
    EXPECT_EQ("", errors.str());  // no report per try
}

TEST_F(LogManager, ALineThatAFullDiskCutShortIsEndedBeforeTheNextLine)
{
    // One file size limit for every row: each row's first line leaves `room` bytes below it.
    constexpr std::size_t limit = 40;
    struct case_ {
        const char* name;
        std::size_t room;
        const char* cut;     // the write that meets the limit
        const char* stored;  // what of it the file holds at the end
    };
    // With 5 bytes left "second line" is cut to "secon" and needs a whole line ending. With 7,
    // "second\r" fits and only the line feed is missing. "two\r\n" fills 5 exactly, so nothing is
    // added, and with no room at all no empty line may appear.
    const case_ cases[] = {
        {"InALine", 5, "second line\n", "secon\r\n"},
        {"AfterItsReturn", 7, "second\n", "second\r\n"},
        {"AtALineEnd", 5, "two\nlines\n", "two\r\n"},
        {"NothingStored", 0, "second\n", ""},
    };
    std::vector<storage::IBasicStream<char>*> streams;
    for (const auto& c : cases) {
        auto* stream = logger->GetLogStream(c.name);
        ASSERT_NE(nullptr, stream);
        // Stored with a carriage return before its line feed.
        const std::string first(limit - c.room - 2, 'f');
        EXPECT_EQ(std::int32_t(first.size() + 1), stream->Write((first + "\n").c_str(), std::int32_t(first.size() + 1)));
        streams.push_back(stream);
    }
    {
        // The block ends the limit before the pause, so the third lines meet a disk with room
        // again.
        test_support::file_size_limit full_disk(limit);
        ASSERT_TRUE(full_disk.active);
        for (std::size_t i = 0; i < std::size(cases); ++i)
            EXPECT_EQ(-1, streams[i]->Write(cases[i].cut, std::int32_t(std::strlen(cases[i].cut)))) << cases[i].name;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.name);
        // The answer counts only the caller's 11 bytes, not the line ending that the stream adds
        // to close the cut line.
        EXPECT_EQ(11, streams[i]->Write("third line\n", 11));
        EXPECT_EQ(std::string(limit - c.room - 2, 'f') + "\r\n" + c.stored + "third line\r\n",
                  read_file(place.file_of(c.name)));
        EXPECT_EQ(0, streams[i]->Release());
    }
}

TEST_F(LogManager, AFifoInPlaceOfTheLogFileIsRefusedWithoutWaitingForAReader)
{
    // An ordinary open for writing waits until a FIFO has a reader, and there is none, so a
    // manager that opened it that way would hang the test here.
    ASSERT_EQ(0, test_support::run_command({"mkfifo", place.file_of("Fifo")}).exit_code);
    captured errors(std::cerr);
    EXPECT_EQ(nullptr, logger->GetLogStream("Fifo"));
    expect_one_report(errors.str(), "Stream or callback invalid");
}

TEST_F(LogManager, AChildProcessInheritsNoLogFile)
{
    const std::string file = place.file_of("Inherited");
    auto* stream = logger->GetLogStream("Inherited");
    ASSERT_NE(nullptr, stream);
    // Makes sure the file is open in this process, or its absence from the child's list would
    // prove nothing.
    EXPECT_EQ(1, descriptors_on(file));

    // /proc/self is the ls process itself, and the long format prints what each descriptor leads
    // to, so an inherited log file would show by name.
    const auto child = test_support::run_command({"ls", "-l", "/proc/self/fd/"});
    ASSERT_EQ(0, child.exit_code) << child.err;
    EXPECT_NE(std::string::npos, child.out.find("/dev/null")) << child.out;  // it lists its own descriptors
    EXPECT_EQ(std::string::npos, child.out.find("Inherited-")) << child.out;
    stream->Release();
}

TEST_F(LogManager, DestroyingItClosesHeldStreamsAndEndsItsTimerAtOnce)
{
    // Taken with the library loaded and its timer thread running, as the base for the check after
    // unloading.
    const long threads_with_timer = threads_in_process();
    const std::string file = place.file_of("Held");
    auto* stream = logger->GetLogStream("Held");
    ASSERT_NE(nullptr, stream);
    // Two references are now held and never given back. The manager must close the file all the
    // same, and the stream pointer must not be used once the library is unloaded.
    stream->AddRef();
    EXPECT_EQ(1, descriptors_on(file));

    // The timer sleeps until midnight; an uninterruptible sleep would hold this up for hours.
    logger.unload();
    EXPECT_EQ(0, descriptors_on(file));
    EXPECT_TRUE(threads_come_to(threads_with_timer - 1));
    EXPECT_FALSE(platform::is_library_loaded(QEL_ROOT_DIR "/bin/qel-logger.so"));
}

TEST(LogManagerOwnCore, WithoutAHandedCoreItLoadsItsOwnAndReportsWhenItCannot)
{
    // With a core at that place the load could succeed, and the failure this test expects would
    // not happen.
    if (fs::exists("/bin/qel-core") || fs::exists("/bin/qel-core.so"))
        GTEST_SKIP() << "this machine has a qel-core at /bin";
    loaded_logger logger(nullptr);
    // The second request must fail and report just like the first: a failed load is neither
    // remembered in silence nor reported twice.
    for (int attempt = 0; attempt < 2; ++attempt) {
        captured errors(std::cerr);
        EXPECT_EQ(nullptr, logger->GetLogStream("Alone"));
        expect_one_report(errors.str(), "Can't load library");
        EXPECT_NE(std::string::npos, errors.str().find("/bin/qel-core")) << errors.str();
    }
}

TEST(LogManagerThroughTheCore, TheRegistryLoadsItAsClassFourAndReleasesItAtShutDown)
{
    logger_root place;
    // Gives the temporary root a bin directory that leads to the built libraries, so a core
    // started on this root can find the logger there.
    fs::create_directory_symlink(QEL_ROOT_DIR "/bin", place.root / "bin");
    long threads_with_timer = 0;
    const std::string file = place.file_of("ServiceManager");
    {
        test_support::hosted_core core(place.root.string());
        void* out = nullptr;
        ASSERT_EQ(0, core.core->GetInterface(4, &out));
        ASSERT_NE(nullptr, out);
        // A void pointer may only be cast back to the type it was made from. It therefore goes to
        // IInterface first and from there down to ILogManager.
        auto* logs = static_cast<logger::ILogManager*>(static_cast<core::IInterface*>(out));
        auto* stream = logs->GetLogStream("ServiceManager");
        ASSERT_NE(nullptr, stream);
        EXPECT_EQ(5, stream->Write("line\n", 5));
        EXPECT_EQ("line\r\n", read_file(file));
        threads_with_timer = threads_in_process();
    }
    // The stream was never released, so it is the core's shutdown at the end of the block that
    // closed the file.
    EXPECT_EQ(0, descriptors_on(file));
    EXPECT_TRUE(threads_come_to(threads_with_timer - 1));
}

TEST(LogManagerMidnight, LinesBeforeAndAfterARealLocalMidnightLandInTheTwoDatedFiles)
{
    // The child needs a midnight still ahead of it when it starts. Each try gets a new root, so a
    // late one leaves no files that could confuse the next.
    for (int attempt = 0; attempt < 3; ++attempt) {
        logger_root place;
        fs::create_directory_symlink(QEL_ROOT_DIR "/bin", place.root / "bin");
        const auto child = test_support::run_command({QEL_MIDNIGHT_CHILD, place.root.string()});
        if (child.exit_code == 3)
            continue;  // it started too late for its midnight
        // Any code other than 0 and 3 is a real failure and ends the test without another try.
        ASSERT_EQ(0, child.exit_code) << child.err;
        const auto lines = child.out_lines();
        ASSERT_EQ(3u, lines.size()) << child.out;
        EXPECT_EQ("console before", lines[0]);
        EXPECT_EQ("console after", lines[1]);
        // The third line is a word followed by the two file paths. It is split at white space, so
        // the paths must contain none.
        std::istringstream files(lines[2]);
        std::string word, old_file, new_file;
        files >> word >> old_file >> new_file;
        EXPECT_NE(old_file, new_file);
        EXPECT_EQ("before midnight\r\n", read_file(old_file));
        EXPECT_EQ("after midnight\r\n", read_file(new_file));
        // Exactly the two dated files: midnight may leave no third file behind. The paths are
        // compared as written, so the child must print them in the form this root gives.
        std::set<fs::path> entries(fs::directory_iterator(place.logs()), {});
        EXPECT_EQ((std::set<fs::path>{old_file, new_file}), entries);
        // A completed run settles the test, so the failure below is reached only when all three
        // tries came too late.
        return;
    }
    FAIL() << "the child came too late for its midnight three times";
}
