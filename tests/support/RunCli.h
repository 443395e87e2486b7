#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace imbrica::test {

struct CliResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs the built imbrica-cli with the arguments (no shell), capturing both streams.
CliResult RunCli(const std::vector<std::string>& args);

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

// Writes a binary PPM from a top-row-first frame of blue-green-red pixels.
void WritePpm(const std::string& path, int32_t width, int32_t height,
              const std::vector<uint8_t>& bgrPixels);

// The whole file, or an empty string when it cannot be read.
std::string ReadFile(const std::string& path);

}  // namespace imbrica::test
