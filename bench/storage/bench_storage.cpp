// The storage manager, loaded from qel-storage.so, side by side with the system doing the
// same work: a listing against readdir + fstatat (and + statx), a tree copy against
// cp -r, and a tree move that merges into existing directories against a loop of rename
// calls (and against the same renames made and followed by removals as a merge does).
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/library_interface.hpp"
#include "dyn/library_handle.hpp"
#include "storage/manager.hpp"

namespace {

namespace sfs = std::filesystem;

constexpr int listed_files = 10000;
constexpr int tree_directories = 20;
constexpr int files_per_directory = 100;                      // 2,000 files
constexpr std::size_t tree_file_size = 100 * 1024 * 1024 / 2000;  // 100 MiB in all

// The benchmark's root: a directory of 10,000 files and a tree of 2,000 files, made
// once and removed at exit.
class bench_root {
public:
    bench_root() : path_(sfs::temp_directory_path() / ("qel-bench-storage-" + std::to_string(::getpid())))
    {
        sfs::create_directories(path_ / "listing");
        for (int i = 0; i < listed_files; ++i)
            std::ofstream(path_ / "listing" / ("file-" + std::to_string(i))) << i;
        std::string content(tree_file_size, '\0');
        for (std::size_t i = 0; i < content.size(); ++i)
            content[i] = static_cast<char>(i * 2654435761u >> 13);
        for (int d = 0; d < tree_directories; ++d) {
            sfs::create_directories(path_ / "tree" / directory_name(d));
            sfs::create_directories(path_ / "merge" / directory_name(d));
            for (int f = 0; f < files_per_directory; ++f) {
                const std::string relative = directory_name(d) + "/" + file_name(f);
                std::ofstream(path_ / "tree" / relative, std::ios::binary) << content;
                tree_files_.push_back(relative);
            }
        }
        ::sync();  // no write-back of the new files under the first benchmark
    }
    ~bench_root() { sfs::remove_all(path_); }

    static std::string directory_name(int d) { return "dir-" + std::to_string(d); }
    static std::string file_name(int f) { return "file-" + std::to_string(f); }

    std::string at(const std::string& relative) const { return (path_ / relative).string(); }
    const sfs::path& path() const { return path_; }
    // Every file of the tree, relative to the tree's top.
    const std::vector<std::string>& tree_files() const { return tree_files_; }

private:
    sfs::path path_;
    std::vector<std::string> tree_files_;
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

bool is_dot_or_dot_dot(const char* name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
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

// Times one step per iteration and puts the state back, untimed, after each.
template <class Step, class Restore>
void timed_steps(benchmark::State& state, Step step, Restore restore)
{
    restore();
    for (auto _ : state) {
        if (!step())
            state.SkipWithError("the step failed");
        state.PauseTiming();
        restore();
        state.ResumeTiming();
    }
}

constexpr std::int64_t tree_bytes = 2000 * static_cast<std::int64_t>(tree_file_size);

void remove_copy()
{
    std::error_code ignored;
    sfs::remove_all(data().path() / "copy", ignored);
}

void TreeCopy_Copy(benchmark::State& state)
{
    loaded_manager manager;
    timed_steps(state, [&] { return manager->Copy("tree", "copy", false); }, remove_copy);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * tree_bytes);
}

void TreeCopy_CpR(benchmark::State& state)
{
    const std::string command = "cp -r '" + data().at("tree") + "' '" + data().at("copy") + "'";
    timed_steps(state, [&] { return std::system(command.c_str()) == 0; }, remove_copy);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * tree_bytes);
}

bool rename_all(const std::string& from, const std::string& to)
{
    for (const std::string& file : data().tree_files())
        if (::rename((from + "/" + file).c_str(), (to + "/" + file).c_str()) != 0)
            return false;
    return true;
}

// Puts the tree's files back where they came from, in directories made afresh, as the
// merge leaves none of them: every side starts each iteration from the same state (new
// directories are slower to rename out of than old ones).
void restore_tree()
{
    std::error_code ignored;  // a directory that still holds the tree stays
    for (int d = 0; d < tree_directories; ++d)
        sfs::remove(data().path() / "tree" / bench_root::directory_name(d), ignored);
    sfs::remove(data().path() / "tree", ignored);
    for (int d = 0; d < tree_directories; ++d)
        sfs::create_directories(data().path() / "tree" / bench_root::directory_name(d));
    rename_all(data().at("merge"), data().at("tree"));
}

void TreeMerge_Move(benchmark::State& state)
{
    loaded_manager manager;
    timed_steps(state, [&] { return manager->Move("tree", "merge", false); }, restore_tree);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 2000);
}

void TreeMerge_RenameLoop(benchmark::State& state)
{
    const std::string tree = data().at("tree");
    const std::string merge = data().at("merge");
    timed_steps(state, [&] { return rename_all(tree, merge); }, restore_tree);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 2000);
}

// The same renames as the merge makes them: each directory read while its entries are
// renamed out of it, then removed at once, as a merge must remove each emptied source
// directory (on ext4 the removal of a just-emptied directory is the expensive part).
void TreeMerge_ReaddirRenameRmdir(benchmark::State& state)
{
    const std::string tree = data().at("tree");
    const std::string merge = data().at("merge");
    timed_steps(state, [&] {
        bool ok = true;
        for (int d = 0; d < tree_directories; ++d) {
            const std::string from = tree + "/" + bench_root::directory_name(d);
            const std::string to = merge + "/" + bench_root::directory_name(d);
            DIR* search = ::opendir(from.c_str());
            while (const dirent* entry = ::readdir(search))
                if (!is_dot_or_dot_dot(entry->d_name))
                    ok = ok && ::rename((from + "/" + entry->d_name).c_str(), (to + "/" + entry->d_name).c_str()) == 0;
            ::closedir(search);
            ok = ok && ::rmdir(from.c_str()) == 0;
        }
        return ok && ::rmdir(tree.c_str()) == 0;
    }, restore_tree);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 2000);
}

}  // namespace

BENCHMARK(Listing_FindFirstFindNext)->Unit(benchmark::kMillisecond);
BENCHMARK(Listing_ReaddirFstatat)->Unit(benchmark::kMillisecond);
BENCHMARK(Listing_ReaddirStatx)->Unit(benchmark::kMillisecond);
BENCHMARK(TreeCopy_Copy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(TreeCopy_CpR)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(TreeMerge_Move)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(TreeMerge_RenameLoop)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(TreeMerge_ReaddirRenameRmdir)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
