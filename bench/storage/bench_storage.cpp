// The storage manager, loaded from qel-storage.so, side by side with the system doing the
// same work: a listing against readdir + statx (and + fstatat), a tree copy against
// cp -r --preserve=timestamps (a copy keeps each file's last-write time) on a tree of
// 2,000 files of 50 KiB and on one of 20,000 files of 4 KiB, and a tree move that merges
// into existing directories against the same readdir, renameat2 and rmdir calls made
// directly (and against the renames alone).
//
// Every tree step is timed by itself (manual time), each iteration from the same state.
// cp runs as a process without a shell; the time of the same cp on an empty directory,
// taken in the same iteration, is subtracted, so it pays for its copy and not for its
// start. bench/storage/ratios runs the whole benchmark three times and prints the ratios.
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/library_interface.hpp"
#include "dyn/library_handle.hpp"
#include "storage/manager.hpp"
#include "tests/support/temp_dir.hpp"

extern char** environ;

namespace {

namespace sfs = std::filesystem;

constexpr int listed_files = 10000;

// A tree of directories, each holding the same number of files of one size.
struct tree_shape {
    const char* name;
    int directories;
    int files_per_directory;
    std::size_t file_size;

    int files() const { return directories * files_per_directory; }
    std::int64_t bytes() const { return static_cast<std::int64_t>(files()) * static_cast<std::int64_t>(file_size); }
};

const tree_shape large_files = {"large", 20, 100, 100 * 1024 * 1024 / 2000};  // 2,000 files, 100 MiB
const tree_shape small_files = {"small", 200, 100, 4096};                        // 20,000 files of 4 KiB
// The merge moves the large tree's files by name; their size does not matter.
const tree_shape& merged = large_files;

std::string directory_name(int d)
{
    return "dir-" + std::to_string(d);
}

std::string file_name(int f)
{
    return "file-" + std::to_string(f);
}

// The benchmark's root, made once and removed at exit: "listing" with 10,000 files, a
// tree per shape at "<shape>/tree", "merge" with the large tree's directories, and
// "empty" for cp's empty run.
class bench_root {
public:
    bench_root()
    {
        sfs::create_directories(place.path() / "listing");
        sfs::create_directories(place.path() / "empty");
        for (int i = 0; i < listed_files; ++i)
            std::ofstream(place.path() / "listing" / file_name(i)) << i;
        for (const tree_shape* shape : {&large_files, &small_files})
            make_tree(*shape);
        for (int d = 0; d < merged.directories; ++d)
            sfs::create_directories(place.path() / "merge" / directory_name(d));
        ::sync();  // no write-back of the new files under the first benchmark
    }

    std::string at(const std::string& relative) const { return (place.path() / relative).string(); }
    const sfs::path& path() const { return place.path(); }

private:
    void make_tree(const tree_shape& shape)
    {
        std::string content(shape.file_size, '\0');
        for (std::size_t i = 0; i < content.size(); ++i)
            content[i] = static_cast<char>(i * 2654435761u >> 13);
        for (int d = 0; d < shape.directories; ++d) {
            const sfs::path directory = place.path() / shape.name / "tree" / directory_name(d);
            sfs::create_directories(directory);
            for (int f = 0; f < shape.files_per_directory; ++f)
                std::ofstream(directory / file_name(f), std::ios::binary) << content;
        }
    }

    test_support::temp_dir place{"qel-bench-storage-"};
};

const bench_root& data()
{
    static const bench_root root;
    return root;
}

// qel-storage.so loaded as a host loads it, with a manager on the benchmark's root.
class loaded_manager {
public:
    loaded_manager()
    {
        if (!handle.Open(QEL_ROOT_DIR "/bin/qel-storage.so", true))
            throw std::runtime_error("qel-storage.so does not load");
        auto* library = static_cast<core::ILibrary*>(static_cast<core::IInterface*>(handle.ObjectOf("StorageLibrary")));
        manager = static_cast<storage::IManager*>(library->GetInstance());
        if (!manager->Initialize(data().path().c_str()))
            throw std::runtime_error("the benchmark's root is refused");
    }

