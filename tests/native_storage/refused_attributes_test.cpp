// Copies and moves onto file systems that refuse to set attributes: FAT and exFAT, sshfs,
// a mount owned by someone else. This program's own fchown, fchmod and futimens stand in
// for the C library's, in qel-storage.so as well (stand_ins.hpp; the library sets
// attributes through no other call), and answer as a row says. Every copy and move must
// still succeed with its bytes, keep what was not refused, and never leave set-ID bits
// that act for the mover. The sources lie on a file system in memory mounted inside the
// root, in a child with a mount table of its own, so that every move copies.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "tests/native_storage/rows_in_child.hpp"
#include "tests/native_storage/stand_ins.hpp"

namespace {

using storage_test::fail_with;
using storage_test::next_named;

// What the stand-ins answer: 0 passes the call on, else that error.
struct refusals {
    int owner = 0;  // fchown that names an owner
    int group = 0;  // fchown of the group alone
    int mode = 0;   // fchmod
    int times = 0;  // futimens
};

refusals refusing;  // nothing refused outside a row's call

}  // namespace

QEL_TEST_EXPORT int fchown(int fd, uid_t owner, gid_t group)
{
    static const auto next = next_named<int(int, uid_t, gid_t)>("fchown");
    const int error = owner == static_cast<uid_t>(-1) ? refusing.group : refusing.owner;
    return error != 0 ? fail_with(error) : next(fd, owner, group);
}

QEL_TEST_EXPORT int fchmod(int fd, mode_t mode)
{
    static const auto next = next_named<int(int, mode_t)>("fchmod");
    return refusing.mode != 0 ? fail_with(refusing.mode) : next(fd, mode);
}

QEL_TEST_EXPORT int futimens(int fd, const struct timespec times[2])
{
    static const auto next = next_named<int(int, const struct timespec*)>("futimens");
    return refusing.times != 0 ? fail_with(refusing.times) : next(fd, times);
}

