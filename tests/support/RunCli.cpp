// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/RunCli.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace imbrica::test {

namespace {

// Runs programs as child processes for the tests and reads and writes the small files they
// exchange. The blocking runners are thin wrappers over Run, which forks, sets up the child, waits
// for it and gathers its streams, exit code and read count. StartCli forks by itself and leaves
// the waiting to its caller. Captured output lives in a TempDir that goes away when Run returns,
// so it is read into the result first.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// At most one stream is a pipe; the error stream goes to a file even with intoPipe. So draining
// that single pipe is enough, and a child that fills the other stream cannot block.
CliResult Run(const std::string& program, const std::vector<std::string>& args,
              uint64_t addressSpaceLimit, bool intoPipe, const std::string& workingFolder = {},
              const std::string& groupProcs = {}) {
    TempDir dir;
    const std::string outPath = dir.File("stdout"), errPath = dir.File("stderr");
    std::vector<std::string> argvStrings{program};
    argvStrings.insert(argvStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // argv points into argvStrings, so that vector must not change from here until the exec.
    for (std::string& a : argvStrings) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);

    CliResult result;
    int ends[2] = {-1, -1};
    if (intoPipe && pipe(ends) != 0) {
        return result;
    }
    const pid_t pid = fork();
    // The child leaves through _exit, which skips the exit handlers and stdio buffers inherited
    // from the test process. Code 126 means the setup failed, 127 that the program could not be
    // started.
    if (pid == 0) {
        const int in = open("/dev/null", O_RDONLY);
        const int out =
            intoPipe ? ends[1] : open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (intoPipe) {
            close(ends[0]);
        }
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 ||
            dup2(err, 2) < 0) {
            _exit(126);
        }
        // This comes after the output files are opened but before the exec, so a relative program
        // path containing a slash is looked up from the new folder.
        if (!workingFolder.empty() && chdir(workingFolder.c_str()) != 0) {
            _exit(126);
        }
        // The child enters the group itself, so the program runs there from its first instruction.
        // std::endl flushes, which makes a refused write show in the stream's state.
        if (!groupProcs.empty()) {
            std::ofstream procs(groupProcs);
            procs << getpid() << std::endl;
            if (!procs) {
                _exit(126);
            }
        }
        if (addressSpaceLimit > 0) {
            // The hard limit is lowered too, so an unprivileged program cannot raise its cap
            // again.
            const rlimit limit{addressSpaceLimit, addressSpaceLimit};
            setrlimit(RLIMIT_AS, &limit);
        }
        execvp(program.c_str(), argv.data());
        _exit(127);
    }
    if (intoPipe) {
        // While the parent holds a write end, read would never report the end of the output.
        close(ends[1]);
        char buffer[65536];
        // The pipe is emptied before waiting: a child with more output than the pipe holds would
        // otherwise never end. An interrupted read is tried again; other errors end the loop.
        for (ssize_t n; (n = read(ends[0], buffer, sizeof buffer)) != 0;) {
            if (n > 0) {
                result.out.append(buffer, size_t(n));
            } else if (errno != EINTR) {
                break;
            }
        }
        close(ends[0]);
    }
    // If fork failed, exitCode keeps its -1.
    if (pid > 0) {
        // An ended child's counters stay readable until it is reaped.
        siginfo_t info{};
        if (waitid(P_PID, id_t(pid), &info, WEXITED | WNOWAIT) == 0) {
            std::ifstream io("/proc/" + std::to_string(pid) + "/io");
            for (std::string key; io >> key;) {
                if (key == "rchar:") {
                    io >> result.bytesRead;
                    break;
                }
            }
        }
        int status = 0;
        waitpid(pid, &status, 0);
        // A death by signal is reported as shells do: signal 9 gives 137.
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    if (!intoPipe) {
        result.out = Slurp(outPath);
    }
    result.err = Slurp(errPath);
    return result;
}

}  // namespace

CliResult RunCli(const std::vector<std::string>& args, uint64_t addressSpaceLimit) {
    return Run(IMBRICA_CLI, args, addressSpaceLimit, false);
}

