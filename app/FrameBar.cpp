// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/FrameBar.h"

#include <QBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>
#include <algorithm>
#include <climits>
#include <cmath>

namespace imbrica {

namespace {

// Slider and spin box positions are ints: a clip longer than that is reached by Go to Frame.
int ToPosition(int64_t value) {
    // A count or index past the int range is held at 2147483646 instead of wrapping in the cast,
    // and a negative one becomes 0.
    return int(std::clamp<int64_t>(value, 0, INT_MAX - 1));
}

}  // namespace

CFrameBar::CFrameBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frameBar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 2, 6, 2);
    m_pPlay = new QToolButton(this);
    m_pPlay->setObjectName(QStringLiteral("framePlay"));
    m_pPlay->setAccessibleName(tr("Play"));
    m_pSlider = new QSlider(Qt::Horizontal, this);
    m_pSlider->setObjectName(QStringLiteral("frameSlider"));
    m_pSlider->setAccessibleName(tr("Frame"));
    m_pSlider->setFocusPolicy(Qt::StrongFocus);
    m_pSpin = new QSpinBox(this);
    m_pSpin->setObjectName(QStringLiteral("frameSpin"));
    m_pSpin->setAccessibleName(tr("Frame number"));
    m_pSpin->setPrefix(tr("frame "));
    // Typing 120 reports one value when the entry is finished, not 1, 12 and 120 in turn.
    m_pSpin->setKeyboardTracking(false);
    m_pSpin->setToolTip(
        tr("The frame shown; frames count from 0, as imbrica-cli --frame counts "
           "them"));
    m_pTime = new QLabel(this);
    m_pTime->setObjectName(QStringLiteral("frameTime"));
    m_pTime->setMinimumWidth(m_pTime->fontMetrics().horizontalAdvance(QStringLiteral("00:00.000")));
    row->addWidget(m_pPlay);
    row->addWidget(m_pSlider, 1);
    row->addWidget(m_pSpin);
    row->addWidget(m_pTime);
    SetPlaying(false);
    SetFrameCount(1, true);
    SetFrame(0, 0);

    connect(m_pPlay, &QToolButton::clicked, this, &CFrameBar::PlayToggled);
    // Neither control sets the other here: slider and spin box agree again once SetFrame is called
    // for the chosen frame.
    connect(m_pSlider, &QSlider::valueChanged, this, [this](int value) {
        if (!m_bSetting) {
            emit FrameChosen(value);
        }
    });
    connect(m_pSpin, qOverload<int>(&QSpinBox::valueChanged), this, [this](int value) {
        if (!m_bSetting) {
            emit FrameChosen(value);
        }
    });
}

// A count below 1 is taken as 1, so the ranges never turn empty. For 250 frames the controls run
// from 0 to 249 and a page step is 12; under 20 frames the division gives 0 and the step is held
// at 1. Shrinking a range can move the current value, so m_bSetting keeps that from being emitted
// as a chosen frame.
void CFrameBar::SetFrameCount(int64_t count, bool exact) {
    m_nCount = std::max<int64_t>(count, 1);
    m_bExact = exact;
    m_bSetting = true;
    m_pSlider->setRange(0, ToPosition(m_nCount - 1));
    m_pSlider->setPageStep(std::max(1, ToPosition(m_nCount / 20)));
    m_pSpin->setRange(0, ToPosition(m_nCount - 1));
    m_bSetting = false;
    ShowCount();
}

void CFrameBar::ShowCount() {
    m_pSpin->setSuffix(m_bExact ? tr(" of %1").arg(m_nCount) : tr(" of about %1").arg(m_nCount));
}

// Both setValue calls may fire valueChanged, which m_bSetting mutes. The controls clamp to their
// present range, so a new count must be set before a frame that lies beyond the old one.
void CFrameBar::SetFrame(int64_t index, double seconds) {
    m_bSetting = true;
    m_pSlider->setValue(ToPosition(index));
    m_pSpin->setValue(ToPosition(index));
    m_bSetting = false;
    m_pTime->setText(TimeText(seconds));
}

void CFrameBar::SetPlaying(bool playing) {
    m_pPlay->setIcon(style()->standardIcon(playing ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay));
    m_pPlay->setToolTip(playing ? tr("Pause (Space)") : tr("Play (Space)"));
    m_pPlay->setAccessibleName(playing ? tr("Pause") : tr("Play"));
}

QString CFrameBar::TimeText(double seconds) {
    // Rounding to whole milliseconds comes before the split, so 59.9996 s carries over to
    // "1:00.000" and cannot read "0:60.000". 3725.5 s is 3725500 ms: 1 hour, 2 minutes and a rest
    // of 5.5, shown as "1:02:05.500".
    const int64_t ms = int64_t(std::llround(std::max(seconds, 0.0) * 1000));
    const int64_t hours = ms / 3600000;
    const int64_t minutes = ms / 60000 % 60;
    const double rest = double(ms % 60000) / 1000;
    const QString tail = QStringLiteral("%1:%2")
                             .arg(minutes, hours > 0 ? 2 : 1, 10, QLatin1Char('0'))
                             .arg(rest, 6, 'f', 3, QLatin1Char('0'));
    return hours > 0 ? QStringLiteral("%1:%2").arg(hours).arg(tail) : tail;
}

}  // namespace imbrica
