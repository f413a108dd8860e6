#pragma once

#include <filesystem>
#include <random>
#include <string>

namespace test_support {

// A fresh directory below a base directory, the system's temporary directory unless another
// is named, removed with its tree.
class temp_dir {
public:
    // The prefix tells whose directory it is among the base's other files; another base
    // gives a test another file system, such as the one in memory at /dev/shm.
    explicit temp_dir(const std::string& prefix = "qel-test-",
                      const std::filesystem::path& base = std::filesystem::temp_directory_path())
    {
        std::random_device seed;
        std::mt19937_64 random(seed());
        do {
            path_ = base / (prefix + std::to_string(random()));
        } while (!std::filesystem::create_directory(path_));
    }
    temp_dir(const temp_dir&) = delete;
    temp_dir& operator=(const temp_dir&) = delete;
    ~temp_dir()
    {
        std::error_code ignored;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(path_, ignored);
    }

    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.string(); }
    std::string operator/(const std::string& relative) const { return (path_ / relative).string(); }

    // Makes a directory below it, and any missing on the way; gives its path.
    std::filesystem::path make_directories(const std::string& relative) const
    {
        std::filesystem::create_directories(path_ / relative);
        return path_ / relative;
    }

private:
    std::filesystem::path path_;
};

// A root inside a temporary box, so that a path leading out of the root stays in the box,
// where a test can look for it.
struct boxed_root {
    temp_dir box;
    std::filesystem::path root = box.make_directories("root");
};

}  // namespace test_support
