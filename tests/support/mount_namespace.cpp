#include "tests/support/mount_namespace.hpp"

#include <cerrno>
#include <fstream>
#include <string>

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace test_support {

namespace {

std::error_code last_error()
{
    return std::error_code(errno, std::system_category());
}

bool write_file(const std::string& path, const std::string& text)
{
    std::ofstream file(path);
    file << text;
    file.flush();
    return static_cast<bool>(file);
}

// Without the right to make a mount namespace, a user namespace in which the caller is
// root grants it for the new namespace only.
std::error_code enter_user_and_mount_namespace()
{
    const auto uid = ::getuid();
    const auto gid = ::getgid();
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
        return last_error();
    if (!write_file("/proc/self/setgroups", "deny") ||
        !write_file("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1\n") ||
        !write_file("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1\n"))
        return std::make_error_code(std::errc::permission_denied);
    return {};
}

}  // namespace

std::error_code enter_private_mount_namespace()
{
    if (::unshare(CLONE_NEWNS) != 0) {
        if (errno != EPERM)
            return last_error();
        if (auto error = enter_user_and_mount_namespace())
            return error;
    }
    // Shared mounts would carry our bind mounts back to the parent's table.
    if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return last_error();
    return {};
}

std::error_code bind_directory(const char* source, const char* target)
{
    if (::mount(source, target, nullptr, MS_BIND, nullptr) != 0)
        return last_error();
    return {};
}

std::error_code pin_file(const char* path)
{
    if (::mount(path, path, nullptr, MS_BIND, nullptr) != 0)
        return last_error();
    return {};
}

std::error_code mount_memory_file_system(const char* target)
{
    if (::mount("qel-test", target, "tmpfs", 0, nullptr) != 0)
        return last_error();
    return {};
}

std::error_code remount_read_only(const char* target)
{
    if (::mount(nullptr, target, nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
        return last_error();
    return {};
}

}  // namespace test_support