    storage::IManager* operator->() const { return manager; }

private:
    dyn::LibraryHandle handle;
    storage::IManager* manager = nullptr;
};

bool is_dot_or_dot_dot(const char* name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

void Listing_FindFirstFindNext(benchmark::State& state)
{
    loaded_manager manager;
    std::uint64_t bytes = 0;
    for (auto _ : state) {
        storage::file_info info;
        int count = 0;
        void* handle = manager->FindFirst("listing", &info);
        if (handle) {
            do {
                bytes += info.size_low;
                ++count;
            } while (manager->FindNext(handle, &info));
            manager->FindClose(handle);
        }
        if (count != listed_files)
            state.SkipWithError("incomplete listing");
    }
    benchmark::DoNotOptimize(bytes);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * listed_files);
}

// readdir with one status call per entry; size_of answers the entry's size, or -1.
template <class SizeOf>
void raw_listing(benchmark::State& state, SizeOf size_of)
{
    const std::string directory = data().at("listing");
    std::int64_t bytes = 0;
    for (auto _ : state) {
        DIR* search = ::opendir(directory.c_str());
        int count = 0;
        while (const dirent* entry = ::readdir(search)) {
            if (is_dot_or_dot_dot(entry->d_name))
                continue;
            bytes += size_of(::dirfd(search), entry->d_name);
            ++count;
        }
        ::closedir(search);
        if (count != listed_files)
            state.SkipWithError("incomplete listing");
    }
    benchmark::DoNotOptimize(bytes);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * listed_files);
}

void Listing_ReaddirFstatat(benchmark::State& state)
{
    raw_listing(state, [](int directory, const char* name) -> std::int64_t {
        struct stat status;
        return ::fstatat(directory, name, &status, 0) == 0 ? status.st_size : -1;
    });
}

// The same with the call that also reads the birth time, which the listing reports as
// the creation time.
void Listing_ReaddirStatx(benchmark::State& state)
{
    raw_listing(state, [](int directory, const char* name) -> std::int64_t {
        struct statx status;
        return ::statx(directory, name, 0, STATX_BASIC_STATS | STATX_BTIME, &status) == 0
            ? static_cast<std::int64_t>(status.stx_size)
            : -1;
    });
}

using bench_clock = std::chrono::steady_clock;

// Seconds that a step took, or -1 when it failed.
template <class Step>
double seconds_of(Step step)
{
    const bench_clock::time_point start = bench_clock::now();
    const bool ok = step();
    const std::chrono::duration<double> taken = bench_clock::now() - start;
    return ok ? taken.count() : -1;
}

// Puts the state back, untimed, before each iteration and times only the step, which
// answers its own seconds (-1 when it failed).
template <class TimedStep, class Restore>
void timed_steps(benchmark::State& state, TimedStep step, Restore restore)
{
    for (auto _ : state) {
        restore();
        const double seconds = step();
        if (seconds < 0) {
            state.SkipWithError("the step failed");
            break;
        }
        state.SetIterationTime(seconds);
    }
    restore();
}

// Runs a program without a shell and waits for it; true when it exits with 0.
bool run_program(std::vector<std::string> words)
{
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(&word[0]);
    argv.push_back(nullptr);
    pid_t child = 0;
    if (::posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    while (::waitpid(child, &status, 0) < 0)
        if (errno != EINTR)
            return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string copy_of(const tree_shape& shape)
{
    return std::string(shape.name) + "/copy";
}

void remove_copies(const tree_shape& shape)
{
    std::error_code ignored;
    sfs::remove_all(data().path() / copy_of(shape), ignored);
    sfs::remove_all(data().path() / "empty-copy", ignored);
}

void TreeCopy_Copy(benchmark::State& state, const tree_shape& shape)
{
    loaded_manager manager;
    const std::string source = std::string(shape.name) + "/tree";
    const std::string target = copy_of(shape);
    timed_steps(state, [&] { return seconds_of([&] { return manager->Copy(source.c_str(), target.c_str(), false); }); },
                [&] { remove_copies(shape); });
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * shape.bytes());
}

// cp keeping the times, as every copy of the manager keeps the last-write time.
void TreeCopy_CpRPreserveTimestamps(benchmark::State& state, const tree_shape& shape)
{
    const std::string source = data().at(std::string(shape.name) + "/tree");
    const std::string target = data().at(copy_of(shape));
    const std::string empty = data().at("empty");
    const std::string empty_target = data().at("empty-copy");
    const std::string preserve = "--preserve=timestamps";
    timed_steps(state, [&] {
        const double start = seconds_of([&] { return run_program({"/bin/cp", "-r", preserve, empty, empty_target}); });
        const double whole = seconds_of([&] { return run_program({"/bin/cp", "-r", preserve, source, target}); });
        return start < 0 || whole < 0 ? -1 : whole - start;
    }, [&] { remove_copies(shape); });
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * shape.bytes());
}

