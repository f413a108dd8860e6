// What a copy keeps of its source besides the bytes: every file copy the last-write time
// and the permission bits under the umask, every directory that a tree copy makes its
// source directory's bits under the umask, never wider than the source.
#include <sys/stat.h>
#include <unistd.h>

#include "tests/native_storage/storage_fixture.hpp"
#include "tests/native_storage/unprivileged_child.hpp"

namespace storage_test {

namespace {

std::string last_write_of(const std::string& path)
{
    struct stat status;
    return ::lstat(path.c_str(), &status) == 0 ? seconds_text(status.st_mtim) : "missing";
}

std::string under_umask(mode_t bits, mode_t mask)
{
    return octal_bits(bits & ~mask);
}

// Gives every directory below top back to its owner, so that the tree can go.
void open_up(const sfs::path& top)
{
    std::error_code ignored;
    if (!sfs::is_directory(sfs::symlink_status(top)))
        return;
    sfs::permissions(top, sfs::perms::owner_all, sfs::perm_options::add, ignored);
    for (const auto& entry : sfs::directory_iterator(top))
        open_up(entry.path());
}

// Runs call in a child that holds no privilege over files: root becomes the user nobody
// there, and nobody is given the box and everything in it first. True when call was.
bool without_privileges(const sfs::path& box, const std::function<bool()>& call)
{
    return in_unprivileged_child(call, [&] {
        const uid_t nobody = 65534;
        bool given = ::lchown(box.c_str(), nobody, nobody) == 0;
        for (const auto& entry : sfs::recursive_directory_iterator(box))
            given = given && ::lchown(entry.path().c_str(), nobody, nobody) == 0;
        return given;
    });
}

using KeptAttributes = StorageTest;

TEST_F(KeptAttributes, AFileCopyKeepsTheLastWriteTimeAndTheBitsUnderTheUmask)
{
    const mode_t source_bits = 0754;
    ASSERT_TRUE(initialize());
    for (const mode_t mask : {022, 077}) {
        const scoped_umask umask(mask);
        for (const copy_way& row : ways_to_copy("source")) {
            const std::string name = row.name + " under umask " + under_umask(mask, 0);
            clear_copies(row);
            make_tree(root, {"tree/source=the source's bytes"});
            ASSERT_EQ(0, ::chmod(at("tree/source").c_str(), source_bits));
            set_file_times(at("tree/source"), last_access, last_write);
            EXPECT_TRUE(row.call(manager())) << name;
            EXPECT_EQ("the source's bytes", read_file(at(row.copy))) << name;
            EXPECT_EQ(seconds_text(last_write), last_write_of(at(row.copy))) << name;
            EXPECT_EQ(under_umask(source_bits, mask), permissions_of(at(row.copy))) << name;
        }
    }
}

TEST_F(KeptAttributes, ADirectoryOfATreeCopyTakesItsSourcesBitsUnderTheUmask)
{
    struct case_ {
        const char* name;
        const char* target;
        bool target_exists;  // the tree is merged into it, which keeps its own bits
        bool unprivileged;   // copied by a user whom no right lets write where the bits forbid
    };
    const case_ cases[] = {
        {"a tree copied to a missing target", "copy", false, false},
        {"a tree merged into a directory", "merge", true, false},
        {"a tree copied by a user without privileges", "copy", false, true},
    };
    // Directories by their source bits, deepest last; each holds a file.
    const std::vector<std::pair<std::string, mode_t>> directories = {
        {"", 0750}, {"/private", 0700}, {"/open", 0775}, {"/shut", 0555}, {"/shut/inner", 0500}};
    const mode_t merge_bits = 0711;
    ASSERT_TRUE(initialize());
    for (const mode_t mask : {022, 077}) {
        const scoped_umask umask(mask);
        for (const case_& row : cases) {
            const std::string name = std::string(row.name) + " under umask " + under_umask(mask, 0);
            const std::string target = row.target;
            open_up(root);
            sfs::remove_all(at("tree"));
            sfs::remove_all(at(target));
            for (const auto& directory : directories)
                make_tree(root, {"tree" + directory.first + "/file=in tree" + directory.first});
            for (auto directory = directories.rbegin(); directory != directories.rend(); ++directory)
                ASSERT_EQ(0, ::chmod(at("tree" + directory->first).c_str(), directory->second));
            if (row.target_exists) {
                sfs::create_directory(at(target));
                ASSERT_EQ(0, ::chmod(at(target).c_str(), merge_bits));
            }
            const tree source = snapshot(at("tree"));
            const auto copy = [&] { return manager().Copy("tree", target.c_str(), false); };
            EXPECT_TRUE(row.unprivileged ? without_privileges(box.path(), copy) : copy()) << name;
            EXPECT_EQ(source, snapshot(at(target))) << name;
            EXPECT_EQ(under_umask(row.target_exists ? merge_bits : directories[0].second, row.target_exists ? 0 : mask),
                      permissions_of(at(target)))
                << name << ": the top";
            for (std::size_t i = 1; i < directories.size(); ++i)
                EXPECT_EQ(under_umask(directories[i].second, mask), permissions_of(at(target + directories[i].first)))
                    << name << ": " << directories[i].first;
        }
    }
    open_up(root);
}

}  // namespace

}  // namespace storage_test
