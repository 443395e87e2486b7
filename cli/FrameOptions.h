// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <CLI/CLI.hpp>

#include <string>
#include <vector>

#include "cli/CliServices.h"
#include "frame/FrameRect.h"
#include "frame/FrameSource.h"

namespace imbrica::cli {

// One frame option as given on the command line: "x 2", or a crop to a rectangle.
struct FrameStep {
    bool isDouble = false;
    FrameRect crop;
};

// Parses "L,T,R,B"; false when it is not four integers.
bool ParseCrop(const std::string& text, FrameRect& rect);

// --frame, and --double and --crop of one subcommand, kept in the order given,
// --stored-orientation and --accept-damaged.
class FrameOptions {
public:
    void Register(CLI::App& command);
    std::vector<FrameStep> Steps() const;
    // The picture of a clip to load, 0-based in presentation order.
    int64_t FrameIndex() const { return m_nFrame; }

    // Loads picture FrameIndex() of input and applies the steps; false when a message said why
    // not. sizeOnly: the frame's size is all the caller reads, so a still whose header states
    // its size is not decoded (CFrameSource::ReadPictureSize) and the steps change its size.
    bool Prepare(CFrameSource& source, CliServices& services, const std::string& input,
                 bool sizeOnly = false) const;

private:
    CLI::App* m_pCommand = nullptr;
    CLI::Option* m_pDouble = nullptr;
    CLI::Option* m_pCrop = nullptr;
    int m_nDoubles = 0;
    bool m_bStoredOrientation = false;
    bool m_bAcceptDamaged = false;
    int64_t m_nFrame = 0;
    std::vector<std::string> m_crops;
};

// Applies the steps in order; false, with the message shown, at the first step that fails (a
// crop that does not lie inside the frame, an enlargement that cannot be represented).
bool ApplyFrameSteps(CFrameSource& source, const std::vector<FrameStep>& steps,
                     IUserServices& services);

}  // namespace imbrica::cli
