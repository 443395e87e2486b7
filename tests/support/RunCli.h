// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace imbrica::test {

struct CliResult {
    int exitCode = -1;
    std::string out;
    std::string err;
    // Bytes the program read through read() and its kin (the "rchar" of /proc/PID/io), taken
    // when it has ended; -1 where the system does not tell.
    int64_t bytesRead = -1;
};

// Runs the built imbrica-cli with the arguments (no shell), capturing both streams. A non-zero
// addressSpaceLimit caps the child's address space (RLIMIT_AS) in bytes.
CliResult RunCli(const std::vector<std::string>& args, uint64_t addressSpaceLimit = 0);

// The same with standard output a pipe the caller reads, as in `imbrica-cli ... | next`.
CliResult RunCliIntoPipe(const std::vector<std::string>& args);

// The same run from another working folder, where relative names are read.
CliResult RunCliIn(const std::string& workingFolder, const std::vector<std::string>& args);
// The same run in a control group: its pid is written to groupProcs (a group's cgroup.procs)
// before the program starts.
CliResult RunCliInGroup(const std::vector<std::string>& args, const std::string& groupProcs);
// Starts the built imbrica-cli with the arguments and its standard error going nowhere, with
// "NAME=value" entries added to its environment, and returns at once: its process id, for a
// test that stops it itself.
int StartCli(const std::vector<std::string>& args,
             const std::vector<std::string>& environment = {});
// Any program found on the PATH, run the same way.
CliResult RunProgram(const std::string& program, const std::vector<std::string>& args);

// True when this build runs under the address sanitizer, whose shadow memory needs more address
// space than any useful cap allows.
bool BuiltWithAddressSanitizer();

// A fresh empty folder under the system's temporary folder, removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return m_path; }
    std::string File(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// The words of a command line: "--row 3 --bins 2" gives {"--row", "3", "--bins", "2"}.
std::vector<std::string> Words(const std::string& line);

// Writes a binary PPM from a top-row-first frame of blue-green-red pixels.
void WritePpm(const std::string& path, int32_t width, int32_t height,
              const std::vector<uint8_t>& bgrPixels);

// A grey PPM, red = green = blue = grey(x, y): its HSI intensity (slot 3) is the grey level.
void WriteGreyPpm(const std::string& path, int32_t width, int32_t height,
                  const std::function<int(int x, int y)>& grey);

// The pixels of a binary PGM of that size; empty when the file is not exactly that.
std::vector<int> ReadPgm(const std::string& path, int32_t width, int32_t height);

// The whole file, or an empty string when it cannot be read.
std::string ReadFile(const std::string& path);

}  // namespace imbrica::test
