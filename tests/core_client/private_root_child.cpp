// Runs the core client fixture in a mount namespace of its own, where a test decides what
// lies at /bin, and prints what each step gives, one tab-separated line per step:
//   private_root_child <fixture> [mount <dir>] [read <key>] [core-loaded] [module-core] [unload] ...
// "mount" shows <dir> at /bin (on Debian /usr/bin, which /bin points to). The first line
// is "unavailable\t<reason>" where this process cannot have a mount table of its own.
#include <iostream>
#include <memory>
#include <string>

#include "tests/support/library_loaded.hpp"
#include "tests/core_client/path_reader_fixture.hpp"
#include "tests/support/mount_namespace.hpp"

namespace {

const char own_core_path[] = "/bin/qel-core.so";

void print_answer(const std::string& key, const fixture::path_answer& answer)
{
    std::cout << "read\t" << key << '\t';
    if (answer.found) {
        std::cout << "path\t" << answer.text << '\n';
        return;
    }
    std::cout << "error\t" << answer.error_type << '\t' << answer.text << '\t'
              << (answer.has_pathname ? answer.library_pathname : "(none)") << '\t'
              << answer.throw_function << '\t' << answer.throw_file << '\t' << answer.throw_line << '\n';
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::cerr << "usage: private_root_child <fixture> steps...\n";
        return 2;
    }
    if (auto error = test_support::enter_private_mount_namespace()) {
        std::cout << "unavailable\tno private mount namespace: " << error.message() << '\n';
        return 0;
    }

    std::unique_ptr<test_support::path_reader_fixture> library;
    for (int i = 2; i < argc; ++i) {
        const std::string step = argv[i];
        if (step == "mount" && i + 1 < argc) {
            if (auto error = test_support::bind_directory(argv[++i], "/bin")) {
                std::cout << "unavailable\tno bind mount at /bin: " << error.message() << '\n';
                return 0;
            }
        } else if (step == "read" && i + 1 < argc) {
            if (!library)
                library = std::make_unique<test_support::path_reader_fixture>(argv[1]);
            print_answer(argv[i + 1], library->read(std::stoul(argv[i + 1])));
            ++i;
        } else if (step == "core-loaded") {
            std::cout << "core-loaded\t" << (platform::is_library_loaded(own_core_path) ? "yes" : "no") << '\n';
        } else if (step == "module-core") {
            std::cout << "module-core\t" << (library && library->reader().ModuleCore() ? "set" : "null") << '\n';
        } else if (step == "unload") {
            library.reset();
            std::cout << "unloaded\n";
        } else {
            std::cerr << "unknown step " << step << '\n';
            return 2;
        }
    }
    return 0;
}
