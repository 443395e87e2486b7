// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QBrush>
#include <QDialog>
#include <QIcon>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/ControlPanel.h"
#include "app/ControlRules.h"
#include "app/EngineHost.h"
#include "app/ImageSelection.h"
#include "app/MainMenu.h"
#include "app/PanelPlace.h"
#include "app/PictureDisplay.h"
#include "app/PixelReadout.h"
#include "app/PlaybackClock.h"
#include "app/WindowFit.h"
#include "app/WindowFrame.h"
#include "app/ZoomModel.h"
#include "colour/AttributeSlots.h"
#include "frame/FrameRect.h"
#include "frame/FrameSource.h"
#include "frame/MediaDetector.h"
#include "frame/Progress.h"
#include "frame/UserServices.h"
#include "vexel/ParameterChoices.h"
#include "vexel/VexelEngine.h"

class QAbstractButton;
class QAction;
class QBoxLayout;
class QLabel;
class QLineEdit;
class QMainWindow;
class QMimeData;
class QDragEnterEvent;
class QDropEvent;
class QCloseEvent;
class QMenuBar;
class QMoveEvent;
class QSettings;
class QScrollArea;
class QSlider;
class QStatusBar;
class QTimer;

namespace imbrica {

class CClipFrames;
class CControlDock;
class CFrameBar;
class CHistogramController;
class CImageView;

// The colour-model radio button that shows attribute slot 1 to 9.
int ColourModelRadio(int slot);

// What the main window talks to outside itself.
struct ImbricaServices {
    IUserServices* user = nullptr;
    MediaDetectorFactory detectorFactory = CreateMediaDetector;
    // Where the window's place and size and the recent files are remembered across runs;
    // nothing is remembered without it.
    QSettings* settings = nullptr;
};

// The main window (template 102): the thin window that wires its parts together and holds the
// frame source, the nine attribute slots, every user parameter and the window's state. Each
// part owns one concern:
//   CControlPanel (ControlPanel.cpp): the template's controls by id, their tips and labels, and
//     the control rules applied to them;
//   CPictureDisplay (PictureDisplay.cpp): the display buffer, the screen image at the zoom and
//     the painting of the image view;
//   CImageSelection (ImageSelection.cpp): the mouse selection, its cursor and its crop;
//   CEngineHost (EngineHost.cpp): the vexel engine, its requests and the recomputations.
// Each control is reachable by the object name "id" + its id ("id1001").
//
// Frame: the menu bar on top, the control panel in its dock, the image area, which takes the
// rest of the window, and the status bar. Client coordinates are the window's own, menu bar
// included.
//
// The window's own code is split by subject: ImbricaDlg.cpp (start and routing),
// ImbricaDlgExchange.cpp (data exchange), ImbricaDlgControls.cpp (the state given to the
// controls and menu entries, and the view radio buttons), ImbricaDlgFrame.cpp (frame commands,
// fitting, "Create table"), ImbricaDlgVexel.cpp ("Vexel", the aggregates, the approximations,
// "All shifts"), ImbricaDlgSliders.cpp (sliders and edits), ImbricaDlgNewVexel.cpp (the "New
// vexel" group), ImbricaDlgTable.cpp ("Save Table"), ImbricaDlgZoom.cpp (the zoom, the block
// grid and the pixel readout), ImbricaDlgFrameWindow.cpp (the menu bar, the status bar and the
// keys), ImbricaDlgClip.cpp (a clip's frames), ImbricaDlgDock.cpp (the panel's dock),
// ImbricaDlgHistogram.cpp, ImbricaDlgChoiceMenu.cpp, ImbricaDlgDesktop.cpp and
// ImbricaDlgSaveView.cpp.
class CImbricaDlg : public QDialog {
    Q_OBJECT
    // The display composes with the window's hooks for the screen image and the display
    // buffer, which tests replace.
    friend class CPictureDisplay;

public:
    explicit CImbricaDlg(const ImbricaServices& services, QWidget* parent = nullptr);
    ~CImbricaDlg() override;

    // Creates the controls from the template and sets everything to its start state.
    bool OnInitDialog();
    // OnInitDialog, the place and size remembered from the last run, and the window shown.
    void OpenWindow();
    // OpenWindow, then runs the window until it closes; loads startFile first when given.
    int DoModal(const std::string& startFile = {});

