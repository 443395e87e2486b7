// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppTestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QTest>

#include "app/ControlIds.h"
#include "app/QtImage.h"

namespace imbrica::test {

// Opens the main window over fake services and a scripted picture, drives it with simulated
// clicks, and reads back control states and display pixels for the tests. The fixture and its
// detector factory share one FakePicture, so what SetPicture or SetFrame writes is what the next
// Load serves. Load queues the chooser's answer before it clicks, because the click is what asks
// for it. DisplayPixels drops whatever follows the pixels in a display row, and DisplayGrey thins
// that result to one byte per pixel.
bool TestDlg::CreateScreenImage(QSize size, QImage& screen) {
    return !failScreenImage && CImbricaDlg::CreateScreenImage(size, screen);
}

std::unique_ptr<uint8_t[]> TestDlg::AllocateDisplayBytes(size_t bytes) {
    return failDisplayBuffer ? nullptr : CImbricaDlg::AllocateDisplayBytes(bytes);
}

WindowFixture::WindowFixture(int width, int height, QSettings* settings)
    : picture(GradientPicture(width, height)) {
    std::shared_ptr<FakePicture> served = picture;
    ImbricaServices s;
    s.user = &services;
    s.detectorFactory = [served] { return std::make_unique<FakeMediaDetector>(served); };
    s.settings = settings;
    dlg = std::make_unique<TestDlg>(s);
    dlg->OpenWindow();
}

WindowFixture::~WindowFixture() = default;

QRect InWindow(const QWidget* widget) {
    return QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
}

void WindowFixture::Load(const std::string& fileName) {
    services.chooserAnswers.push_back(fileName);
    Click(dlg->Button(kLoadImage));
}

// Assigns into the shared object; pointing picture at a new one would leave the factory serving
// the old.
void WindowFixture::SetPicture(int width, int height) {
    *picture = *GradientPicture(width, height);
}

// Rows are stored bottom-up, so a 5 x 3 frame is copied from bytes 30, 15 and 0, in that order.
void WindowFixture::SetFrame(const std::vector<uint8_t>& frame, int width, int height) {
    picture->width = width;
    picture->height = height;
    picture->bottomUpRows.clear();
    const size_t rowBytes = size_t(width) * 3;
    for (int y = height - 1; y >= 0; --y) {
        picture->bottomUpRows.insert(picture->bottomUpRows.end(), frame.begin() + y * rowBytes,
                                     frame.begin() + (y + 1) * rowBytes);
    }
}

bool Reactivate(QWidget& window) {
    QApplication::processEvents();
    if (window.isActiveWindow()) {
        return true;
    }
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
}

// A check box or radio button can be wider than the area that reacts, so its rectangle's centre
// might miss; the style is asked instead.
void Click(QAbstractButton* button) {
    QStyleOptionButton option;
    option.initFrom(button);
    QPoint point = button->rect().center();
    if (qobject_cast<QRadioButton*>(button)) {
        point = button->style()
                    ->subElementRect(QStyle::SE_RadioButtonClickRect, &option, button)
                    .center();
    } else if (qobject_cast<QCheckBox*>(button)) {
        point =
            button->style()->subElementRect(QStyle::SE_CheckBoxClickRect, &option, button).center();
    }
    QTest::mouseClick(button, Qt::LeftButton, {}, point);
}

std::vector<ControlState> ControlStates(const CImbricaDlg& dlg) {
    std::vector<ControlState> states;
    for (int id = kImageArea; id <= kEntropy; ++id) {
        // Ids in the range without a widget are skipped, so the list can be shorter than the
        // range.
        if (QWidget* control = dlg.Control(id)) {
            auto* button = qobject_cast<QAbstractButton*>(control);
            states.push_back({id, control->isEnabled(), button && button->isChecked()});
        }
    }
    return states;
}

std::vector<uint8_t> DisplayPixels(const CImbricaDlg& dlg) {
    const int32_t width = dlg.FrameSource()->Width();
    const int32_t height = dlg.FrameSource()->Height();
    const int64_t stride = CFrameSource::DisplayStride(width);
    std::vector<uint8_t> pixels;
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* row = dlg.DisplayBuffer() + y * stride;
        pixels.insert(pixels.end(), row, row + 3 * width);
    }
    return pixels;
}

std::vector<uint8_t> DisplayGrey(const CImbricaDlg& dlg) {
    const std::vector<uint8_t> pixels = DisplayPixels(dlg);
    std::vector<uint8_t> grey;
    for (size_t i = 0; i < pixels.size(); i += 3) {
        grey.push_back(pixels[i]);
    }
    return grey;
}

std::vector<uint8_t> NoiseFrame(int width, int height, uint32_t seed) {
    std::vector<uint8_t> frame(size_t(width) * size_t(height) * 3);
    // Seed 0 starts at state 1, and its first byte is 60. The top byte is taken because the low
    // bits of such a sequence repeat quickly.
    uint32_t state = seed * 2654435761u + 1;
    for (uint8_t& byte : frame) {
        state = state * 1664525u + 1013904223u;  // a linear congruential sequence
        byte = uint8_t(state >> 24);
    }
    return frame;
}

}  // namespace imbrica::test
