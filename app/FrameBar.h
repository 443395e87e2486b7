// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>
#include <cstdint>

class QLabel;
class QSlider;
class QSpinBox;
class QToolButton;

namespace imbrica {

// The bar under the picture of a clip: Play/Pause, a slider over the clip's frames, a spin box
// "frame N of M" and the time of the frame shown. It only shows and asks: the window decides
// what a chosen frame does. Frames count from 0, as the command line's --frame counts them.
class CFrameBar : public QWidget {
    Q_OBJECT
public:
    explicit CFrameBar(QWidget* parent = nullptr);

    // The clip's frame count; `exact` false while it is only estimated from the clip's length.
    void SetFrameCount(int64_t count, bool exact);
    int64_t FrameCount() const { return m_nCount; }
    bool CountExact() const { return m_bExact; }
    // The frame shown and its time in seconds from the clip's start.
    void SetFrame(int64_t index, double seconds);
    void SetPlaying(bool playing);

    QSlider* Slider() const { return m_pSlider; }
    QSpinBox* SpinBox() const { return m_pSpin; }
    QLabel* TimeLabel() const { return m_pTime; }
    QToolButton* PlayButton() const { return m_pPlay; }

    // "1:02.040": minutes, seconds and milliseconds; hours in front from an hour on.
    static QString TimeText(double seconds);

signals:
    // The user moved the slider or changed the spin box to frame `index`.
    void FrameChosen(qint64 index);
    void PlayToggled();

private:
    void ShowCount();

    QToolButton* m_pPlay = nullptr;
    QSlider* m_pSlider = nullptr;
    QSpinBox* m_pSpin = nullptr;
    QLabel* m_pTime = nullptr;
    int64_t m_nCount = 1;
    bool m_bExact = true;
    bool m_bSetting = false;  // the program sets the controls: no frame is chosen
};

}  // namespace imbrica