    // Data exchange: members to controls (false) or controls to members with validation
    // (true). False when a value is out of range: the message is shown and the edit focused.
    bool DoDataExchange(bool saveAndValidate);
    bool UpdateData(bool saveAndValidate = true) { return DoDataExchange(saveAndValidate); }

    // Controls by id, on the control panel (CControlPanel).
    QWidget* Control(int id) const { return m_pPanel ? m_pPanel->Control(id) : nullptr; }
    QAbstractButton* Button(int id) const { return m_pPanel ? m_pPanel->Button(id) : nullptr; }
    QSlider* Slider(int id) const { return m_pPanel ? m_pPanel->Slider(id) : nullptr; }
    QLineEdit* Edit(int id) const { return m_pPanel ? m_pPanel->Edit(id) : nullptr; }
    bool IsButtonChecked(int id) const { return m_pPanel && m_pPanel->IsButtonChecked(id); }

    // Frame commands.
    void OnLoadImage();
    void OnReloadImage();
    void OnDoubleSize();
    // Everything "Load Image" does once a file name is chosen.
    void LoadFile(const std::string& fileName);
    void ChooseFile(std::string& buffer, bool open);
    void AllocateDisplayBuffer() { m_display.AllocateDisplayBuffer(); }
    void OnFrameChanged();
    void FitWindowToFrame();

    // "Create table" and the view radio buttons.
    void OnCreateTable();
    void OnRgbImage();
    void OnHsiHue();
    void OnHsiSaturation();
    void OnIntensity();
    void OnHslHue();
    void OnHslSaturation();
    void OnLightness();
    void OnHsvHue();
    void OnHsvSaturation();
    void OnValue();

    // The handlers of the vexel, the new vexel, the sliders and edits, the table and the mouse.
    void OnVexel();
    void OnAverage();
    void OnMin();
    void OnMax();
    void OnMedian();
    void OnUpper();
    void OnLower();
    void OnBorder();
    void OnNewVexel();
    void OnAttributeBox();
    void OnNewUpper();
    void OnNewLower();
    void OnDecision();
    void OnNewVexelOption();
    void OnSaveTable();
    void OnKillFocusRowEdit(int editId);
    // The threshold edit's value committed (Enter, or the focus leaving it): checked, then
    // the slider and the approximation follow it; a refused value gives way to the last one.
    void OnThresholdChange();
    // The threshold and row edits, whose typed values are checked only when committed.
    static bool IsCommittedEdit(int editId);
    // Enter or the focus leaving a committed edit.
    void CommitEditById(int editId);
    // Escape: the edit shows its last committed value again; false for other controls.
    bool RevertEdit(int editId);
    // Keeps a shift below its block size after the size changed, then recomputes.
    void UpdateShiftLimit(bool horizontal);
    // The last step of a slider's move, once the member has changed: what it recomputes.
    void RunSliderAction(int sliderId);
    // A slider's scroll action (either direction): the slider's member, then its action.
    void ScrollSlider(int sliderId, int action);

    // The about box.
    void OnSysCommand(int commandId);

    // The histogram window (Ctrl+H) and the measures of the view (ImbricaDlgHistogram.cpp).
    void OnHistogram();
    CHistogramController& HistogramView() const { return *m_pHistogram; }
    // The histogram window's drags move the threshold slider's or a row's sliders' thumbs,
    // as dragging the thumbs does: each slider sets its member, edit and picture.
    void SetThresholdFromHistogram(int threshold);
    void SetRowRangeFromHistogram(int row, int centre, int width);
    // View > Go to Best Threshold: the threshold slider to the threshold of best accuracy of
    // the approximation view; File > Save Curve As: the measures of every threshold as CSV.
    // Both are also buttons of the histogram window.
    void OnGoToBestThreshold();
    void OnSaveCurveAs();
    // The menu bar's entries (the bar is "menuBar"), and the status bar ("statusBar"): a short
    // message on the left, and a permanent area on the right whose fields are added in order,
    // left to right.
    const MenuActions& Actions() const { return m_actions; }
    // The control panel's dock and the View menu's entries that place and show it
    // (ImbricaDlgDock.cpp). Its place and whether it is shown are remembered.
    CControlDock* ControlDock() const { return m_pControlDock; }
    QMainWindow* DockHost() const { return m_pDockHost; }
    QAction* ShowControlsAction() const { return m_pActShowControls; }
    // Docks the panel at the top, the left or the right, or floats it, and shows it.
    void PlaceControls(PanelPlace place);
    void ShowStatusMessage(const QString& text);
    void AddStatusField(QWidget* field);
    // "what: W × H pixels" of the current frame.
    void ReportFrame(const QString& what);
    // File > Save View As: the shown picture at frame size, as PNG, PPM or PGM.
    void OnSaveViewAs();
    // A message box, and true, when a save would go over the loaded file, or the one chosen last
    // (a link to either counts).
    bool RefuseSaveOverLoadedFile(const std::string& fileName);
    // Crops the frame to the shown selection, as the double-click inside it does; false when
    // nothing was cropped.
    bool CropToSelection() { return m_selection.CropToSelection(); }
    // Discards the selection being drawn or shown, as the right button does.
    void DiscardSelection() { m_selection.Discard(); }
    // The frame cropped to `crop` (frame pixels), shown and fitted as after every frame change;
    // false, with the refusal shown and nothing changed, when the crop cannot fit memory.
    bool CropFrame(const FrameRect& crop);

