// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>

#include <QSize>
#include <memory>
#include <string>
#include <vector>

#include "app/ImbricaDlg.h"
#include "support/FakeMediaDetector.h"
#include "support/FakeUserServices.h"

class QAbstractButton;
class QSettings;

namespace imbrica::test {

// The main window with the screen's room, the screen image and the display buffer under the
// test's control.
class TestDlg : public CImbricaDlg {
public:
    using CImbricaDlg::CImbricaDlg;

    QSize screenRoom{100000, 100000};
    bool failScreenImage = false;
    bool failDisplayBuffer = false;

protected:
    bool CreateScreenImage(QSize size, QImage& screen) override;
    std::unique_ptr<uint8_t[]> AllocateDisplayBytes(size_t bytes) override;
    QSize AvailableClientSize() const override { return screenRoom; }
};

// A shown main window over fake services and a scripted picture.
struct WindowFixture {
    // Nothing is remembered across windows without settings.
    explicit WindowFixture(int width = 5, int height = 3, QSettings* settings = nullptr);
    ~WindowFixture();

    // Chooses fileName in the open chooser and clicks "Load Image".
    void Load(const std::string& fileName = "picture.jpg");
    // Replaces the picture the detector serves.
    void SetPicture(int width, int height);
    // Serves a top-row-first blue-green-red frame instead.
    void SetFrame(const std::vector<uint8_t>& frame, int width, int height);

    FakeUserServices services;
    std::shared_ptr<FakePicture> picture;
    std::unique_ptr<TestDlg> dlg;
};

// Clicks a button with the mouse where its style takes clicks.
void Click(QAbstractButton* button);
// A widget's place in its window's own coordinates, whatever lies between them.
QRect InWindow(const QWidget* widget);

// Makes the window the active one again before keys meant for it; false when it cannot be.
// Events sent straight to a widget skip the window system's queue, so two progress windows can
// open and close before either activation lands, and the offscreen platform, having no window
// manager, hands the activation back to no one. Pending activations are delivered first.
bool Reactivate(QWidget& window);

// Enabled and checked state of every control with an id.
struct ControlState {
    int id;
    bool enabled;
    bool checked;
    bool operator==(const ControlState&) const = default;
};
std::vector<ControlState> ControlStates(const CImbricaDlg& dlg);

// The first width x 3 bytes of each display row.
std::vector<uint8_t> DisplayPixels(const CImbricaDlg& dlg);

// One byte per pixel of a grey picture on the display (its blue bytes).
std::vector<uint8_t> DisplayGrey(const CImbricaDlg& dlg);

// Every pixel (blue, green, red) from a fixed pseudo-random sequence of the seed.
std::vector<uint8_t> NoiseFrame(int width, int height, uint32_t seed);

}  // namespace imbrica::test
