// SPDX-License-Identifier: GPL-3.0-or-later
// A clip's frames: the frame bar under the picture, the Image menu's frame entries, Go to
// Frame and playback. A frame step keeps everything the user set and shows the same view of
// the new frame.
#include <QAction>
#include <QBoxLayout>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <cmath>
#include <cstdio>

#include "app/ControlIds.h"
#include "app/DialogTemplate.h"
#include "app/FrameBar.h"
#include "app/HistogramController.h"
#include "app/ImbricaDlg.h"
#include "frame/ClipFrames.h"
#include "frame/LoadReasons.h"
#include "frame/MessageTexts.h"
#include "frame/StatusMessages.h"

namespace imbrica {

namespace {

double SteadySeconds() {
    static const QElapsedTimer started = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return double(started.nsecsElapsed()) / 1e9;
}

}  // namespace

void CImbricaDlg::CreateFrameBar(QBoxLayout* layout) {
    m_pFrameBar = new CFrameBar(this);
    m_pFrameBar->hide();
    layout->addWidget(m_pFrameBar);
    connect(m_pFrameBar, &CFrameBar::FrameChosen, this, [this](qint64 index) {
        if (IsPlaying()) {
            OnPlayPause();
        }
        GoToFrame(index);
    });
    connect(m_pFrameBar, &CFrameBar::PlayToggled, this, [this] { OnPlayPause(); });

    m_pPlayTimer = new QTimer(this);
    m_pPlayTimer->setObjectName(QStringLiteral("playbackTimer"));
    m_pPlayTimer->setSingleShot(true);
    m_pPlayTimer->setTimerType(Qt::PreciseTimer);
    connect(m_pPlayTimer, &QTimer::timeout, this, [this] { OnPlaybackTick(); });
    m_clock = SteadySeconds;
    // Space plays and pauses while the picture or the frame bar has the focus (the window's
    // event filter takes it there); elsewhere it stays the key of the focused control, so the
    // entry shows the key without binding it.
    m_actions.playPause->setText(tr("Pl&ay") + QStringLiteral("\tSpace"));
    // A click on the picture gives it the focus (Tab still passes it by), so that Space there
    // plays instead of pressing the button that had the focus.
    m_pImageArea->setFocusPolicy(Qt::ClickFocus);
    for (QWidget* widget : {static_cast<QWidget*>(m_pImageArea), m_pImageArea->viewport(),
                            static_cast<QWidget*>(m_pFrameBar->Slider()),
                            static_cast<QWidget*>(m_pFrameBar->PlayButton())}) {
        widget->installEventFilter(this);
    }

    connect(m_actions.previousFrame, &QAction::triggered, this, [this] { OnPreviousFrame(); });
    connect(m_actions.nextFrame, &QAction::triggered, this, [this] { OnNextFrame(); });
    connect(m_actions.firstFrame, &QAction::triggered, this, [this] { OnFirstFrame(); });
    connect(m_actions.lastFrame, &QAction::triggered, this, [this] { OnLastFrame(); });
    connect(m_actions.goToFrame, &QAction::triggered, this, [this] { OnGoToFrame(); });
    connect(m_actions.playPause, &QAction::triggered, this, [this] { OnPlayPause(); });
}

void CImbricaDlg::OpenClip(const std::string& fileName) {
    CloseClip();
    if (m_pFrameSource->IsStill()) {
        return;
    }
    auto clip = std::make_unique<CClipFrames>();
    // Frames are turned and sized as the load turned and sized frame 0.
    if (!clip->Open(fileName, m_pFrameSource->Width(), m_pFrameSource->Height(),
                    m_pFrameSource->StoredOrientation())) {
        return;  // frame 0 stays, as a still
    }
    m_pClip = std::move(clip);
    m_nFrameIndex = 0;
    m_dFrameTime = 0;
    // A count the container does not state is estimated from its length, and known once a
    // step finds the end (or Last Frame counts to it).
    if (m_pClip->StatedCount() > 0) {
        m_nFrameCount = m_pClip->StatedCount();
        m_bFrameCountExact = true;
    } else {
        m_nFrameCount =
            std::max<int64_t>(1, std::llround(m_pClip->Duration() * m_pClip->FrameRate()));
        m_bFrameCountExact = false;
    }
    m_pFrameBar->SetFrameCount(m_nFrameCount, m_bFrameCountExact);
    m_pFrameBar->SetFrame(0, 0);
    m_pFrameBar->show();
    UpdateClipControls();
}

void CImbricaDlg::CloseClip() {
    if (m_pPlayTimer) {
        m_pPlayTimer->stop();
    }
    m_pClip.reset();
    m_nFrameIndex = 0;
    m_dFrameTime = 0;
    m_frameEdits.clear();
    if (m_pFrameBar) {
        m_pFrameBar->SetPlaying(false);
        m_pFrameBar->hide();
    }
    UpdateClipControls();
}

bool CImbricaDlg::OnPlaybackKey(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !IsClip()) {
        return false;
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Space || (key->modifiers() & ~Qt::KeypadModifier) ||
        !(watched == m_pImageArea || watched == m_pImageArea->viewport() ||
          m_pFrameBar->isAncestorOf(static_cast<QWidget*>(watched)))) {
        return false;
    }
    OnPlayPause();
    return true;
}