    // The window's state, which the handlers change; every control's and menu entry's
    // enabled and checked state is a rule of it (ControlRules.h).
    const WindowState& State() const { return m_state; }
    // Gives every control and menu entry the state the rules make of the window's state: run
    // after every change of it.
    void UpdateControls();

    // Display composition (CPictureDisplay): the frame shown in colour.
    void ShowFrame();

    // Zoom (ImbricaDlgZoom.cpp). The picture is shown at ZoomLevel(): magnified, each frame
    // pixel is a square of screen pixels; reduced, each screen pixel is the mean of the frame
    // pixels under it. The window fits itself to the picture as shown.
    Zoom ZoomLevel() const { return m_display.ZoomLevel(); }
    // Shows the picture at `zoom` (kept within 1/16 to 32x), keeping the picture's point under
    // `anchor` (a point of the image area's visible part) still where the area scrolls.
    void SetZoom(Zoom zoom, QPoint anchor);
    void SetZoom(Zoom zoom);  // anchored at the middle of the visible part
    void OnZoomFit();
    void OnZoomActual();
    void OnZoomIn();
    void OnZoomOut();
    // The zoom at which the whole frame fits the largest image area the screen has room for,
    // never above 100%.
    Zoom FitZoomLevel() const;
    void OnShowBlockGrid(bool on);
    // The frame pixel under a point of the image view, or (-1, -1) off the picture.
    QPoint FramePixelAtView(QPoint viewPoint) const;
    // The readout of the frame pixel under a point of the image view, empty off the picture.
    std::string PixelReadoutAt(QPoint viewPoint) const;
    // "100%", "1/3", "7x": the level as the status bar shows it (in its field "zoomLevel",
    // beside "pixelReadout", after "messageField" and a clip's "frameField").
    static QString ZoomText(Zoom zoom);

    // Region selection and crop (CImageSelection). The mouse handlers take the pointer in
    // client coordinates; the selection is kept with the picture at scroll position 0, so it
    // stays on its pixels while the image area scrolls.
    void OnLButtonDown(QPoint point) { m_selection.OnLButtonDown(point); }
    void OnLButtonUp(QPoint) { m_selection.OnLButtonUp(); }
    // The selection's hover and drag, and the readout of the pixel under the pointer.
    void OnMouseMove(QPoint point);
    void OnRButtonDown(QPoint) { m_selection.OnRButtonDown(); }
    // True when it cropped.
    bool OnLButtonDblClk(QPoint) { return m_selection.OnLButtonDblClk(); }
    // Shows the cursor of the selection state on the image area; true when it set one.
    bool OnSetCursor() { return m_selection.OnSetCursor(); }

