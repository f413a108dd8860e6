#pragma once

// A table whose rows run in a child with a mount table of its own, so that the file
// systems it mounts end with it: the child writes what each row gave as lines of text,
// and the parent judges them.
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <sstream>
#include <string>

#include "tests/native_storage/storage_fixture.hpp"
#include "tests/support/mount_namespace.hpp"

namespace storage_test {

// What one row gave, as the child saw it: the result, the root's tree (or nothing, where
// the row lists none), and what the row wanted and found of a file.
struct outcome {
    bool result = false;
    tree after;
    std::string wanted;
    std::string found;
};

using report = std::map<std::string, outcome>;

inline void write_all(int fd, const std::string& text)
{
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0)
            return;
        done += static_cast<std::size_t>(n);
    }
}

// A row's lines, as the child writes them: "row <name>", "result <0|1>", then
// "= <tree line>" for each line of after and "end". extra ("wanted <text>" and
// "found <text>" lines) goes before "end".
inline std::string row_text(const char* name, bool result, const tree& after, const std::string& extra = std::string())
{
    std::string text = std::string("row ") + name + "\nresult " + (result ? "1" : "0") + "\n";
    for (const std::string& line : after)
        text += "= " + line + "\n";
    return text + extra + "end\n";
}

inline report parse(const std::string& text, std::string& unavailable)
{
    report rows;
    std::istringstream lines(text);
    std::string line;
    outcome* current = nullptr;
    while (std::getline(lines, line)) {
        if (line.rfind("unavailable ", 0) == 0)
            unavailable = line.substr(12);
        else if (line.rfind("row ", 0) == 0)
            current = &rows[line.substr(4)];
        else if (current && line.rfind("result ", 0) == 0)
            current->result = line == "result 1";
        else if (current && line.rfind("= ", 0) == 0)
            current->after.insert(line.substr(2));
        else if (current && line.rfind("wanted ", 0) == 0)
            current->wanted = line.substr(7);
        else if (current && line.rfind("found ", 0) == 0)
            current->found = line.substr(6);
    }
    return rows;
}

// Runs body in a child with a mount table of its own, so that its mounts end with it, and
// gives its rows; unavailable says why there were none. body answers the rows' lines or
// "unavailable <why>".
inline report rows_of_child(const std::function<std::string()>& body, std::string& unavailable)
{
    int pipe_ends[2];
    if (::pipe(pipe_ends) != 0) {
        ADD_FAILURE() << "no pipe";
        return report();
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe_ends[0]);
        const std::error_code error = test_support::enter_private_mount_namespace();
        write_all(pipe_ends[1], error ? "unavailable " + error.message() + "\n" : body());
        ::_exit(0);
    }
    ::close(pipe_ends[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; child > 0 && (n = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    ::close(pipe_ends[0]);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        ADD_FAILURE() << "the child ended with " << status;
        return report();
    }
    return parse(text, unavailable);
}

// The row of that name, or a failure that names it.
inline const outcome* row_of(const report& rows, const std::string& name)
{
    const auto found = rows.find(name);
    if (found == rows.end()) {
        ADD_FAILURE() << name << ": no such row from the child";
        return nullptr;
    }
    return &found->second;
}

// A row that copied or moved a file and succeeded: the file stands at the tree line
// `landed`, its source's line `source` is there only where the source stays, and what the
// row wanted of the file is what it found.
inline void expect_landed(const report& rows, const std::string& name, const std::string& landed,
                          const std::string& source, bool source_stays)
{
    const outcome* found = row_of(rows, name);
    if (!found)
        return;
    EXPECT_TRUE(found->result) << name;
    EXPECT_EQ(1u, found->after.count(landed)) << name;
    EXPECT_EQ(source_stays ? 1u : 0u, found->after.count(source)) << name;
    EXPECT_EQ(found->wanted, found->found) << name;
}

}  // namespace storage_test