namespace storage_test {

namespace {

// One way to copy or move a file of the mount at "mnt" into the root: the source holds
// "bytes of s" and lies at mnt/s, or at mnt/tree/s for a way that takes the tree.
struct way {
    const char* name;
    const char* source;
    const char* target;
    bool moves;
    const char* directory;  // the directory that a tree copy makes, or null
    std::function<bool(storage::IManager&)> call;
};

const way ways[] = {
    {"CopyFile", "mnt/s", "copy", false, nullptr, [](storage::IManager& m) { return m.CopyFile("mnt/s", "copy"); }},
    {"Copy of a file to a free name", "mnt/s", "copy", false, nullptr,
     [](storage::IManager& m) { return m.Copy("mnt/s", "copy", false); }},
    {"Copy of a file over a file", "mnt/s", "old", false, nullptr,
     [](storage::IManager& m) { return m.Copy("mnt/s", "old", true); }},
    {"Copy of a tree", "mnt/tree/s", "tree-copy/s", false, "tree-copy",
     [](storage::IManager& m) { return m.Copy("mnt/tree", "tree-copy", false); }},
    {"Move to a free name", "mnt/s", "moved", true, nullptr,
     [](storage::IManager& m) { return m.Move("mnt/s", "moved", false); }},
    {"Move over a file", "mnt/s", "old", true, nullptr, [](storage::IManager& m) { return m.Move("mnt/s", "old", true); }},
    {"Rename", "mnt/s", "moved", true, nullptr, [](storage::IManager& m) { return m.Rename("mnt/s", "moved"); }},
    {"Move of a tree merged into a directory", "mnt/tree/s", "dir/s", true, nullptr,
     [](storage::IManager& m) { return m.Move("mnt/tree", "dir", false); }},
};

// Set-user-ID, set-group-ID and sticky: what must not act for the mover.
constexpr mode_t source_bits = 07755;
// Without the owner's write bit, so that a tree copy gives the directory its bits at the end.
constexpr mode_t tree_bits = 0555;
// Narrower than the sources' bits, so that bits made under it show.
constexpr mode_t umask_bits = 077;
const uid_t other_owner = 1234;
const gid_t other_group = 4321;

// What a copy or move kept of a file: its bits, its owner, and which of its source's
// times it has.
std::string attributes_text(mode_t bits, uid_t owner, gid_t group, bool access_kept, bool write_kept)
{
    return "bits " + octal_bits(bits) + " owner " + std::to_string(owner) + ":" + std::to_string(group) + " access "
         + (access_kept ? "kept" : "new") + " write " + (write_kept ? "kept" : "new");
}

bool same_time(const struct timespec& a, const struct timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

std::string attributes_of(const std::string& path)
{
    struct stat status;
    if (::lstat(path.c_str(), &status) != 0)
        return "missing";
    return attributes_text(status.st_mode, status.st_uid, status.st_gid, same_time(status.st_atim, last_access),
                           same_time(status.st_mtim, last_write));
}

// What the row should find: the file system gives what it refuses to set; a new file
// is made with the source's bits under the umask, without set-ID bits, and is the mover's.
std::string wanted_attributes(const way& through, const refusals& refused, const struct stat& source)
{
    const mode_t made = source.st_mode & 0777 & ~umask_bits;
    const bool times = refused.times == 0;
    std::string text;
    if (!through.moves) {
        text = attributes_text(made, ::geteuid(), ::getegid(), false, times);
    } else {
        const bool owner = refused.owner == 0;
        const mode_t bits = refused.mode != 0 ? made : owner ? source.st_mode : source.st_mode & 0777;
        text = attributes_text(bits, owner ? source.st_uid : ::geteuid(),
                               owner || refused.group == 0 ? source.st_gid : ::getegid(), times, times);
    }
    if (through.directory)
        text += " directory " + octal_bits((refused.mode != 0 ? tree_bits | S_IRWXU : tree_bits) & ~umask_bits);
    return text;
}

class RefusedAttributes : public StorageTest {
protected:
    // The sources afresh in the mount, someone else's where this process may say so, and
    // no target but an older file and a directory to merge into. Empty, or what is missing.
    std::string lay_out()
    {
        ::chmod(at("tree-copy").c_str(), 0700);  // so that it can go
        for (const char* old : {"copy", "old", "moved", "tree-copy", "dir", "mnt/s", "mnt/tree"})
            sfs::remove_all(at(old));
        make_tree(root, {"old=an older file", "dir/", "mnt/s=bytes of s", "mnt/tree/s=bytes of s"});
        for (const char* file : {"mnt/s", "mnt/tree/s"}) {
            const std::string path = at(file);
            // Without the right (EPERM), or in a user namespace that maps no other (EINVAL),
            // the file stays this process's own.
            if (::lchown(path.c_str(), other_owner, other_group) != 0 && errno != EPERM && errno != EINVAL)
                return "no lchown";
            if (::chmod(path.c_str(), source_bits) != 0)
                return "no chmod";
            set_file_times(path, last_access, last_write);
        }
        return ::chmod(at("mnt/tree").c_str(), tree_bits) == 0 ? "" : "no chmod";
    }
};

TEST_F(RefusedAttributes, EveryCopyAndMoveSucceedsWithItsBytesAndKeepsWhatIsAllowed)
{
    struct refused_errno {
        int error;
        const char* name;
    };
    const refused_errno errors[] = {{EPERM, "EPERM"}, {EACCES, "EACCES"}, {ENOSYS, "ENOSYS"}};
    struct case_ {
        const char* name;
        bool owner, group, mode, times;
    };
    const case_ cases[] = {
        {"the owner refused", true, false, false, false},
        {"the owner and the group refused", true, true, false, false},
        {"the mode refused", false, false, true, false},
        {"the times refused", false, false, false, true},
        {"everything refused", true, true, true, true},
    };
    struct row {
        std::string name;
        const way* through;
        refusals refused;
    };
    std::vector<row> rows;
    for (const refused_errno& error : errors) {
        for (const case_& refusal : cases) {
            const refusals refused = {refusal.owner ? error.error : 0, refusal.group ? error.error : 0,
                                      refusal.mode ? error.error : 0, refusal.times ? error.error : 0};
            for (const way& through : ways)
                rows.push_back({std::string(through.name) + ", " + refusal.name + " with " + error.name, &through,
                                refused});
        }
    }
    ASSERT_TRUE(initialize());
    make_tree(root, {"mnt/"});
    std::string unavailable;
    const report found = rows_of_child([&]() -> std::string {
        const scoped_umask umask(umask_bits);
        if (const std::error_code error = test_support::mount_memory_file_system(at("mnt").c_str()))
            return "unavailable " + error.message() + "\n";
        std::string text;
        for (const row& each : rows) {
            if (const std::string missing = lay_out(); !missing.empty())
                return "unavailable " + missing + "\n";
            struct stat source;
            if (::lstat(at(each.through->source).c_str(), &source) != 0)
                return "unavailable no source\n";
            refusing = each.refused;
            const bool result = each.through->call(manager());
            refusing = refusals();
            std::string attributes = attributes_of(at(each.through->target));
            if (each.through->directory)
                attributes += " directory " + permissions_of(at(each.through->directory));
            text += row_text(each.name.c_str(), result, snapshot(root),
                             "wanted " + wanted_attributes(*each.through, each.refused, source) + "\nfound "
                                 + attributes + "\n");
        }
        return text;
    }, unavailable);
    if (!unavailable.empty())
        GTEST_SKIP() << "no file system of our own: " << unavailable;
    for (const row& each : rows)
        expect_landed(found, each.name, std::string(each.through->target) + "=bytes of s",
                      std::string(each.through->source) + "=bytes of s", !each.through->moves);
}

}  // namespace

}  // namespace storage_test