    // The engine's side (CEngineHost): requests made from the members and the state at the
    // moment of the call, and the recomputations that show their results.
    void Recompute() { m_engineHost.Recompute(); }
    void RecomputeApproximation() { m_engineHost.RecomputeApproximation(); }
    MosaicRequest MosaicRequestNow() const { return m_engineHost.MosaicRequestNow(); }
    bool ApproximationRequestNow(bool allShifts, ApproximationRequest& request) const {
        return m_engineHost.ApproximationRequestNow(allShifts, request);
    }
    NewVexelRequest NewVexelRequestNow() const { return m_engineHost.NewVexelRequestNow(); }
    void GetAttributeRanges(AttributeSelection& selection) const {
        m_engineHost.GetAttributeRanges(selection);
    }
    // Shows an image of the current frame's size: one grey byte a pixel, or blue-green-red.
    // (Virtual so that tests can watch every picture shown.)
    virtual void ShowImage(const uint8_t* pixels, bool grey) { m_display.ShowImage(pixels, grey); }
    void OnAllShifts();
    // Sets the vexel controls to their start state (slider ranges and positions, "Average").
    void ResetVexelControls();
    // Enables or disables the vexel controls ("Vexel" and the size and shift sliders).
    void EnableVexelControls(bool enable);
    // A progress window owned by the main window, open until the result is destroyed.
    std::unique_ptr<IProgress> OpenProgress(const std::string& caption = {});

    // The parameters the requests are made of.
    int32_t BlockHeight() const { return m_nBlockHeight; }
    int32_t BlockWidth() const { return m_nBlockWidth; }
    int32_t ShiftY() const { return m_nShiftY; }
    int32_t ShiftX() const { return m_nShiftX; }
    uint8_t Threshold() const { return m_nThreshold; }
    int32_t Bins() const { return m_nBins; }
    int32_t Aggregate() const { return m_state.aggregate; }

    // A clip's frames (ImbricaDlgClip.cpp): the frame bar under the picture, the Image menu's
    // frame entries and playback. Frames count from 0, as the command line counts them.
    bool IsClip() const { return m_pClip != nullptr; }
    int64_t FrameIndex() const { return m_nFrameIndex; }
    // The clip's frame count, and whether it is known or only estimated from its length.
    int64_t FrameCount() const { return m_nFrameCount; }
    bool FrameCountExact() const { return m_bFrameCountExact; }
    // Shows frame `index` of the clip with everything the user set kept: the view and its
    // parameters, "x 2" and crops made since the load, the zoom and the scroll; attribute
    // images made for the last frame are made again for this one. False when there is no such
    // frame (a message says why, unless `quiet`) or it cannot be decoded.
    bool GoToFrame(int64_t index, bool quiet = false);
    void OnPreviousFrame();
    void OnNextFrame();
    void OnFirstFrame();
    void OnLastFrame();
    void OnGoToFrame();
    void OnPlayPause();
    bool IsPlaying() const;
    // The steady clock playback reads, in seconds; tests give one of their own.
    void SetPlaybackClock(std::function<double()> clock) { m_clock = std::move(clock); }
    // One step of playback: the frame due now, skipping those there was no time to show.
    void OnPlaybackTick();
    CFrameBar* FrameBar() const { return m_pFrameBar; }

    // What tests and benchmarks read.
    CFrameSource* FrameSource() const { return m_pFrameSource.get(); }
    const uint8_t* DisplayBuffer() const { return m_display.DisplayBuffer(); }
    const QImage& ScreenImage() const { return m_display.ScreenImage(); }
    bool ImageReady() const { return m_display.ImageReady(); }
    const std::string& FileName() const { return m_strFileName; }
    const AttributeSlots& Slots() const { return m_slots; }
    // Whether attribute slot (1 to 9) holds an image computed for a frame of the current size:
    // only such a slot is read.
    bool SlotFitsFrame(int slot) const;
    CVexelEngine& Engine() { return m_engineHost.Engine(); }
    QRect StartWindowRect() const { return m_rectWindow; }
    QPoint AreaOrigin() const { return QPoint(m_nAreaLeft, m_nAreaTop); }
    QSize StartAreaSize() const { return QSize(m_nAreaWidth, m_nAreaHeight); }
    QScrollArea* ImageArea() const { return m_pImageArea; }
    CImageView* ImageView() const { return m_pImageView; }
    SelectionState Selection() const { return m_selection.State(); }

