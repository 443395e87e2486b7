// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace imbrica {

// What long work reports while it runs on the user-interface thread. The progress window
// implements it; every call may pump the window system's event queue.
class IProgress {
public:
    virtual ~IProgress() = default;

    virtual void SetStatusText(const std::string& text) = 0;
    // Adds a share of percent points to the running total and moves the bar to it.
    virtual void AddProgress(double amount) = 0;
    virtual void SetBarRange(int low, int high) = 0;
    // Advances the bar by its step.
    virtual void Step() = 0;
};

// Reports nowhere: work that has no progress window to show goes on without one.
class SilentProgress : public IProgress {
public:
    void SetStatusText(const std::string&) override {}
    void AddProgress(double) override {}
    void SetBarRange(int, int) override {}
    void Step() override {}
};

}  // namespace imbrica
