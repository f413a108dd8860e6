// Every library the build makes exports its factories and nothing else.
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

namespace {

// A library's path and the complete set of names it is to export.
struct module_entry {
    std::string path;
    std::set<std::string> exports;
};

// Reads one library a line, the path first and then its symbols, split at blanks: "x.so A B" gives
// x.so with A and B. Blank lines are skipped, and a manifest that can't be opened gives an empty
// list.
std::vector<module_entry> read_manifest()
{
    std::vector<module_entry> modules;
    std::ifstream manifest(QEL_MODULE_MANIFEST);
    for (std::string line; std::getline(manifest, line);) {
        std::istringstream fields(line);
        module_entry entry;
        fields >> entry.path;
        for (std::string symbol; fields >> symbol;)
            entry.exports.insert(symbol);
        if (!entry.path.empty())
            modules.push_back(entry);
    }
    return modules;
}

std::set<std::string> defined_dynamic_symbols(const std::string& path)
{
    std::set<std::string> symbols;
    FILE* nm = ::popen(("nm -D --defined-only '" + path + "'").c_str(), "r");
    if (!nm)
        return symbols;
    char line[4096];
    // Only lines with address, type and name count.
    while (std::fgets(line, sizeof line, nm)) {
        std::istringstream fields(line);
        std::string address, type, name;
        if (fields >> address >> type >> name)
            symbols.insert(name);
    }
    EXPECT_EQ(0, ::pclose(nm)) << "nm failed on " << path;
    return symbols;
}

}  // namespace

TEST(Exports, EveryModuleExportsExactlyItsFactories)
{
    auto modules = read_manifest();
    // Without this an empty manifest would pass, as the loop would check nothing.
    ASSERT_GE(modules.size(), 4u);
    for (const auto& module : modules)
        EXPECT_EQ(module.exports, defined_dynamic_symbols(module.path)) << module.path;
}