// Puts the merged files back where they came from, in directories made afresh, as the
// merge leaves none of them: every side starts each iteration from the same state (new
// directories are slower to rename out of than old ones).
void restore_tree()
{
    const sfs::path tree = data().path() / merged.name / "tree";
    const sfs::path merge = data().path() / "merge";
    std::error_code ignored;  // a directory that still holds the tree stays
    for (int d = 0; d < merged.directories; ++d)
        sfs::remove(tree / directory_name(d), ignored);
    sfs::remove(tree, ignored);
    for (int d = 0; d < merged.directories; ++d)
        sfs::create_directories(tree / directory_name(d));
    for (int d = 0; d < merged.directories; ++d)
        for (int f = 0; f < merged.files_per_directory; ++f) {
            const std::string relative = directory_name(d) + "/" + file_name(f);
            ::rename((merge / relative).c_str(), (tree / relative).c_str());
        }
}

const std::string merged_tree = std::string(merged.name) + "/tree";

void TreeMerge_Move(benchmark::State& state)
{
    loaded_manager manager;
    timed_steps(state, [&] { return seconds_of([&] { return manager->Move(merged_tree.c_str(), "merge", false); }); },
                restore_tree);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * merged.files());
}

// The calls that the merge makes, made directly: each directory read while its entries
// are renamed out of it (never over an existing name), then removed at once, as a merge
// must remove each emptied source directory.
void TreeMerge_ReaddirRenameRmdir(benchmark::State& state)
{
    const std::string tree = data().at(merged_tree);
    const std::string merge = data().at("merge");
    timed_steps(state, [&] {
        return seconds_of([&] {
            bool ok = ::renameat2(AT_FDCWD, tree.c_str(), AT_FDCWD, merge.c_str(), RENAME_NOREPLACE) != 0;
            for (int d = 0; d < merged.directories; ++d) {
                const std::string from = tree + "/" + directory_name(d);
                const std::string to = merge + "/" + directory_name(d);
                ok = ok && ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0;
                DIR* search = ::opendir(from.c_str());
                while (const dirent* entry = ::readdir(search))
                    if (!is_dot_or_dot_dot(entry->d_name))
                        ok = ok && ::renameat2(AT_FDCWD, (from + "/" + entry->d_name).c_str(), AT_FDCWD,
                                               (to + "/" + entry->d_name).c_str(), RENAME_NOREPLACE) == 0;
                ::closedir(search);
                ok = ok && ::rmdir(from.c_str()) == 0;
            }
            return ok && ::rmdir(tree.c_str()) == 0;
        });
    }, restore_tree);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * merged.files());
}

// The renames alone, by known names: the floor below any merge.
void TreeMerge_RenameLoop(benchmark::State& state)
{
    const std::string tree = data().at(merged_tree);
    const std::string merge = data().at("merge");
    timed_steps(state, [&] {
        return seconds_of([&] {
            bool ok = true;
            for (int d = 0; d < merged.directories; ++d)
                for (int f = 0; f < merged.files_per_directory; ++f) {
                    const std::string relative = "/" + directory_name(d) + "/" + file_name(f);
                    ok = ok && ::rename((tree + relative).c_str(), (merge + relative).c_str()) == 0;
                }
            return ok;
        });
    }, restore_tree);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * merged.files());
}

}  // namespace

BENCHMARK(Listing_FindFirstFindNext)->Unit(benchmark::kMillisecond);
BENCHMARK(Listing_ReaddirStatx)->Unit(benchmark::kMillisecond);
BENCHMARK(Listing_ReaddirFstatat)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TreeCopy_Copy, large, large_files)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK_CAPTURE(TreeCopy_CpRPreserveTimestamps, large, large_files)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK_CAPTURE(TreeCopy_Copy, small, small_files)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK_CAPTURE(TreeCopy_CpRPreserveTimestamps, small, small_files)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(TreeMerge_Move)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(TreeMerge_ReaddirRenameRmdir)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(TreeMerge_RenameLoop)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

BENCHMARK_MAIN();