bool CImbricaDlg::IsPlaying() const {
    return m_pPlayTimer && m_pPlayTimer->property("playing").toBool();
}

void CImbricaDlg::UpdateClipControls() {
    const bool clip = IsClip();
    UpdateControls();
    if (m_actions.playPause) {
        m_actions.playPause->setText((IsPlaying() ? tr("P&ause") : tr("Pl&ay")) +
                                     QStringLiteral("\tSpace"));
    }
    if (m_pFrameLabel) {
        m_pFrameLabel->setVisible(clip);
        m_pFrameLabel->setText(
            clip
                ? tr("frame %1 \u00b7 %2").arg(m_nFrameIndex).arg(CFrameBar::TimeText(m_dFrameTime))
                : QString());
    }
    ShowFrameTitle();
}

void CImbricaDlg::ShowFrameTitle() {
    const QString caption = QString::fromStdString(MainWindowTemplate().caption);
    if (!IsClip()) {
        setWindowTitle(caption);
        return;
    }
    const QString name = QFileInfo(QString::fromStdString(m_strShownFile)).fileName();
    setWindowTitle(tr("%1, frame %2 \u2013 %3").arg(name).arg(m_nFrameIndex).arg(caption));
}

bool CImbricaDlg::DecodeFrame(int64_t index, bool quiet) {
    const auto past = [&] {
        if (!quiet) {
            m_services.ShowMessage(
                "Frame " + std::to_string(index) + " is past the end of the clip: it has " +
                std::to_string(m_nFrameCount) + (m_nFrameCount == 1 ? " frame." : " frames."));
        }
        return false;
    };
    if (m_bFrameCountExact && index >= m_nFrameCount) {
        return past();
    }
    if (!m_pClip->Seek(index)) {
        // The end is found: the count is known from here on.
        m_nFrameCount = m_pClip->CountSeen();
        m_bFrameCountExact = true;
        m_pFrameBar->SetFrameCount(m_nFrameCount, true);
        // The walk ended past the frame shown: it is decoded again on the next step.
        m_pFrameBar->SetFrame(m_nFrameIndex, m_dFrameTime);
        return past();
    }
    if (!m_bFrameCountExact && index >= m_nFrameCount) {
        m_nFrameCount = index + 1;
        m_pFrameBar->SetFrameCount(m_nFrameCount, false);
    }
    // A damaged frame is shown only as a load takes one: playback stops for the question, and
    // the frame shown stays when the answer is no.
    if (!m_pClip->Damage().empty()) {
        if (IsPlaying()) {
            OnPlayPause();
        }
        if (!TakeDamagedPicture(m_services, m_pFrameSource->AcceptDamaged(), m_strShownFile,
                                m_pClip->Damage())) {
            m_pFrameBar->SetFrame(m_nFrameIndex, m_dFrameTime);
            return false;
        }
    }
    const int32_t width = m_pClip->Width();
    const int32_t height = m_pClip->Height();
    std::unique_ptr<uint8_t[]> pixels = CFrameSource::AllocateFrame(width, height, m_services);
    switch (m_pClip->WriteFrame(pixels.get())) {
        case CClipFrames::Written::Ok:
            break;
        case CClipFrames::Written::NoMemory:
            FatalLowMemory(m_services);
        case CClipFrames::Written::Failed:
            m_services.ShowMessage(FrameBitsText(index));
            return false;
    }
    m_pFrameSource->ReplacePixels(std::move(pixels), width, height);
    m_nFrameIndex = index;
    m_dFrameTime = m_pClip->PictureTime();
    return true;
}

void CImbricaDlg::ReplayFrameEdits() {
    for (const FrameEdit& edit : m_frameEdits) {
        // Each edit fitted on the frame before; the frames of a clip all have one size.
        const bool done =
            edit.doubled ? m_pFrameSource->DoubleSize() : m_pFrameSource->Crop(edit.crop).Ok();
        if (!done) {
            return;
        }
    }
}

bool CImbricaDlg::GoToFrame(int64_t index, bool quiet) {
    if (!IsClip() || index < 0 || !m_pFrameSource->HasFrame()) {
        return false;
    }
    const int32_t width = m_pFrameSource->Width();
    const int32_t height = m_pFrameSource->Height();
    if (!DecodeFrame(index, quiet)) {
        UpdateClipControls();
        return false;
    }
    ReplayFrameEdits();
    if (m_pFrameSource->Width() == width && m_pFrameSource->Height() == height) {
        ShowViewOfNewFrame();
    } else {
        // Only an edit that no longer fits changes the size: the frame starts afresh.
        m_frameEdits.clear();
        AllocateDisplayBuffer();
        OnFrameChanged();
    }
    m_pFrameBar->SetFrame(m_nFrameIndex, m_dFrameTime);
    UpdateClipControls();
    return true;
}

