// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/ChildProcess.h"

#include <fcntl.h>
#include <limits.h>
#include <spawn.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

// Starts a program with posix_spawn, its output going to files that ReadWholeFile can read back
// later. StartChild returns as soon as the child is started, so the caller has to wait for the pid
// before it takes those files as complete. OwnExecutable finds the path of the running program
// through /proc, as Linux provides it.
extern char** environ;

namespace imbrica {

pid_t StartChild(const std::string& program, const std::vector<std::string>& args,
                 const std::string& outFile, const std::string& errFile,
                 const std::vector<std::string>& extraEnvironment) {
    // posix_spawn wants pointers to mutable characters, hence the copies. The list is complete
    // before pointers are taken, since growing it could move the strings.
    std::vector<std::string> argStrings{program};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argStrings) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    std::vector<std::string> environmentStrings = extraEnvironment;
    std::vector<char*> environment;
    for (std::string& e : environmentStrings) {
        environment.push_back(e.data());
    }
    for (char** e = environ; *e; ++e) {
        bool replaced = false;
        for (const std::string& extra : extraEnvironment) {
            // The name keeps its "=", so an extra "TMPDIR=/x" replaces TMPDIR but not TMPDIR2.
            // Each extra entry must hold an "=": without one, npos + 1 wraps to 0 and the empty
            // name matches every inherited entry.
            const std::string name = extra.substr(0, extra.find('=') + 1);
            replaced = replaced || std::string(*e).rfind(name, 0) == 0;
        }
        if (!replaced) {
            environment.push_back(*e);
        }
    }
    environment.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    pid_t pid = -1;
    const int failed =
        posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environment.data());
    posix_spawn_file_actions_destroy(&actions);
    // Failure is a nonzero error number, and pid is then not to be relied on.
    return failed ? -1 : pid;
}

std::string OwnExecutable() {
    char path[PATH_MAX];
    // readlink adds no terminating zero, so the string is built from the returned length.
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, size_t(n)) : std::string();
}

std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace imbrica