// Returns -1 when fork fails. Standard output and input are inherited from the test, and the
// caller must reap the child.
int StartCli(const std::vector<std::string>& args, const std::vector<std::string>& environment) {
    std::vector<std::string> all{IMBRICA_CLI};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<std::string> entries = environment;
    const pid_t child = fork();
    if (child == 0) {
        std::vector<char*> argv;
        for (std::string& a : all) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        for (std::string& entry : entries) {
            // putenv keeps the pointer rather than a copy, so the strings must live until the
            // exec.
            putenv(entry.data());
        }
        if (!freopen("/dev/null", "w", stderr)) {
            _exit(127);
        }
        execv(IMBRICA_CLI, argv.data());
        _exit(127);
    }
    return child;
}

CliResult RunCliIntoPipe(const std::vector<std::string>& args) {
    return Run(IMBRICA_CLI, args, 0, true);
}

CliResult RunProgram(const std::string& program, const std::vector<std::string>& args) {
    return Run(program, args, 0, false);
}

CliResult RunCliIn(const std::string& workingFolder, const std::vector<std::string>& args) {
    return Run(IMBRICA_CLI, args, 0, false, workingFolder);
}

CliResult RunCliInGroup(const std::vector<std::string>& args, const std::string& groupProcs) {
    return Run(IMBRICA_CLI, args, 0, false, {}, groupProcs);
}

// GCC defines the macro, while Clang answers through __has_feature. That test is nested because a
// preprocessor without __has_feature could not parse the call.
bool BuiltWithAddressSanitizer() {
#if defined(__SANITIZE_ADDRESS__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return true;
#else
    return false;
#endif
#else
    return false;
#endif
}

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "imbrica-test-XXXXXX").string();
    // mkdtemp fills in the X's in place. On failure m_path stays empty, which tells the destructor
    // to remove nothing.
    if (mkdtemp(pattern.data())) {
        m_path = pattern;
    }
}

TempDir::~TempDir() {
    std::error_code ignored;
    if (!m_path.empty()) {
        std::filesystem::remove_all(m_path, ignored);
    }
}

void WritePpm(const std::string& path, int32_t width, int32_t height,
              const std::vector<uint8_t>& bgrPixels) {
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << width << " " << height << "\n255\n";
    // Bytes after the last whole pixel are dropped: 7 bytes give two pixels. The header's size is
    // not checked against the data.
    for (size_t i = 0; i + 2 < bgrPixels.size(); i += 3) {
        const char rgb[3] = {char(bgrPixels[i + 2]), char(bgrPixels[i + 1]), char(bgrPixels[i])};
        out.write(rgb, 3);
    }
}

// Splits on white space only; quotes have no special meaning.
std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;) {
        words.push_back(word);
    }
    return words;
}

void WriteGreyPpm(const std::string& path, int32_t width, int32_t height,
                  const std::function<int(int x, int y)>& grey) {
    std::vector<uint8_t> frame;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Levels wrap modulo 256, so 256 becomes 0.
            frame.insert(frame.end(), 3, uint8_t(grey(x, y)));
        }
    }
    WritePpm(path, width, height, frame);
}

std::vector<int> ReadPgm(const std::string& path, int32_t width, int32_t height) {
    const std::string data = Slurp(path);
    const std::string header =
        "P5\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    // The header must match byte for byte, so a PGM with a comment line is rejected. A 6 x 5
    // picture has 11 header bytes and 30 pixels, 41 in total.
    if (data.size() != header.size() + size_t(width) * size_t(height) ||
        data.compare(0, header.size(), header) != 0) {
        return {};
    }
    std::vector<int> pixels;
    for (size_t i = header.size(); i < data.size(); ++i) {
        // Without the cast, a level of 200 would read as -56 where char is signed.
        pixels.push_back(uint8_t(data[i]));
    }
    return pixels;
}

std::string ReadFile(const std::string& path) {
    return Slurp(path);
}

}  // namespace imbrica::test
