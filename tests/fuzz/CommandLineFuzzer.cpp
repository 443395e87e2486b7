// SPDX-License-Identifier: GPL-3.0-or-later
// imbrica-cli's whole command line, through the real command table, on a tiny picture in a
// scratch folder: the input is split at line ends into arguments. Every run must end with exit
// code 0, 1 or 2, with 1 or 2 whenever a message was shown; a crash, a sanitizer report or an
// ended program is a fault.
//
// Arguments that could reach outside the scratch folder (any "/") are left out, and so are
// runs with more than three "--double", whose frames would only make the fuzzer slow.

#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "cli/CliServices.h"
#include "cli/CommandLine.h"

namespace {

using namespace imbrica;

// The command line's services with ending the program turned into a fault: a 6 x 4 picture
// never runs out of memory.
class FuzzCliServices : public cli::CliServices {
public:
    void ShowMessageBox(const std::string& text, const std::string& title, MessageIcon icon,
                        bool ownedByMainWindow) override {
        m_bShown = true;
        cli::CliServices::ShowMessageBox(text, title, icon, ownedByMainWindow);
    }
    [[noreturn]] void EndProgram(int) override { fuzz::Fail("the program was ended"); }

    bool m_bShown = false;
};

// A 6 x 4 colour picture, as binary PPM.
void WriteFixture(const std::string& path) {
    std::string ppm = "P6\n6 4\n255\n";
    for (int i = 0; i < 6 * 4; ++i) {
        ppm += {char(i * 10), char(200 - i * 7), char(i * i)};
    }
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(ppm.data(), 1, ppm.size(), f);
        std::fclose(f);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool inScratch = chdir(fuzz::ScratchFolder().c_str()) == 0;
    if (!inScratch || size > 4096) {
        return 0;
    }
    std::vector<std::string> words{"imbrica-cli"};
    std::string word;
    int doubles = 0;
    for (size_t i = 0; i <= size; ++i) {
        if (i < size && data[i] != '\n') {
            word += char(data[i]);
            continue;
        }
        if (word.find('/') != std::string::npos) {
            return 0;
        }
        doubles += word.rfind("--double", 0) == 0;
        words.push_back(word);
        word.clear();
    }
    if (doubles > 3 || words.size() > 40) {
        return 0;
    }
    // Each run starts from the same folder: the picture, and nothing a run before wrote.
    fuzz::EmptyScratchFolder();
    WriteFixture("in.ppm");

    std::vector<const char*> argv;
    for (const std::string& w : words) {
        argv.push_back(w.c_str());
    }
    FuzzCliServices services;
    const int code = cli::RunCommandLine(int(argv.size()), argv.data(), services);
    if (code < 0 || code > 2) {
        fuzz::Fail("an exit code other than 0, 1 and 2");
    }
    if (services.m_bShown && code == 0) {
        fuzz::Fail("a message was shown and the exit code is 0");
    }
    return 0;
}
