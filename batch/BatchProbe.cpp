// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/BatchProbe.h"

#include <sys/wait.h>

#include <cerrno>
#include <fstream>

#include "batch/ChildProcess.h"

namespace imbrica {

namespace {

// The word before kNotAnOptionHere at the start of a line of errors, when it is an option.
std::string UnknownOption(const std::string& errors) {
    // For "--treshold is not an option here" the phrase is found at 10 and no newline comes before
    // it, so the word is the first 10 characters. Only the first match is looked at.
    const size_t at = errors.find(kNotAnOptionHere);
    if (at == std::string::npos) {
        return {};
    }
    const size_t line = errors.rfind('\n', at);
    const std::string word = errors.substr(line == std::string::npos ? 0 : line + 1,
                                           at - (line == std::string::npos ? 0 : line + 1));
    // Text before the phrase that does not begin with "--" gives an empty string.
    return word.rfind("--", 0) == 0 ? word : std::string();
}

}  // namespace

BatchProbe ProbeBatchCommand(const std::string& program, const BatchCommandSpec& spec,
                             const std::string& scratch,
                             const std::vector<std::string>& environment) {
    const std::string picture = scratch + "/probe.ppm";
    // The stream is a temporary, closed at the end of this statement, so the picture is written
    // out before the child starts.
    std::ofstream(picture, std::ios::binary) << BatchProbePicture();
    const std::string out = scratch + "/probe.out";
    const std::string err = scratch + "/probe.err";
    BatchProbe probe;
    const pid_t pid =
        StartChild(program, BatchCommandArgs(spec, picture, scratch + "/probe-output", 0, false),
                   out, err, environment);
    int status = 0;
    pid_t waited = -1;
    // A signal can interrupt the wait, which is then repeated. A child that did not start is not
    // waited for.
    while (pid >= 0 && (waited = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
    }
    if (waited != pid || pid < 0) {
        return probe;
    }
    probe.ran = true;
    // The exit status means something only after a normal exit. Other failures leave usage false,
    // and Plan goes on.
    probe.usage = WIFEXITED(status) && WEXITSTATUS(status) == 2;
    if (probe.usage) {
        probe.errors = ReadWholeFile(err);
        probe.unknownOption = UnknownOption(probe.errors);
    }
    return probe;
}

}  // namespace imbrica
