// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "frame/Progress.h"
#include "support/FakeUserServices.h"
#include "vexel/ValueRange.h"

namespace imbrica::test {

// Everything the progress window and the message boxes were told, in order: "range L H",
// "status TEXT", "step", "closed" (the window went), "message TEXT".
using EventLog = std::vector<std::string>;

class RecordingProgress : public IProgress {
public:
    explicit RecordingProgress(std::shared_ptr<EventLog> log) : m_log(std::move(log)) {}
    ~RecordingProgress() override { m_log->push_back("closed"); }
    void SetStatusText(const std::string& text) override { m_log->push_back("status " + text); }
    void AddProgress(double) override { m_log->push_back("add"); }
    void SetBarRange(int low, int high) override {
        m_log->push_back("range " + std::to_string(low) + " " + std::to_string(high));
    }
    void Step() override { m_log->push_back("step"); }

private:
    std::shared_ptr<EventLog> m_log;
};

// The fake services, with each message also noted in the log.
class LoggingServices : public FakeUserServices {
public:
    explicit LoggingServices(std::shared_ptr<EventLog> log) : m_log(std::move(log)) {}
    void ShowMessageBox(const std::string& text, const std::string& title, MessageIcon icon,
                        bool ownedByMainWindow) override {
        FakeUserServices::ShowMessageBox(text, title, icon, ownedByMainWindow);
        m_log->push_back("message " + text);
    }

private:
    std::shared_ptr<EventLog> m_log;
};

inline int CountOf(const EventLog& log, const std::string& event) {
    int count = 0;
    for (const std::string& e : log) {
        count += e == event;
    }
    return count;
}

// The table written out the plain way, straight from its definition: the independent oracle.
inline std::string ReferenceTable(const AttributeSelection& selection, int64_t pixelCount) {
    std::string text =
        std::to_string(selection.PickedCount() + 1) + " " + std::to_string(pixelCount) + "\r\n";
    for (int64_t i = 0; i < pixelCount; ++i) {
        bool decision = true;
        for (int k = 0; k < kAttributeRowCount; ++k) {
            if (const uint8_t* pixels = selection.pixels[size_t(k)]) {
                const int v = pixels[i];
                text += std::to_string(v) + " ";
                if (v < selection.ranges[size_t(k)].nLow ||
                    v >= selection.ranges[size_t(k)].nHigh) {
                    decision = false;
                }
            }
        }
        text += decision ? "1\r\n" : "0\r\n";
    }
    return text;
}

inline std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A tmpfs of a few kilobytes mounted on a folder for the life of the object: a disk that fills
// up. Mounting needs root (or CAP_SYS_ADMIN); Mounted() says whether it worked.
class TinyDisk {
public:
    TinyDisk(const std::string& folder, const std::string& size) : m_folder(folder) {
        std::filesystem::create_directories(folder);
        const std::string options = "size=" + size + ",mode=0755";
        if (mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0) {
            m_bMounted = true;
        } else {
            m_strError = std::strerror(errno);
        }
    }
    ~TinyDisk() {
        if (m_bMounted) {
            umount2(m_folder.c_str(), MNT_DETACH);
        }
    }
    TinyDisk(const TinyDisk&) = delete;
    TinyDisk& operator=(const TinyDisk&) = delete;
    bool Mounted() const { return m_bMounted; }
    const std::string& Error() const { return m_strError; }

private:
    std::string m_folder;
    bool m_bMounted = false;
    std::string m_strError;
};

}  // namespace imbrica::test