    // The range members of attribute row k (1 to 9).
    int32_t& RowWidth(int row) { return this->*WidthMember(row); }
    int32_t& RowCentre(int row) { return this->*CentreMember(row); }
    int32_t RowWidth(int row) const { return this->*WidthMember(row); }
    int32_t RowCentre(int row) const { return this->*CentreMember(row); }

signals:
    // A composition has put a new picture on the screen image.
    void ImageShown();

protected:
    // Makes `screen` an image of `size` in the screen's format, reusing its memory when it
    // already has that size; false, with `screen` as it was, when the memory for it cannot be
    // had. The composition then draws the picture into it.
    virtual bool CreateScreenImage(QSize size, QImage& screen);
    // A display buffer of that many bytes; null when the memory cannot be had.
    virtual std::unique_ptr<uint8_t[]> AllocateDisplayBytes(size_t bytes);
    // The largest client size the screen has room for.
    virtual QSize AvailableClientSize() const;
    void moveEvent(QMoveEvent* event) override;
    // The view the controls select, computed again on a frame of the same size (a frame
    // step's view; a benchmark times it apart from the decode and the paint).
    void ShowViewOfNewFrame();

    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // A file dropped on the window is loaded as "Load Image" loads the chosen one.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    static int32_t CImbricaDlg::*WidthMember(int row);
    static int32_t CImbricaDlg::*CentreMember(int row);
    void CreateControls();
    void CreateFrame(QSize templateClient, const QRect& imageArea);
    void ConnectActions();
    void ConnectMenuButtons();
    // File > Open Recent from the remembered list.
    void RebuildRecentMenu(const QStringList& files);
    void RememberLoadedFile(const std::string& fileName);
    // The local file a drag carries, when the window takes it; empty otherwise.
    QString DroppedFile(const QMimeData* data) const;
    void ConnectHandlers();
    // An arrow key on a radio button: the next usable choice of its group, made. True when it
    // took the key.
    bool OnRadioArrowKey(QObject* watched, QEvent* event);
    void CreateHistogramView();
    void ShowAttributeSlot(int slot);
    void SelectAggregate(int32_t aggregate);
    void SelectApproximation(ApproximationChoice choice);
    void SelectNewVexelMode(NewVexelMode mode);
    void KeepThumbAtMember(QSlider* slider, int32_t member);
    // The parts of the state that other members keep (the selection, the zoom, the clip, the
    // recent files), read into it before the rules are applied.
    void ReadHeldState();
    void CreateZoomActions();
    // The View menu's entries for the views, the approximations and the aggregates
    // (ImbricaDlgChoiceMenu.cpp), and their state from the buttons'.
    void CreateChoiceActions();
    void CreateDockActions();
    void RememberControlPlace();
    void RestoreControlPlace();
    // Fits the window to the picture at the current zoom, within the screen.
    void FitWindowToShownPicture();
    // The picture at `zoom` (its screen image made again), and the window fitted to it.
    void FitWindowAtZoom(Zoom zoom);
    // Gives the image view the picture's size at the current zoom and the zoom entries their
    // state; the window keeps its size.
    void ShowPictureAtZoom();
    bool OnImageAreaWheel(QObject* watched, QEvent* event);
    // The readout of the pixel under the pointer's last position over the window, shown again
    // whenever the picture or its zoom changes under a pointer that has not moved.
    void UpdatePixelReadout();
    void CreateFrameBar(QBoxLayout* layout);
    // The start window's size and its image area's, with the bars shown under the picture and
    // the control panel where it is now (ImbricaDlgDock.cpp): what the window holds besides
    // the image area.
    FittedSizes FittedStart() const;
    // After a load: the clip's frame bar and entries, or none for a still.
    void OpenClip(const std::string& fileName);
    void CloseClip();
    void UpdateClipControls();
    // Decodes frame `index` at the load's size into the frame source.
    bool DecodeFrame(int64_t index, bool quiet);
    void ReplayFrameEdits();
    // "clip-frame-000012.tab" for the current frame of a clip; empty for a still.
    std::string SuggestedSaveName(const std::string& extension) const;
    void ShowFrameTitle();
    // Space on the picture or the frame bar: Play/Pause. True when it took the key.
    bool OnPlaybackKey(QObject* watched, QEvent* event);

    IUserServices& m_services;
    MediaDetectorFactory m_detectorFactory;