void CImbricaDlg::ShowViewOfNewFrame() {
    const uint8_t* pixels = m_pFrameSource->Pixels();
    const int32_t width = m_pFrameSource->Width();
    const int32_t height = m_pFrameSource->Height();
    if (m_state.tableFresh) {
        CreateAttributeImages(pixels, width, height, m_slots, nullptr, m_services);
        if (m_pHistogram) {
            m_pHistogram->ForgetSlots();
        }
    }
    m_engineHost.ShowViewOfNewPixels();
}

void CImbricaDlg::OnPreviousFrame() {
    if (IsClip() && m_nFrameIndex > 0) {
        GoToFrame(m_nFrameIndex - 1);
    }
}

void CImbricaDlg::OnNextFrame() {
    if (IsClip()) {
        GoToFrame(m_nFrameIndex + 1);
    }
}

void CImbricaDlg::OnFirstFrame() {
    if (IsClip()) {
        GoToFrame(0);
    }
}

void CImbricaDlg::OnLastFrame() {
    if (!IsClip()) {
        return;
    }
    if (!m_bFrameCountExact) {
        // Counting a clip that does not state its count decodes it to the end.
        WaitCursor wait(m_services);
        CClipFrames counter;
        if (counter.Open(m_strShownFile, m_pClip->Width(), m_pClip->Height(),
                         m_pFrameSource->StoredOrientation()) &&
            !counter.Seek(INT64_MAX - 1)) {
            m_nFrameCount = std::max<int64_t>(counter.CountSeen(), 1);
            m_bFrameCountExact = true;
            m_pFrameBar->SetFrameCount(m_nFrameCount, true);
        }
    }
    GoToFrame(m_nFrameCount - 1);
}

void CImbricaDlg::OnGoToFrame() {
    if (!IsClip()) {
        return;
    }
    const int64_t last = m_nFrameCount - 1;
    // A clip that does not state its count may hold more frames than the estimate.
    const QString label = m_bFrameCountExact ? tr("Frame (0 to %1):").arg(last)
                                             : tr("Frame (0 to about %1):").arg(last);
    if (const std::optional<int64_t> index =
            m_services.AskNumber(tr("Go to Frame").toStdString(), label.toStdString(),
                                 m_nFrameIndex, m_bFrameCountExact ? last : INT64_MAX)) {
        GoToFrame(*index);
    }
}

void CImbricaDlg::OnPlayPause() {
    if (!IsClip()) {
        return;
    }
    const bool play = !IsPlaying();
    m_pPlayTimer->setProperty("playing", play);
    m_pFrameBar->SetPlaying(play);
    if (!play) {
        m_pPlayTimer->stop();
        UpdateClipControls();
        return;
    }
    // Playing from the last frame starts again from the first.
    if (m_bFrameCountExact && m_nFrameIndex + 1 >= m_nFrameCount) {
        GoToFrame(0);
    }
    m_playClock.Start(m_nFrameIndex, m_clock(), m_pClip->FrameRate());
    m_pPlayTimer->start(int(std::ceil(m_playClock.UntilAfter(m_nFrameIndex, m_clock()) * 1000)));
    UpdateClipControls();
}

void CImbricaDlg::OnPlaybackTick() {
    if (!IsPlaying()) {
        return;
    }
    int64_t due = m_playClock.Due(m_clock());
    if (m_bFrameCountExact) {
        due = std::min(due, m_nFrameCount - 1);
    }
    // The frames between the one shown and the one due are decoded on the way, not shown.
    // The end of the clip, or a frame not shown (a damaged one refused), ends playback.
    if ((due > m_nFrameIndex && !GoToFrame(due, true)) ||
        (m_bFrameCountExact && m_nFrameIndex + 1 >= m_nFrameCount)) {
        if (IsPlaying()) {
            OnPlayPause();
        }
        return;
    }
    m_pPlayTimer->start(int(std::ceil(m_playClock.UntilAfter(m_nFrameIndex, m_clock()) * 1000)));
}

std::string CImbricaDlg::SuggestedSaveName(const std::string& extension) const {
    if (!IsClip()) {
        return {};
    }
    char frame[32];
    std::snprintf(frame, sizeof frame, "-frame-%06lld", static_cast<long long>(m_nFrameIndex));
    const QString base = QFileInfo(QString::fromStdString(m_strShownFile)).completeBaseName();
    return base.toStdString() + frame + extension;
}

}  // namespace imbrica
