#pragma once

#include <filesystem>
#include <random>
#include <string>

namespace test_support {

// A fresh directory below the system's temporary directory, removed with its tree.
class temp_dir {
public:
    temp_dir()
    {
        std::random_device seed;
        std::mt19937_64 random(seed());
        auto base = std::filesystem::temp_directory_path();
        do {
            path_ = base / ("qel-test-" + std::to_string(random()));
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

private:
    std::filesystem::path path_;
};

}  // namespace test_support