    int32_t m_nAreaWidth = 0;
    int32_t m_nAreaHeight = 0;
    std::unique_ptr<CFrameSource> m_pFrameSource;
    std::string m_strFileName;
    // The file the frame was last loaded from: m_strFileName names a failed load's file too.
    std::string m_strShownFile;
    int32_t m_nBlockHeight = kBlockHeight.defaultValue;
    int32_t m_nBlockWidth = kBlockWidth.defaultValue;
    uint8_t m_nThreshold = kThreshold.defaultValue;
    int32_t m_nShiftY = kShiftY.defaultValue;
    int32_t m_nShiftX = kShiftX.defaultValue;
    int32_t m_nBins = kBins.defaultValue;
    int32_t m_nWidth1 = 0, m_nCentre1 = 0;
    int32_t m_nWidth3 = 0, m_nCentre3 = 0;
    int32_t m_nWidth2 = 0, m_nCentre2 = 0;
    int32_t m_nWidth4 = 0, m_nCentre4 = 0;
    int32_t m_nWidth6 = 0, m_nCentre6 = 0;
    int32_t m_nWidth5 = 0, m_nCentre5 = 0;
    int32_t m_nWidth7 = 0, m_nCentre7 = 0;
    int32_t m_nWidth8 = 0, m_nCentre8 = 0;
    int32_t m_nWidth9 = 0, m_nCentre9 = 0;
    QIcon m_hIcon;
    AttributeSlots m_slots;
    CEngineHost m_engineHost{*this, m_services};
    // Destroyed before the engine: the screen image, the display buffer, the brush.
    CPictureDisplay m_display{*this};
    CImageSelection m_selection{*this};
    int32_t m_nAreaLeft = 0;
    int32_t m_nAreaTop = 0;
    QRect m_rectWindow;

    // Set while the data exchange writes or reads the controls: no handler runs then.
    bool m_bExchanging = false;
    WindowState m_state;
    // Set while UpdateControls runs, and when a handler it set off asked for it again.
    bool m_bUpdatingControls = false;
    bool m_bControlsDirty = false;
    // The state the controls were last given; none before the first time.
    std::optional<WindowState> m_appliedState;
    QScrollArea* m_pImageArea = nullptr;
    CImageView* m_pImageView = nullptr;

    int m_nWheelPending = 0;  // wheel turns not yet a whole notch
    QAction* m_pActZoomFit = nullptr;
    QAction* m_pActZoomActual = nullptr;
    QAction* m_pActZoomIn = nullptr;
    QAction* m_pActZoomOut = nullptr;
    QAction* m_pActBlockGrid = nullptr;
    QAction* m_pActGoToBest = nullptr;
    QAction* m_pActSaveCurve = nullptr;
    QLabel* m_pZoomLabel = nullptr;
    QLabel* m_pReadoutLabel = nullptr;
    QPoint m_ptReadout;  // the pointer's last position, client coordinates
    bool m_bReadout = false;
    std::unique_ptr<CHistogramController> m_pHistogram;
    std::vector<std::pair<int, QAction*>> m_choiceActions;
    CControlPanel* m_pPanel = nullptr;
    QMainWindow* m_pDockHost = nullptr;
    CControlDock* m_pControlDock = nullptr;
    int m_nDockStartHeight = 0;  // the docked panel and its handle at the top, at start
    QAction* m_pActShowControls = nullptr;
    std::vector<QAction*> m_placeActions;
    QMenuBar* m_pMenuBar = nullptr;
    MenuActions m_actions;
    QStatusBar* m_pStatusBar = nullptr;
    QWidget* m_pStatusFields = nullptr;
    QSettings* m_pSettings = nullptr;
    CWindowFrame m_windowFrame{*this};

    // The clip held open for its frames (null for a still), the frame shown and the count.
    std::unique_ptr<CClipFrames> m_pClip;
    int64_t m_nFrameIndex = 0;
    int64_t m_nFrameCount = 0;
    bool m_bFrameCountExact = true;
    double m_dFrameTime = 0;
    // "x 2" (no crop) and crops since the load, made again on every frame shown.
    struct FrameEdit {
        bool doubled;
        FrameRect crop;
    };
    std::vector<FrameEdit> m_frameEdits;
    CFrameBar* m_pFrameBar = nullptr;
    QLabel* m_pFrameLabel = nullptr;
    QLabel* m_pMessageField = nullptr;
    QTimer* m_pPlayTimer = nullptr;
    CPlaybackClock m_playClock;
    std::function<double()> m_clock;
};

}  // namespace imbrica
