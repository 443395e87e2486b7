#include "AppTestSupport.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QTest>

#include "app/QtImage.h"

namespace imbrica::test {

bool TestDlg::CreateScreenImage(const QImage& rows, QImage& screen) {
    return !failScreenImage && CImbricaDlg::CreateScreenImage(rows, screen);
}

std::unique_ptr<uint8_t[]> TestDlg::AllocateDisplayBytes(size_t bytes) {
    return failDisplayBuffer ? nullptr : CImbricaDlg::AllocateDisplayBytes(bytes);
}

WindowFixture::WindowFixture(int width, int height) : picture(GradientPicture(width, height)) {
    std::shared_ptr<FakePicture> served = picture;
    ImbricaServices s;
    s.user = &services;
    s.detectorFactory = [served] { return std::make_unique<FakeMediaDetector>(served); };
    dlg = std::make_unique<TestDlg>(s);
    dlg->OnInitDialog();
    dlg->show();
}

WindowFixture::~WindowFixture() = default;

void WindowFixture::Load(const std::string& fileName) {
    services.chooserAnswers.push_back(fileName);
    Click(dlg->Button(1001));
}

void WindowFixture::SetPicture(int width, int height) {
    *picture = *GradientPicture(width, height);
}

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
    for (int id = 1000; id <= 1094; ++id) {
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

}  // namespace imbrica::test
