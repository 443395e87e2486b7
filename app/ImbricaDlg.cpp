// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ImbricaDlg.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSlider>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <new>

#include "app/ClickAccessible.h"
#include "app/ControlDock.h"
#include "app/ControlIds.h"
#include "app/DesktopSettings.h"
#include "app/DialogTemplate.h"
#include "app/HistogramController.h"
#include "app/ImageView.h"
#include "app/ProgressDlg.h"
#include "app/RadioGroups.h"
#include "app/Resources.h"
#include "frame/ClipFrames.h"
#include "frame/MessageTexts.h"

namespace imbrica {

CImbricaDlg::CImbricaDlg(const ImbricaServices& services, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      m_services(*services.user),
      m_detectorFactory(services.detectorFactory),
      m_hIcon(ApplicationIcon()) {
    setObjectName(QStringLiteral("ImbricaMainWindow"));
    InstallClickAccessible();
    m_pSettings = services.settings;
    setAcceptDrops(true);
}

CImbricaDlg::~CImbricaDlg() {
    // The frame source (with its decoded picture and its media detector) goes first.
    m_pFrameSource.reset();
    // The panel's dock is hidden as the window's children go, when the window is no longer
    // one to tell.
    if (m_pControlDock) {
        m_pControlDock->disconnect(this);
    }
}

void CImbricaDlg::CreateControls() {
    const DialogTemplate& t = MainWindowTemplate();
    setWindowTitle(QString::fromStdString(t.caption));
    // The template's controls sit on the control panel at their template places; the image
    // area leaves the panel for the window's own layout, where it takes the rest.
    m_pPanel = new CControlPanel(this);
    m_pImageArea = qobject_cast<QScrollArea*>(Control(kImageArea));
    const QRect area = m_pImageArea->geometry();
    CreateFrame(m_pPanel->TemplateSize(), area);
    ConnectActions();

    m_pImageView = new CImageView(
        [this](QPainter& painter, const QRect& exposed) { m_display.OnPaint(painter, exposed); });
    m_pImageView->setFixedSize(area.size());
    m_pImageArea->setWidget(m_pImageView);
    m_selection.RouteMouse();
    CreateZoomActions();
    CreateChoiceActions();
    CreateDockActions();
}

void CImbricaDlg::ConnectHandlers() {
    using Handler = void (CImbricaDlg::*)();
    static const std::pair<int, Handler> kClicked[] = {
        {kLoadImage, &CImbricaDlg::OnLoadImage},
        {kReloadImage, &CImbricaDlg::OnReloadImage},
        {kCreateTable, &CImbricaDlg::OnCreateTable},
        {kDouble, &CImbricaDlg::OnDoubleSize},
        {kRgbImage, &CImbricaDlg::OnRgbImage},
        {kHsiHue, &CImbricaDlg::OnHsiHue},
        {kHsiSaturation, &CImbricaDlg::OnHsiSaturation},
        {kIntensity, &CImbricaDlg::OnIntensity},
        {kHslHue, &CImbricaDlg::OnHslHue},
        {kHslSaturation, &CImbricaDlg::OnHslSaturation},
        {kLightness, &CImbricaDlg::OnLightness},
        {kHsvHue, &CImbricaDlg::OnHsvHue},
        {kHsvSaturation, &CImbricaDlg::OnHsvSaturation},
        {kValue, &CImbricaDlg::OnValue},
        {kVexel, &CImbricaDlg::OnVexel},
        {kAverageRadio, &CImbricaDlg::OnAverage},
        {kMinRadio, &CImbricaDlg::OnMin},
        {kMaxRadio, &CImbricaDlg::OnMax},
        {kMedianRadio, &CImbricaDlg::OnMedian},
        {kUpperRadio, &CImbricaDlg::OnUpper},
        {kLowerRadio, &CImbricaDlg::OnLower},
        {kBorderRadio, &CImbricaDlg::OnBorder},
        {kAllShifts, &CImbricaDlg::OnAllShifts},
        {kNewVexel, &CImbricaDlg::OnNewVexel},
        {kNewUpper, &CImbricaDlg::OnNewUpper},
        {kNewLower, &CImbricaDlg::OnNewLower},
        {kDecision, &CImbricaDlg::OnDecision},
        {kSaveTable, &CImbricaDlg::OnSaveTable},
        {kKMeansBins, &CImbricaDlg::OnNewVexelOption},
        {kEntropy, &CImbricaDlg::OnNewVexelOption},
    };
    const auto route = [this](int id, Handler handler) {
        connect(Button(id), &QAbstractButton::clicked, this, [this, handler] {
            if (!m_bExchanging) {
                (this->*handler)();
                // A click may have changed its button's check beyond what the state says.
                m_appliedState.reset();
                UpdateControls();
            }
        });
    };
    for (const auto& [id, handler] : kClicked) {
        route(id, handler);
    }
    // One handler for the nine attribute check boxes.
    for (int row = 1; row <= kAttributeRowCount; ++row) {
        route(AttributeRow(row).checkBox, &CImbricaDlg::OnAttributeBox);
    }

    // Slider movements by the user (not positions set by the program) are scroll events.
    for (const auto& [id, widget] : m_pPanel->Controls()) {
        auto* slider = qobject_cast<QSlider*>(widget);
        if (!slider) {
            continue;
        }
        connect(slider, &QAbstractSlider::actionTriggered, this, [this, id = id](int action) {
            if (!m_bExchanging) {
                ScrollSlider(id, action);
            }
        });
    }
    // The threshold and row edits are checked when their value is committed (Enter or the
    // focus leaving them), never keystroke by keystroke.
    Edit(kThresholdEdit)->installEventFilter(this);
    // Every choice is reached by Tab, in the template's order; the arrows move within a group.
    for (const auto& [id, widget] : m_pPanel->Controls()) {
        if (qobject_cast<QRadioButton*>(widget) || qobject_cast<QCheckBox*>(widget)) {
            widget->setFocusPolicy(Qt::StrongFocus);
        }
    }
    for (const std::vector<int>& group : RadioGroups()) {
        for (int id : group) {
            Control(id)->installEventFilter(this);
        }
    }
    for (int row = 1; row <= kAttributeRowCount; ++row) {
        Edit(AttributeRow(row).centreEdit)->installEventFilter(this);
        Edit(AttributeRow(row).widthEdit)->installEventFilter(this);
    }
}

bool CImbricaDlg::OnRadioArrowKey(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) {
        return false;
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool back = key->key() == Qt::Key_Up || key->key() == Qt::Key_Left;
    const bool forward = key->key() == Qt::Key_Down || key->key() == Qt::Key_Right;
    if ((!back && !forward) || (key->modifiers() & ~Qt::KeypadModifier)) {
        return false;
    }
    auto* radio = qobject_cast<QAbstractButton*>(watched);
    const int id = radio ? radio->objectName().mid(2).toInt() : 0;
    // As in any radio group, the arrows go to the next choice that can be made and make it.
    const int next = NextRadio(id, back, [this](int other) {
        const QWidget* control = Control(other);
        return control && control->isEnabled() && control->isVisible();
    });
    if (!next) {
        return id != 0 && NextRadio(id, back, [](int) { return true; }) != 0;
    }
    Button(next)->setFocus(Qt::TabFocusReason);
    Button(next)->click();
    return true;
}

bool CImbricaDlg::eventFilter(QObject* watched, QEvent* event) {
    if (OnRadioArrowKey(watched, event)) {
        return true;
    }
    if (event->type() == QEvent::Wheel && m_pImageArea && watched == m_pImageArea->viewport()) {
        return OnImageAreaWheel(watched, event);
    }
    if (OnPlaybackKey(watched, event)) {
        return true;
    }
    if (event->type() == QEvent::FocusOut && !m_bExchanging) {
        // An edit disabled under the focus is never checked: it shows its member again.
        auto* edit = qobject_cast<QLineEdit*>(watched);
        const int id = edit ? edit->objectName().mid(2).toInt() : 0;
        if (edit && IsCommittedEdit(id) && watched == Control(id)) {
            if (edit->isEnabled()) {
                CommitEditById(id);
            } else {
                RevertEdit(id);
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool CImbricaDlg::OnInitDialog() {
    CreateControls();
    DoDataExchange(false);
    setWindowIcon(m_hIcon);

    m_pFrameSource.reset(new (std::nothrow) CFrameSource(m_services, m_detectorFactory));
    if (!m_pFrameSource) {
        // Without a frame source nothing can be loaded: "Load Image" stays off.
        m_services.ShowMessage(kLowMemoryText);
        m_appliedState.reset();  // every control and entry made so far takes its state
        UpdateControls();
        return true;
    }
    // Every new frame brings its display buffer (3 bytes a pixel) and its screen image (4).
    m_pFrameSource->SetViewBytesPerPixel(7);
    m_rectWindow = geometry();
    m_nDockStartHeight = m_pDockHost->centralWidget()->y();
    // In the window's own (client) coordinates, whatever the area lies in.
    const QRect area(m_pImageArea->mapTo(this, QPoint(0, 0)), m_pImageArea->size());
    m_nAreaLeft = area.left();
    m_nAreaTop = area.top();
    m_nAreaWidth = area.width();
    m_nAreaHeight = area.height();
    m_pControlDock->SetHostRoom([this] {
        return AvailableClientSize() - QSize(0, m_pMenuBar->height() + m_pStatusBar->height());
    });

    ResetVexelControls();
    const auto setUp = [this](int sliderId, const Parameter& parameter) {
        Slider(sliderId)->setRange(parameter.limit.low, parameter.limit.high);
        Slider(sliderId)->setValue(parameter.defaultValue);
    };
    setUp(kThresholdSlider, kThreshold);
    setUp(kBinsSlider, kBins);
    for (int row = 1; row <= kAttributeRowCount; ++row) {
        setUp(AttributeRow(row).centreSlider, kRowCentre);
        RowCentre(row) = kRowCentre.defaultValue;
        setUp(AttributeRow(row).widthSlider, kRowWidth);
        RowWidth(row) = kRowWidth.defaultValue;
    }
    m_state.ready = true;
    DoDataExchange(false);
    ConnectHandlers();
    CreateHistogramView();
    m_appliedState.reset();  // every control and entry made so far takes its state
    UpdateControls();
    Control(kLoadImage)->setFocus();
    RebuildRecentMenu(m_pSettings ? RecentFiles(*m_pSettings) : QStringList());
    return true;
}

void CImbricaDlg::OpenWindow() {
    OnInitDialog();
    // The place and size of the last run; the fit of the first picture still follows.
    if (m_pSettings) {
        RestoreWindowGeometry(*m_pSettings, *this);
        RestoreControlPlace();
    }
    show();
    // Shown, the panel's dock measures what it holds afresh: the window's smallest size is
    // then that of its parts (the panel scrolls in its dock), no longer the start size.
    layout()->invalidate();
    layout()->activate();
}

int CImbricaDlg::DoModal(const std::string& startFile) {
    OpenWindow();
    if (!startFile.empty()) {
        // The zero timer fires only once exec() runs the event loop, so the file is loaded with
        // the window already shown. The lambda copies startFile, since it runs after this
        // statement is done.
        QTimer::singleShot(0, this, [this, startFile] { LoadFile(startFile); });
    }
    return exec();
}

std::unique_ptr<IProgress> CImbricaDlg::OpenProgress(const std::string& caption) {
    auto progress = std::make_unique<CProgressDlg>(caption);
    progress->Create(this);
    return progress;
}

}  // namespace imbrica
