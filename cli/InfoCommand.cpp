// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdio>

#include "cli/Command.h"
#include "cli/FrameOptions.h"
#include "frame/FrameAt.h"

namespace imbrica::cli {

namespace {

// Prints a picture's or clip's size and, where they apply, its frame count, rate and duration.
// Register binds the options to the members, and Run reads them after parsing, with FrameOptions
// loading the input and applying the steps, so the printed size is the one after doubling and
// cropping.
class InfoCommand : public Command {
public:
    CLI::App* Register(CLI::App& app) override {
        CLI::App* info = app.add_subcommand(
            "info",
            "print \"WIDTH HEIGHT\" of the frame, and \"frames N\" after it for a clip whose "
            "container states its frame count, then \"rate R duration D\" for a clip (pictures a "
            "second and seconds, 0 where the container states neither)");
        info->add_option("INPUT", m_input, "media file")->required();
        m_frame.Register(*info);
        info->add_flag("--count-frames", m_bCount,
                       "count the pictures by decoding the whole clip (for containers that state "
                       "no count)");
        return info;
    }

    int Run(CliServices& services) override {
        // The size is read from a still's header where it states it: nothing is decoded.
        CFrameSource source(services);
        // Prepare has already shown the reason, so only the exit code is left to give.
        if (!m_frame.Prepare(source, services, m_input, true)) {
            return kExitFailure;
        }
        // A negative count stands for "none to print", which is what a still starts with.
        int64_t count = source.IsStill() ? -1 : source.StatedFrameCount();
        if (m_bCount) {
            // Counting works from the file name, so --frame and the steps do not affect it; its
            // result replaces the stated count.
            count = CountFrames(m_input);
        }
        if (count >= 0) {
            std::printf("%d %d frames %lld\n", source.Width(), source.Height(), (long long)count);
        } else {
            std::printf("%d %d\n", source.Width(), source.Height());
        }
        if (!source.IsStill()) {
            // Six significant digits print 30000/1001 as 29.97; the duration keeps three decimals,
            // as in 10.000.
            std::printf("rate %.6g duration %.3f\n", source.Timing().frameRate,
                        source.Timing().duration);
        }
        return kExitSuccess;
    }

private:
    std::string m_input;
    FrameOptions m_frame;
    bool m_bCount = false;
};

}  // namespace

std::unique_ptr<Command> MakeInfoCommand() {
    return std::make_unique<InfoCommand>();
}

}  // namespace imbrica::cli
