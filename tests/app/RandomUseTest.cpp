// SPDX-License-Identifier: GPL-3.0-or-later
// Random use of the main window: thousands of seeded actions on its enabled controls, the image
// area and the frame commands, with real picture files, each followed by a check of the window
// against a model of its own. The model is written from the control rules alone: which views
// there are, what each event does to the checks, and which controls each view leaves usable.
//
// The normal run takes a fixed list of seeds. For longer runs by hand:
//   IMBRICA_RANDOM_SEED=100-149 IMBRICA_RANDOM_ACTIONS=5000 app_RandomUseTest
// (one seed or an inclusive range). A failure prints the seed and the last actions; the same
// seed and action count replay it.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <climits>
#include <cstdlib>
#include <deque>
#include <numeric>
#include <optional>
#include <random>
#include <sstream>
#include <vector>

#include "AppTestSupport.h"
#include "app/ControlIds.h"
#include "app/DialogTemplate.h"
#include "app/ImageView.h"
#include "app/SelectionMachine.h"

using namespace imbrica;

namespace {

// "x 2" is pressed only while the doubled frame stays within this many pixels a side.
constexpr int kMaxSide = 512;
// Actions shown when a check fails.
constexpr size_t kShownActions = 60;
// A marked rectangle at least this many screen pixels a side holds its middle clear of the
// reach of its lines, so a double-click there crops.
constexpr int kCroppableSide = 10;

// A picture file and what loading it gives: its size, or the one message of a refused load
// (empty: refused without a message; NAME stands for the file's path).
struct PictureFile {
    const char* name;
    int width;
    int height;
    const char* message;
};

const PictureFile kPictures[] = {
    {"bmp_24bit_5x3.bmp", 5, 3, ""},
    {"bmp_32bit_5x3.bmp", 5, 3, ""},
    {"bmp_8bit_palette_5x3.bmp", 5, 3, ""},
    {"bmp_top_down_5x3.bmp", 5, 3, ""},
    {"png_5x3.png", 5, 3, ""},
    {"ppm_5x3.ppm", 5, 3, ""},
    {"name with spaces 5x3.png", 5, 3, ""},
    {"\xc3\xbcn\xc3\xaf"
     "c\xc3\xb6"
     "d\xc3\xa9 \xe5\x90\x8d\xe5\x89\x8d 5x3.png",
     5, 3, ""},
    {"one_pixel_1x1.png", 1, 1, ""},
    {"jpeg_baseline_red_over_blue_32x32.jpg", 32, 32, ""},
    {"jpeg_cmyk_red_over_blue_32x32.jpg", 32, 32, ""},
    {"jpeg_greyscale_light_over_dark_32x32.jpg", 32, 32, ""},
    {"jpeg_progressive_red_over_blue_32x32.jpg", 32, 32, ""},
    {"avi_first_frame_red_32x24.avi", 32, 24, ""},
    {"elementary_first_frame_red_32x24.m1v", 32, 24, ""},
    {"elementary_single_frame_red_32x24.mpg", 32, 24, ""},
    {"program_stream_first_frame_red_32x24.mpeg", 32, 24, ""},
    {"quicktime_first_frame_red_32x24.qt", 32, 24, ""},
    {"start_time_10s_first_frame_red_32x24.mov", 32, 24, ""},
};

const PictureFile kBadFiles[] = {
    {"garbage_bytes.avi", 0, 0,
     "Couldn't load the file!\nnot a picture or video that can be decoded"},
    {"empty.jpg", 0, 0, "Couldn't load the file!\nthe file is empty"},
    {"truncated_inside_header.avi", 0, 0,
     "Couldn't load the file!\nnot a picture or video that can be decoded"},
    {"truncated_inside_header.tif", 0, 0,
     "Couldn't get stream media type!\nThe picture in NAME is damaged: IFD offset is greater "
     "than image size."},
    {"truncated_before_scan.jpg", 0, 0,
     "Error while retreiving BitmapBits.\nThe picture in NAME is damaged: No JPEG data found in "
     "image."},
    {"truncated_inside_image_data.png", 0, 0,
     "Error while retreiving BitmapBits.\nThe picture in NAME is damaged: chunk too big."},
    {"oversize_declared_60000x60000.bmp", 0, 0,
     "The picture is too large to load: 60000 x 60000 pixels. Pictures can be decoded while "
     "(width + 128) x (height + 128) stays below 268435456, the width rounded up to a "
     "multiple of 64."},
    {"oversize_declared_60000x60000.png", 0, 0,
     "The picture is too large to load: 60000 x 60000 pixels. Pictures can be decoded while "
     "(width + 128) x (height + 128) stays below 268435456, the width rounded up to a "
     "multiple of 64."},
    {"audio_only.wav", 0, 0, ""},
    {"audio_first_stream.mkv", 0, 0, ""},
    {"no such file.jpg", 0, 0, "Couldn't load the file!\nNo such file or directory"},
    {"", 0, 0, "Couldn't load the file!\nIs a directory"},  // the fixture folder itself
};

QString DataPath(const char* name) {
    return QDir(QStringLiteral(IMBRICA_TEST_DATA)).filePath(QString::fromUtf8(name));
}

constexpr int kColourRadios[9] = {kHsiHue, kHsiSaturation, kIntensity,
                                  kHslHue, kHslSaturation, kLightness,
                                  kHsvHue, kHsvSaturation, kValue};
constexpr int kAggregates[4] = {kAverageRadio, kMinRadio, kMaxRadio, kMedianRadio};
constexpr int kApproximations[3] = {kUpperRadio, kLowerRadio, kBorderRadio};
constexpr int kNewModes[3] = {kNewUpper, kNewLower, kDecision};
// The vexel controls that every view after the first load leaves enabled.
constexpr int kVexelAlwaysOn[] = {kVexelGroup,       kBlockHeightSlider, kBlockHeightEdit,
                                  kBlockWidthSlider, kBlockWidthEdit,    kShiftYSlider,
                                  kShiftYEdit,       kShiftXSlider,      kShiftXEdit,
                                  kShiftGroup,       kSizeGroup,         kNewVexelGroup};
constexpr int kSliders[] = {kBlockHeightSlider, kBlockWidthSlider, kShiftYSlider,
                            kShiftXSlider,      kThresholdSlider,  kBinsSlider};
constexpr int kReadOnlyEdits[] = {kBlockHeightEdit, kBlockWidthEdit, kShiftYEdit, kShiftXEdit,
                                  kBinsEdit};

int ColourSlot(int radioId) {
    for (int k = 0; k < 9; ++k) {
        if (kColourRadios[k] == radioId) {
            return k + 1;
        }
    }
    return 0;
}

bool Contains(const int* begin, const int* end, int id) {
    return std::find(begin, end, id) != end;
}
template <size_t N>
bool In(const int (&ids)[N], int id) {
    return Contains(ids, ids + N, id);
}

// The row (1 to 9) whose controls include id, and which of them it is.
struct RowControl {
    int row = 0;
    bool centre = false;
    bool slider = false;
    bool box = false;
};
RowControl FindRowControl(int id) {
    for (int row = 1; row <= 9; ++row) {
        const AttributeRowIds& r = AttributeRow(row);
        if (id == r.checkBox) {
            return {row, false, false, true};
        }
        if (id == r.centreSlider || id == r.centreEdit) {
            return {row, true, id == r.centreSlider, false};
        }
        if (id == r.widthSlider || id == r.widthEdit) {
            return {row, false, id == r.widthSlider, false};
        }
    }
    return {};
}

enum class View { None, Rgb, RgbMosaic, Attribute, AttributeMosaic, NewVexel };

const char* ViewName(View v) {
    switch (v) {
        case View::None:
            return "none";
        case View::Rgb:
            return "RGB image";
        case View::RgbMosaic:
            return "RGB mosaic";
        case View::Attribute:
            return "attribute image";
        case View::AttributeMosaic:
            return "attribute mosaic";
        case View::NewVexel:
            return "new vexel";
    }
    return "?";
}

// An edit's text range check as the data exchange does it.
struct EditRange {
    int id;
    int64_t low;
    int64_t high;
};

std::optional<int64_t> ParseDigits(const std::string& text) {
    if (text.empty() || text.size() > 18) {
        return std::nullopt;
    }
    const int64_t value = std::stoll(text);
    if (value > INT_MAX) {
        return std::nullopt;
    }
    return value;
}

// What the window should be: the view, the check states the handlers keep, the members and the
// edits' texts. Every transition is a rule of the window's behaviour, not a reading of its code.
struct Model {
    bool loaded = false;
    int width = 0, height = 0;
    int decodedWidth = 0, decodedHeight = 0;
    // "Create table" ran since the last frame change.
    bool tableFresh = false;
    View view = View::None;
    int slot = 0;           // the colour model of the attribute views
    int approximation = 0;  // 1022, 1023, 1024 or 0
    bool allShifts = false;
    // The threshold of the approximation on screen: typing a threshold recomputes nothing
    // until the edit's value is committed.
    int approxThreshold = 128;
    // "Create table" and "x 2": on in the colour-frame views, off in the attribute views, kept
    // by the new vexel view.
    bool frameCommands = false;
    int aggregate = kAverageRadio;
    int newMode = kDecision;
    bool box[10] = {};
    bool kmeans = false;
    bool entropy = false;

    int blockHeight = 2, blockWidth = 2, shiftY = 0, shiftX = 0, threshold = 128, bins = 1;
    int centre[10], widthOfRow[10];
    std::map<int, std::string> texts;  // every edit's text

    Model() {
        for (int row = 1; row <= 9; ++row) {
            centre[row] = 127;
            widthOfRow[row] = 32;
        }
        WriteTexts();
    }

    int* MemberOf(int editOrSlider) {
        switch (editOrSlider) {
            case kBlockHeightSlider:
            case kBlockHeightEdit:
                return &blockHeight;
            case kBlockWidthSlider:
            case kBlockWidthEdit:
                return &blockWidth;
            case kShiftYSlider:
            case kShiftYEdit:
                return &shiftY;
            case kShiftXSlider:
            case kShiftXEdit:
                return &shiftX;
            case kThresholdEdit:
            case kThresholdSlider:
                return &threshold;
            case kBinsSlider:
            case kBinsEdit:
                return &bins;
        }
        const RowControl rc = FindRowControl(editOrSlider);
        if (rc.row && !rc.box) {
            return rc.centre ? &centre[rc.row] : &widthOfRow[rc.row];
        }
        return nullptr;
    }

    // The data exchange's edits in its order, with their ranges.
    static std::vector<EditRange> ExchangeOrder() {
        std::vector<EditRange> order = {
            {kBlockHeightEdit, 1, INT_MAX}, {kBlockWidthEdit, 1, INT_MAX}, {kThresholdEdit, 0, 255},
            {kShiftYEdit, 0, INT_MAX},      {kShiftXEdit, 0, INT_MAX},     {kBinsEdit, 1, 32}};
        for (int row : {1, 3, 2, 4, 6, 5, 7, 8, 9}) {
            order.push_back({AttributeRow(row).widthEdit, 0, 128});
            order.push_back({AttributeRow(row).centreEdit, 0, 255});
        }
        return order;
    }

    // Members to controls.
    void WriteTexts() {
        for (const EditRange& e : ExchangeOrder()) {
            texts[e.id] = std::to_string(*MemberOf(e.id));
        }
    }

    // Controls to members with the range check: the edit that failed it (0 when none), with
    // its message appended to messages.
    int ReadTexts(std::vector<std::string>& messages) {
        for (const EditRange& e : ExchangeOrder()) {
            const std::optional<int64_t> value = ParseDigits(texts[e.id]);
            if (!value || *value < e.low || *value > e.high) {
                messages.push_back("Please enter an integer between " + std::to_string(e.low) +
                                   " and " + std::to_string(e.high) + ".");
                return e.id;
            }
            *MemberOf(e.id) = int(*value);
        }
        return 0;
    }

    // A slider reported a scroll action at a thumb position.
    void Scroll(int id, int action, int position) {
        enum { LineUp, LineDown, Position, Other } code = Other;
        switch (action) {
            case QAbstractSlider::SliderSingleStepSub:
                code = LineUp;
                break;
            case QAbstractSlider::SliderSingleStepAdd:
                code = LineDown;
                break;
            case QAbstractSlider::SliderPageStepAdd:
            case QAbstractSlider::SliderPageStepSub:
            case QAbstractSlider::SliderMove:
            case QAbstractSlider::SliderToMinimum:  // Home and End go to the range's ends
            case QAbstractSlider::SliderToMaximum:
                code = Position;
                break;
            default:
                return;  // release: nothing
        }
        int low = 0, high = 0;
        bool actsUnchanged = false;  // the shifts and the threshold act after every line step
        const RowControl rc = FindRowControl(id);
        switch (id) {
            case kBlockHeightSlider:
            case kBlockWidthSlider:
                low = 1, high = 16;
                break;
            case kShiftYSlider:
                low = 0, high = blockHeight - 1, actsUnchanged = true;
                break;
            case kShiftXSlider:
                low = 0, high = blockWidth - 1, actsUnchanged = true;
                break;
            case kThresholdSlider:
                low = 0, high = 255, actsUnchanged = true;
                break;
            case kBinsSlider:
                low = 1, high = 32;
                break;
            default:
                // The row sliders' line steps follow the thumb to the ends of their ranges.
                low = 0, high = rc.centre ? 255 : 128;
                break;
        }
        int& member = *MemberOf(id);
        const int before = member;
        if (code == LineUp && member > low) {
            --member;
        } else if (code == LineDown && member < high) {
            ++member;
        } else if (code == Position) {
            member = position;
        }
        if (code != Position && member == before && !actsUnchanged) {
            return;
        }
        approxThreshold = threshold;  // every slider action recomputes what is shown
        if (id == kBlockHeightSlider) {
            shiftY = std::min(shiftY, blockHeight - 1);
        } else if (id == kBlockWidthSlider) {
            shiftX = std::min(shiftX, blockWidth - 1);
        }
        WriteTexts();
    }

    // The common part of every frame change.
    void FrameChanged(int w, int h) {
        width = w;
        height = h;
        tableFresh = false;
        view = View::Rgb;
        slot = 0;
        approximation = 0;
        allShifts = false;
    }

    void LeaveApproximation() {
        approximation = 0;
        allShifts = false;
    }

    // The rules: which controls each view leaves enabled.
    bool Enabled(int id) const {
        if (id == kImageArea || id == kLoadImage) {
            return true;
        }
        if (!loaded) {
            return false;
        }
        if (id == kReloadImage || id == kRgbImage) {
            return true;
        }
        if (id == kCreateTable || id == kDouble) {
            return frameCommands;
        }
        if (id == kColourModelsGroup || id == kNewVexel || In(kColourRadios, id)) {
            return tableFresh;
        }
        if (In(kVexelAlwaysOn, id)) {
            return true;
        }
        if (id == kVexel) {
            return view != View::NewVexel;
        }
        if (In(kAggregates, id)) {
            return view != View::NewVexel && approximation == 0;
        }
        if (id == kApproximationGroup || id == kThresholdLabel || id == kThresholdEdit ||
            id == kThresholdSlider || In(kApproximations, id)) {
            return view == View::AttributeMosaic;
        }
        if (id == kAllShifts) {
            return view == View::AttributeMosaic && approximation != 0;
        }
        const RowControl rc = FindRowControl(id);
        if (rc.row && !rc.box) {
            return view == View::NewVexel && box[rc.row];
        }
        if (rc.box || In(kNewModes, id) || id == kBinsSlider || id == kBinsEdit ||
            id == kSaveTable || id == kKMeansBins || id == kEntropy) {
            return view == View::NewVexel;
        }
        return false;
    }

    bool Checked(int id) const {
        if (id == kRgbImage) {
            return view == View::Rgb || view == View::RgbMosaic;
        }
        if (In(kColourRadios, id)) {
            return (view == View::Attribute || view == View::AttributeMosaic) &&
                   ColourSlot(id) == slot;
        }
        if (id == kVexel) {
            return view == View::RgbMosaic || view == View::AttributeMosaic;
        }
        if (id == kNewVexel) {
            return view == View::NewVexel;
        }
        if (In(kAggregates, id)) {
            return id == aggregate;
        }
        if (In(kApproximations, id)) {
            return id == approximation;
        }
        if (id == kAllShifts) {
            return allShifts;
        }
        if (In(kNewModes, id)) {
            return id == newMode;
        }
        if (id == kKMeansBins) {
            return kmeans;
        }
        if (id == kEntropy) {
            return entropy;
        }
        const RowControl rc = FindRowControl(id);
        return rc.box && box[rc.row];
    }
};

// A known control of the main window: one the model has a rule for.
bool KnownControl(int id) {
    return id == kImageArea || id == kLoadImage || id == kReloadImage || id == kCreateTable ||
           id == kColourModelsGroup || id == kRgbImage || id == kVexel || id == kThresholdEdit ||
           id == kThresholdSlider || id == kApproximationGroup || id == kThresholdLabel ||
           id == kDouble || id == kAllShifts || id == kNewVexel || id == kBinsSlider ||
           id == kBinsEdit || id == kSaveTable || id == kKMeansBins || id == kEntropy ||
           In(kColourRadios, id) || In(kAggregates, id) || In(kApproximations, id) ||
           In(kNewModes, id) || In(kVexelAlwaysOn, id) || FindRowControl(id).row != 0;
}

// What the window handed to the screen, and where the pixels came from.
struct Shown {
    std::string problem;  // empty when the buffer fits the frame
};

// The window over the real media detector, recording the display buffer it allocates and
// checking every picture it is asked to show.
class RandomDlg : public test::TestDlg {
public:
    using test::TestDlg::TestDlg;

    size_t displayBytes = 0;
    const uint8_t* displayBlock = nullptr;
    std::vector<std::string> showProblems;
    int shows = 0;

    void ShowImage(const uint8_t* pixels, bool grey) override {
        ++shows;
        CheckSource(pixels, grey);
        test::TestDlg::ShowImage(pixels, grey);
    }

protected:
    std::unique_ptr<uint8_t[]> AllocateDisplayBytes(size_t bytes) override {
        std::unique_ptr<uint8_t[]> block = test::TestDlg::AllocateDisplayBytes(bytes);
        displayBytes = bytes;
        displayBlock = block.get();
        return block;
    }

private:
    // Every picture must come from a buffer of the current frame's size: the frame itself
    // (colour), an attribute slot of W x H pixels (grey), the engine's result for a W x H frame,
    // or the shift union of such a result.
    void CheckSource(const uint8_t* pixels, bool grey) {
        if (!pixels || !FrameSource() || !FrameSource()->HasFrame()) {
            return;
        }
        const int64_t w = FrameSource()->Width();
        const int64_t h = FrameSource()->Height();
        std::ostringstream problem;
        if (pixels == FrameSource()->Pixels()) {
            if (grey) {
                problem << "the colour frame shown as a grey image";
            }
        } else if (pixels == Engine().GetResult()) {
            if (Engine().Width() != w || Engine().Height() != h) {
                problem << "the engine's result for " << Engine().Width() << " x "
                        << Engine().Height() << " shown on a " << w << " x " << h << " frame";
            }
        } else {
            bool slot = false;
            for (int k = 0; k < 9; ++k) {
                if (pixels == Slots()[k].GetData()) {
                    slot = true;
                    if (!grey || Slots()[k].PixelCount() != w * h) {
                        problem << "attribute slot " << k + 1 << " of " << Slots()[k].PixelCount()
                                << " pixels shown on a " << w << " x " << h << " frame";
                    }
                }
            }
            if (!slot &&
                (!grey || pixels != Engine().GetShiftUnion() || !IsButtonChecked(kAllShifts) ||
                 Engine().Width() != w || Engine().Height() != h)) {
                problem << "a picture from an unknown buffer shown";
            }
        }
        if (!problem.str().empty()) {
            showProblems.push_back(problem.str());
        }
    }
};

// The checks and the actions of one seeded run.
class Runner {
public:
    Runner(uint32_t seed, const QString& tableFolder)
        : m_seed(seed), m_smallScreen(seed % 2 == 1), m_random(seed), m_tableFolder(tableFolder) {
        ImbricaServices services;
        services.user = &m_services;
        services.detectorFactory = CreateMediaDetector;
        m_dlg = std::make_unique<RandomDlg>(services);
        // Half the seeds get a screen too small for the larger frames, so the image area
        // scrolls.
        if (m_smallScreen) {
            m_dlg->screenRoom = QSize(1100, 560);
        }
        m_dlg->OnInitDialog();
        m_dlg->show();
        m_dlg->activateWindow();
        m_active = QTest::qWaitForWindowActive(m_dlg.get());
        for (int id : AllSliders()) {
            QSlider* slider = m_dlg->Slider(id);
            QObject::connect(slider, &QAbstractSlider::actionTriggered, slider,
                             [this, id, slider](int action) {
                                 m_scrolls.push_back({id, action, slider->sliderPosition()});
                             });
        }
    }

    // Runs the actions; an empty string when every check held, else the report.
    std::string Run(int actions) {
        std::string error = Check();
        if (!error.empty()) {
            return Report(error);
        }
        for (m_index = 0; m_index < actions; ++m_index) {
            m_expected.clear();
            m_kmeansMessagesAllowed = false;
            m_messagesBefore = m_services.messages.size();
            const Model before = m_model;
            try {
                Act();
            } catch (const test::ProgramEnded& ended) {
                return Report("the program ended with exit code " + std::to_string(ended.exitCode));
            }
            ApplyScrolls();
            if (!m_actionError.empty()) {
                return Report(TakeActionError());
            }
            // K-means may find an empty bin whenever it runs.
            m_kmeansMessagesAllowed =
                m_kmeansMessagesAllowed ||
                ((before.view == View::NewVexel || m_model.view == View::NewVexel) &&
                 (before.kmeans || m_model.kmeans));
            error = Check();
            if (!error.empty()) {
                return Report(error);
            }
            ++m_counts[std::string("in view ") + ViewName(m_model.view)];
        }
        return {};
    }

    // How often each view, message and kind of action came up, for the log.
    std::string Coverage() const {
        std::ostringstream out;
        for (const auto& [what, count] : m_counts) {
            out << "\n  " << count << " x " << what;
        }
        for (const test::ShownMessage& message : m_services.messages) {
            ++m_messageCounts[message.text];
        }
        for (const auto& [text, count] : m_messageCounts) {
            out << "\n  " << count << " x message \"" << text << "\"";
        }
        return out.str();
    }

    bool Active() const { return m_active; }
    int Loads() const { return m_loads; }
    int Crops() const { return m_crops; }
    // A crop was within reach: Crop to Selection on a shown rectangle of the frame view, or a
    // crop gesture on a rectangle large enough to double-click inside.
    bool CropOffered() const { return m_cropOffered; }
    int TableSaves() const { return m_tableSaves; }

private:
    struct ScrollEvent {
        int id, action, position;
    };

    static std::vector<int> AllSliders() {
        std::vector<int> ids(std::begin(kSliders), std::end(kSliders));
        for (int row = 1; row <= 9; ++row) {
            ids.push_back(AttributeRow(row).centreSlider);
            ids.push_back(AttributeRow(row).widthSlider);
        }
        return ids;
    }

    uint32_t Pick(uint32_t n) { return n == 0 ? 0 : uint32_t(m_random() % n); }
    bool Chance(int percent) { return Pick(100) < uint32_t(percent); }

    void Log(const std::string& text) {
        m_log.push_back(std::to_string(m_index) + ": " + text);
        if (m_log.size() > kShownActions) {
            m_log.pop_front();
        }
    }

    std::string Report(const std::string& error) const {
        std::ostringstream out;
        out << "seed " << m_seed << ", action " << m_index << ": " << error << "\n  (view "
            << ViewName(m_model.view) << ", frame " << m_model.width << " x " << m_model.height
            << ")\n  replay: IMBRICA_RANDOM_SEED=" << m_seed
            << " IMBRICA_RANDOM_ACTIONS=" << m_index + 1 << "\n  last actions:\n";
        for (const std::string& line : m_log) {
            out << "    " << line << "\n";
        }
        return out.str();
    }

    void ApplyScrolls() {
        for (const ScrollEvent& e : m_scrolls) {
            m_model.Scroll(e.id, e.action, e.position);
        }
        m_scrolls.clear();
    }

    std::vector<uint8_t> Frame() const {
        const CFrameSource& source = *m_dlg->FrameSource();
        if (!source.HasFrame()) {
            return {};
        }
        return std::vector<uint8_t>(source.Pixels(),
                                    source.Pixels() + size_t(3) * source.Width() * source.Height());
    }

    // ---- checks ----

    std::string Check() {
        std::ostringstream out;
        RandomDlg& dlg = *m_dlg;
        const Model& m = m_model;

        // Messages: exactly the expected ones, K-means' empty bins where it ran.
        std::vector<std::string> shown;
        for (size_t i = m_messagesBefore; i < m_services.messages.size(); ++i) {
            const test::ShownMessage& message = m_services.messages[i];
            if (m_kmeansMessagesAllowed && message.text == "Empty cluster in KMeans(..)!") {
                continue;
            }
            shown.push_back(message.title.empty() ? message.text
                                                  : message.text + " [" + message.title + "]");
        }
        m_messagesBefore = m_services.messages.size();
        if (shown != m_expected) {
            out << "messages [";
            for (const std::string& s : shown) {
                out << " \"" << s << "\"";
            }
            out << " ], expected [";
            for (const std::string& s : m_expected) {
                out << " \"" << s << "\"";
            }
            out << " ]";
            return out.str();
        }
        if (!dlg.showProblems.empty()) {
            const std::string problem = dlg.showProblems.front();
            dlg.showProblems.clear();
            return problem;
        }
        if (!dlg.isEnabled()) {
            return "the main window stays disabled";
        }
        // An open menu takes every key, the window's shortcuts too.
        if (QWidget* popup = QApplication::activePopupWidget()) {
            return "a popup stays open: " + std::string(popup->metaObject()->className());
        }

        // Enabled and checked states against the rules.
        for (const test::ControlState& state : test::ControlStates(dlg)) {
            if (!KnownControl(state.id)) {
                out << "control " << state.id << " has no rule";
                return out.str();
            }
            if (state.enabled != m.Enabled(state.id)) {
                out << "control " << state.id << " is " << (state.enabled ? "enabled" : "disabled");
            } else if (state.checked != m.Checked(state.id)) {
                out << "control " << state.id << " is "
                    << (state.checked ? "checked" : "unchecked");
            }
            if (!out.str().empty()) {
                return out.str();
            }
        }
        // Each menu entry of a push button is on exactly when the button is; the selection's
        // entries follow the selection.
        for (int id : {kLoadImage, kReloadImage, kCreateTable, kDouble, kSaveTable}) {
            if (MenuEntry(id)->isEnabled() != m.Enabled(id)) {
                return "the menu entry of " + std::to_string(id) + " is " +
                       (MenuEntry(id)->isEnabled() ? "enabled" : "disabled");
            }
        }
        if (dlg.Actions().saveViewAs->isEnabled() != m.Enabled(kRgbImage)) {
            return "Save View As does not follow the frame";
        }
        {
            const SelectionState s = dlg.Selection();
            if (dlg.Actions().discardSelection->isEnabled() != bool(s.shown || s.selecting)) {
                return "Discard Selection does not follow the selection";
            }
            if (dlg.Actions().crop->isEnabled() && (!s.shown || m.view != View::Rgb)) {
                return "Crop to Selection is on without a shown rectangle in the frame view";
            }
        }
        int modes = 0;
        for (int id : kNewModes) {
            modes += dlg.IsButtonChecked(id) ? 1 : 0;
        }
        if (modes != 1) {
            return std::to_string(modes) + " of Upper, Lower and Decision are checked";
        }

        // Members, sliders and edits.
        for (int id : AllSliders()) {
            const int member = *m_model.MemberOf(id);
            int actual = 0;
            switch (id) {
                case kBlockHeightSlider:
                    actual = dlg.BlockHeight();
                    break;
                case kBlockWidthSlider:
                    actual = dlg.BlockWidth();
                    break;
                case kShiftYSlider:
                    actual = dlg.ShiftY();
                    break;
                case kShiftXSlider:
                    actual = dlg.ShiftX();
                    break;
                case kThresholdSlider:
                    actual = dlg.Threshold();
                    break;
                case kBinsSlider:
                    actual = dlg.Bins();
                    break;
                default: {
                    const RowControl rc = FindRowControl(id);
                    actual = rc.centre ? dlg.RowCentre(rc.row) : dlg.RowWidth(rc.row);
                }
            }
            if (actual != member) {
                out << "the member of slider " << id << " is " << actual << ", expected " << member;
                return out.str();
            }
            if (dlg.Slider(id)->value() != member) {
                out << "slider " << id << " stands at " << dlg.Slider(id)->value()
                    << ", its member is " << member;
                return out.str();
            }
        }
        if (dlg.Slider(kShiftYSlider)->maximum() != m.blockHeight - 1 ||
            dlg.Slider(kShiftXSlider)->maximum() != m.blockWidth - 1) {
            return "a shift slider's range does not follow its block size";
        }
        if (dlg.IsButtonChecked(kAllShifts) != m.allShifts) {
            return "All shifts and its member disagree";
        }
        for (const auto& [id, text] : m.texts) {
            if (dlg.Edit(id)->text().toStdString() != text) {
                out << "edit " << id << " shows \"" << dlg.Edit(id)->text().toStdString()
                    << "\", expected \"" << text << "\"";
                return out.str();
            }
        }

        if (!m.loaded) {
            return {};
        }
        // The frame and the buffers that follow it.
        const CFrameSource& source = *dlg.FrameSource();
        const int w = source.Width(), h = source.Height();
        if (w != m.width || h != m.height) {
            out << "the frame is " << w << " x " << h << ", expected " << m.width << " x "
                << m.height;
            return out.str();
        }
        const size_t needed = size_t(CFrameSource::DisplayStride(w)) * size_t(h);
        if (dlg.DisplayBuffer() != dlg.displayBlock || dlg.displayBytes < needed) {
            out << "the display buffer of " << dlg.displayBytes << " bytes does not fit a " << w
                << " x " << h << " frame";
            return out.str();
        }
        // Every frame change shows the frame whole: at 100% where the screen has room for it
        // (always on the large screen), else at the zoom that fits it. The run never zooms.
        const Zoom zoom = dlg.ZoomLevel();
        if (m_smallScreen ? Zoom{1, 1} < zoom || zoom != dlg.FitZoomLevel() : zoom != Zoom{1, 1}) {
            out << "the frame is shown at " << dlg.ZoomText(zoom).toStdString()
                << ", not at the zoom that fits it";
            return out.str();
        }
        const QSize atZoom(ScreenLength(w, zoom), ScreenLength(h, zoom));
        if (dlg.ScreenImage().size() != atZoom || !dlg.ImageReady()) {
            return "the screen image does not have the frame's size at the zoom";
        }
        if (dlg.ImageView()->size() != atZoom) {
            return "the picture widget does not have the frame's size at the zoom";
        }
        // No slot of another size within reach.
        bool slotsReachable = m.tableFresh || m.view == View::NewVexel;
        if (slotsReachable) {
            for (int k = 0; k < 9; ++k) {
                if (!dlg.Slots()[k].GetData() ||
                    int64_t{dlg.Slots()[k].PixelCount()} != int64_t{w} * h) {
                    out << "slot " << k + 1 << " holds " << dlg.Slots()[k].PixelCount()
                        << " pixels while it can be used on a " << w << " x " << h << " frame";
                    return out.str();
                }
            }
        }
        if (m.view == View::NewVexel && (dlg.Engine().Width() != w || dlg.Engine().Height() != h)) {
            return "the new vexel is kept for another frame size";
        }
        return CheckDisplay();
    }

    // What the image area shows, for the views whose picture can be told independently.
    std::string CheckDisplay() {
        const Model& m = m_model;
        const CImbricaDlg& dlg = *m_dlg;
        const std::vector<uint8_t> pixels = test::DisplayPixels(dlg);
        if (m.view == View::Rgb) {
            return pixels == Frame() ? std::string() : "the RGB view does not show the frame";
        }
        if (m.view == View::RgbMosaic) {
            return CheckMosaic(m_dlg->FrameSource()->Pixels(), 3, pixels);
        }
        for (size_t i = 0; i < pixels.size(); i += 3) {
            if (pixels[i] != pixels[i + 1] || pixels[i] != pixels[i + 2]) {
                return std::string("the ") + ViewName(m.view) + " view shows a colour pixel";
            }
        }
        const std::vector<uint8_t> grey = test::DisplayGrey(dlg);
        if (m.view == View::Attribute) {
            const uint8_t* slot = dlg.Slots()[m.slot - 1].GetData();
            if (!std::equal(grey.begin(), grey.end(), slot)) {
                return "the attribute view does not show slot " + std::to_string(m.slot);
            }
            return {};
        }
        if (m.view == View::AttributeMosaic) {
            return CheckMosaic(dlg.Slots()[m.slot - 1].GetData(), 1, pixels);
        }
        if (!m.entropy) {
            for (uint8_t v : grey) {
                if (v != 0 && v != 255) {
                    return "the new vexel view shows grey level " + std::to_string(v);
                }
            }
        }
        return {};
    }

    // The blocks of the grid: tops from the vertical shift in steps of the block height while
    // the block ends before the last row, lefts likewise; f(top, left) for each.
    template <class F>
    static void ForEachBlock(int w, int h, int bh, int bw, int sy, int sx, F f) {
        for (int t = sy; t < h - bh; t += bh) {
            for (int l = sx; l < w - bw; l += bw) {
                f(t, l);
            }
        }
    }

    // The approximation value of one block of an 8-bit image: 0 (black) or 255.
    static uint8_t ApproximationOf(const uint8_t* image, int w, int t, int l, int bh, int bw,
                                   int threshold, int kind) {
        bool anyDark = false, anyLight = false, border = false;
        for (int y = t; y < t + bh; ++y) {
            bool rowDark = false, rowLight = false;
            for (int x = l; x < l + bw; ++x) {
                const bool dark = image[size_t(y) * w + x] < threshold;
                (dark ? rowDark : rowLight) = true;
            }
            anyDark = anyDark || rowDark;
            anyLight = anyLight || rowLight;
            border = border || (rowDark && rowLight);
        }
        switch (kind) {
            case kUpperRadio:
                return anyDark ? 0 : 255;
            case kLowerRadio:
                return anyLight ? 255 : 0;
            default:
                return border ? 0 : 255;
        }
    }

    // The mosaic (or the approximation, or the union over all shifts) inside the visited
    // blocks, computed plainly from the source (channels bytes a pixel) and the model's
    // parameters, against the display's pixels.
    std::string CheckMosaic(const uint8_t* source, int channels,
                            const std::vector<uint8_t>& shown) {
        const Model& m = m_model;
        const int w = m.width, h = m.height, bh = m.blockHeight, bw = m.blockWidth;
        std::ostringstream out;
        if (m.allShifts) {
            // Every pixel is defined: white where some shift leaves it white inside a block.
            if (int64_t{w} * h * bh * bw > 4000000) {
                return {};  // too slow to redo after every action
            }
            std::vector<uint8_t> onion(size_t(w) * h, 0);
            for (int sy = 0; sy < bh; ++sy) {
                for (int sx = 0; sx < bw; ++sx) {
                    ForEachBlock(w, h, bh, bw, sy, sx, [&](int t, int l) {
                        if (ApproximationOf(source, w, t, l, bh, bw, m.approxThreshold,
                                            m.approximation)) {
                            for (int y = t; y < t + bh; ++y) {
                                std::fill_n(onion.begin() + size_t(y) * w + l, bw, 255);
                            }
                        }
                    });
                }
            }
            for (size_t i = 0; i < onion.size(); ++i) {
                if (shown[3 * i] != onion[i]) {
                    out << "the union over all shifts shows " << int(shown[3 * i]) << " at pixel "
                        << i << ", expected " << int(onion[i]);
                    return out.str();
                }
            }
            return {};
        }
        std::vector<int> values;
        ForEachBlock(w, h, bh, bw, m.shiftY, m.shiftX, [&](int t, int l) {
            if (!out.str().empty()) {
                return;
            }
            for (int c = 0; c < channels; ++c) {
                int value = 0;
                if (m.approximation != 0) {
                    value = ApproximationOf(source, w, t, l, bh, bw, m.approxThreshold,
                                            m.approximation);
                } else {
                    values.clear();
                    for (int y = t; y < t + bh; ++y) {
                        for (int x = l; x < l + bw; ++x) {
                            values.push_back(source[(size_t(y) * w + x) * channels + c]);
                        }
                    }
                    std::sort(values.begin(), values.end());
                    const size_t n = values.size();
                    switch (m.aggregate) {
                        case kAverageRadio:
                            value = std::accumulate(values.begin(), values.end(), 0) / int(n);
                            break;
                        case kMinRadio:
                            value = values.front();
                            break;
                        case kMaxRadio:
                            value = values.back();
                            break;
                        default:
                            value = n % 2 ? values[(n - 1) / 2]
                                          : (values[n / 2 - 1] + values[n / 2]) / 2;
                    }
                }
                for (int y = t; y < t + bh; ++y) {
                    for (int x = l; x < l + bw; ++x) {
                        const uint8_t got =
                            shown[(size_t(y) * w + x) * 3 + (channels == 3 ? c : 0)];
                        if (got != value) {
                            out << "the " << ViewName(m.view) << " shows " << int(got) << " at ("
                                << x << "," << y << "), channel " << c << ", expected " << value;
                            return;
                        }
                    }
                }
            }
        });
        return out.str();
    }

    // ---- actions ----

    std::vector<int> EnabledOf(const std::vector<int>& ids) const {
        std::vector<int> enabled;
        for (int id : ids) {
            if (m_dlg->Control(id) && m_dlg->Control(id)->isEnabled()) {
                enabled.push_back(id);
            }
        }
        return enabled;
    }

    // Weights per mille. Frame changes reset most of the window, so they are rare enough for
    // the views behind "Create table" to be explored between them.
    void Act() {
        if (!m_model.loaded || Pick(1000) < 15) {
            Load();
            return;
        }
        // "Save Table" is usable only in the new vexel view, which the walk reaches seldom: take
        // it often there, so that every seed saves tables.
        if (m_dlg->Control(kSaveTable)->isEnabled() && Pick(1000) < 200) {
            SaveTable();
            return;
        }
        const uint32_t roll = Pick(1000);
        if (roll < 250) {
            ClickRadio();
        } else if (roll < 370) {
            ClickCheckBox();
        } else if (roll < 440) {
            PushButton();
        } else if (roll < 640) {
            MoveSlider();
        } else if (roll < 760) {
            TypeInEdit();
        } else if (roll < 940) {
            Mouse();
        } else if (roll < 970) {
            SaveTable();
        } else {
            ScrollImageArea();
        }
    }

    // The menu entry that stands for a push button.
    QAction* MenuEntry(int id) const {
        const MenuActions& a = m_dlg->Actions();
        switch (id) {
            case kLoadImage:
                return a.open;
            case kReloadImage:
                return a.reload;
            case kCreateTable:
                return a.createTable;
            case kDouble:
                return a.enlarge;
            case kSaveTable:
                return a.saveTable;
            default:
                return nullptr;
        }
    }

    // A push button clicked, or its menu entry chosen, or the entry's shortcut pressed.
    void Command(int id) {
        QAction* entry = MenuEntry(id);
        const uint32_t how = Pick(100);
        if (entry && how < 20) {
            Log("  from the menu: " + entry->text().toStdString());
            entry->trigger();
        } else if (entry && how < 30 && !entry->shortcut().isEmpty()) {
            Log("  by its shortcut " + entry->shortcut().toString().toStdString());
            // A key reaches the window through the event loop, after the window system has
            // handed the activation back from a progress window that just closed.
            if (!test::Reactivate(*m_dlg)) {
                Fail("the main window cannot be made active for its shortcut");
                return;
            }
            QTest::keySequence(m_dlg.get(), entry->shortcut());
        } else {
            Press(m_dlg->Button(id), "button");
        }
    }

    // A click with the mouse or the space bar.
    void Press(QAbstractButton* button, const char* what) {
        const bool key = Chance(25);
        Log(std::string("click ") + what + " " + button->objectName().toStdString() + " \"" +
            button->text().toStdString() + "\"" + (key ? " (space bar)" : ""));
        if (key) {
            QTest::keyClick(button, Qt::Key_Space);
        } else {
            test::Click(button);
        }
    }

    void ClickRadio() {
        std::vector<int> ids = {kRgbImage, kVexel, kNewVexel};
        ids.insert(ids.end(), std::begin(kColourRadios), std::end(kColourRadios));
        ids.insert(ids.end(), std::begin(kAggregates), std::end(kAggregates));
        ids.insert(ids.end(), std::begin(kApproximations), std::end(kApproximations));
        ids.insert(ids.end(), std::begin(kNewModes), std::end(kNewModes));
        const std::vector<int> enabled = EnabledOf(ids);
        if (enabled.empty()) {
            return;
        }
        const int id = enabled[Pick(uint32_t(enabled.size()))];
        Press(m_dlg->Button(id), "radio");
        RadioClicked(id);
    }

    void RadioClicked(int id) {
        Model& m = m_model;
        if (id == kRgbImage) {
            m.view = View::Rgb;
            m.LeaveApproximation();
            m.frameCommands = true;
        } else if (In(kColourRadios, id)) {
            m.view = View::Attribute;
            m.slot = ColourSlot(id);
            m.LeaveApproximation();
            m.frameCommands = false;
        } else if (id == kVexel) {
            if (m.view == View::Rgb || m.view == View::RgbMosaic) {
                m.view = View::RgbMosaic;
            } else {
                m.view = View::AttributeMosaic;
                m.LeaveApproximation();
            }
        } else if (id == kNewVexel) {
            m.view = View::NewVexel;
            m.LeaveApproximation();
        } else if (In(kAggregates, id)) {
            m.aggregate = id;
            m.LeaveApproximation();
        } else if (In(kApproximations, id)) {
            m.approximation = id;
            m.approxThreshold = m.threshold;
        } else {
            m.newMode = id;
        }
    }

    void ClickCheckBox() {
        std::vector<int> ids = {kAllShifts, kKMeansBins, kEntropy};
        for (int row = 1; row <= 9; ++row) {
            ids.push_back(AttributeRow(row).checkBox);
        }
        const std::vector<int> enabled = EnabledOf(ids);
        if (enabled.empty()) {
            return;
        }
        const int id = enabled[Pick(uint32_t(enabled.size()))];
        Press(m_dlg->Button(id), "box");
        Model& m = m_model;
        if (id == kAllShifts) {
            m.allShifts = !m.allShifts;
            m.approxThreshold = m.threshold;
        } else if (id == kKMeansBins) {
            m.kmeans = !m.kmeans;
        } else if (id == kEntropy) {
            m.entropy = !m.entropy;
        } else {
            const int row = FindRowControl(id).row;
            m.box[row] = !m.box[row];
        }
    }

    void PushButton() {
        // "Create table" three times as often as each frame command.
        std::vector<int> ids = {kReloadImage, kCreateTable, kCreateTable, kCreateTable};
        if (2 * m_model.width <= kMaxSide && 2 * m_model.height <= kMaxSide) {
            ids.push_back(kDouble);
        }
        const std::vector<int> enabled = EnabledOf(ids);
        if (enabled.empty()) {
            return;
        }
        const int id = enabled[Pick(uint32_t(enabled.size()))];
        const std::vector<uint8_t> before = Frame();
        Command(id);
        Model& m = m_model;
        if (id == kReloadImage) {
            m.FrameChanged(m.decodedWidth, m.decodedHeight);
            m.frameCommands = true;
            if (Frame() != m_loadedFrame) {
                Fail("Reload Image does not give back the loaded frame");
            }
        } else if (id == kCreateTable) {
            m.tableFresh = true;
        } else {
            m.FrameChanged(2 * m.width, 2 * m.height);
            m.frameCommands = true;
            if (Frame() != Doubled(before, m.width / 2, m.height / 2)) {
                Fail("x 2 does not replicate every pixel");
            }
        }
    }

    static std::vector<uint8_t> Doubled(const std::vector<uint8_t>& frame, int w, int h) {
        std::vector<uint8_t> doubled(size_t(12) * w * h);
        for (int y = 0; y < 2 * h; ++y) {
            for (int x = 0; x < 2 * w; ++x) {
                for (int c = 0; c < 3; ++c) {
                    doubled[3 * (size_t(y) * 2 * w + x) + c] =
                        frame[3 * (size_t(y / 2) * w + x / 2) + c];
                }
            }
        }
        return doubled;
    }

    void Load() {
        const uint32_t kind = Pick(100);
        if (kind < 8) {
            Log("Load Image, chooser cancelled");
            Command(kLoadImage);
            return;
        }
        const bool good = kind < 70;
        const PictureFile& file =
            good ? kPictures[Pick(std::size(kPictures))] : kBadFiles[Pick(std::size(kBadFiles))];
        const QString path =
            file.name[0] ? DataPath(file.name) : QString::fromUtf8(IMBRICA_TEST_DATA);
        Log(std::string("Load Image ") + (file.name[0] ? file.name : "(the fixture folder)"));
        m_services.chooserAnswers.push_back(path.toStdString());
        Command(kLoadImage);
        if (file.message[0]) {
            // NAME: the file's path, as a damage message names it.
            std::string message = file.message;
            if (const size_t at = message.find("NAME"); at != std::string::npos) {
                message.replace(at, 4, path.toStdString());
            }
            m_expected.push_back(message);
        }
        if (file.width == 0) {
            return;  // refused: nothing changes
        }
        ++m_loads;
        Model& m = m_model;
        m.loaded = true;
        m.decodedWidth = file.width;
        m.decodedHeight = file.height;
        m.FrameChanged(file.width, file.height);
        m.frameCommands = true;
        m_loadedFrame = Frame();
    }

    void MoveSlider() {
        const std::vector<int> enabled = EnabledOf(AllSliders());
        if (enabled.empty()) {
            return;
        }
        const int id = enabled[Pick(uint32_t(enabled.size()))];
        QSlider* slider = m_dlg->Slider(id);
        const uint32_t how = Pick(100);
        std::ostringstream log;
        log << "slider " << id;
        if (how < 35) {
            static const Qt::Key kKeys[] = {Qt::Key_Left, Qt::Key_Right,  Qt::Key_Up,
                                            Qt::Key_Down, Qt::Key_PageUp, Qt::Key_PageDown,
                                            Qt::Key_Home, Qt::Key_End};
            const Qt::Key key = kKeys[Pick(std::size(kKeys))];
            const int times = 1 + int(Pick(3));
            log << " key " << QKeySequence(key).toString().toStdString() << " x" << times;
            Log(log.str());
            for (int i = 0; i < times; ++i) {
                QTest::keyClick(slider, key);
            }
        } else if (how < 60) {
            // A drag of the thumb through a few positions.
            log << " drag";
            slider->setSliderDown(true);
            const int steps = 1 + int(Pick(4));
            std::vector<int> positions;
            for (int i = 0; i < steps; ++i) {
                positions.push_back(slider->minimum() - 1 +
                                    int(Pick(uint32_t(slider->maximum() - slider->minimum() + 3))));
                log << " " << positions.back();
            }
            Log(log.str());
            for (int p : positions) {
                slider->setSliderPosition(p);
            }
            slider->setSliderDown(false);
        } else if (how < 80) {
            // A click somewhere on the slider: a page step towards the pointer, or the thumb.
            const QPoint p(int(Pick(uint32_t(slider->width()))),
                           int(Pick(uint32_t(slider->height()))));
            log << " click at " << p.x() << "," << p.y();
            Log(log.str());
            QTest::mouseClick(slider, Qt::LeftButton, {}, p);
        } else {
            static const QAbstractSlider::SliderAction kActions[] = {
                QAbstractSlider::SliderSingleStepAdd, QAbstractSlider::SliderSingleStepSub,
                QAbstractSlider::SliderPageStepAdd,   QAbstractSlider::SliderPageStepSub,
                QAbstractSlider::SliderToMinimum,     QAbstractSlider::SliderToMaximum};
            const QAbstractSlider::SliderAction action = kActions[Pick(std::size(kActions))];
            log << " action " << int(action);
            Log(log.str());
            slider->triggerAction(action);
        }
    }

    // Text a user might type: numbers in and out of range, letters, nothing.
    std::string RandomText() {
        switch (Pick(10)) {
            case 0:
                return "";
            case 1:
                return "300";
            case 2:
                return "abc";
            case 3:
                return "1a2";
            case 4:
                return "007";
            case 5:
                return "99999999999";
            case 6:
                return std::to_string(Pick(129));
            default:
                return std::to_string(Pick(301));
        }
    }

    static std::string Digits(const std::string& text) {
        std::string digits;
        for (char c : text) {
            if (c >= '0' && c <= '9') {
                digits += c;
            }
        }
        return digits;
    }

    QWidget* Neutral() const { return m_dlg->Control(kLoadImage); }

    void TypeInEdit() {
        std::vector<int> ids = {kThresholdEdit};
        ids.insert(ids.end(), std::begin(kReadOnlyEdits), std::end(kReadOnlyEdits));
        for (int row = 1; row <= 9; ++row) {
            ids.push_back(AttributeRow(row).centreEdit);
            ids.push_back(AttributeRow(row).widthEdit);
        }
        const std::vector<int> enabled = EnabledOf(ids);
        if (enabled.empty()) {
            return;
        }
        const int id = enabled[Pick(uint32_t(enabled.size()))];
        const std::string text = RandomText();
        QLineEdit* edit = m_dlg->Edit(id);
        // Where the focus goes afterwards: another enabled edit, a slider, or "Load Image".
        std::vector<int> targets = EnabledOf(ids);
        targets.erase(std::remove(targets.begin(), targets.end(), id), targets.end());
        targets.push_back(kLoadImage);
        const int target = targets[Pick(uint32_t(targets.size()))];
        Log("type \"" + text + "\" into edit " + std::to_string(id) + ", then focus " +
            std::to_string(target));

        if (!test::Reactivate(*m_dlg)) {
            Fail("the main window cannot be made active for the focus to move");
            return;
        }
        edit->setFocus(Qt::TabFocusReason);
        edit->selectAll();
        Model& m = m_model;
        const bool readOnly = In(kReadOnlyEdits, id);
        if (text.empty()) {
            QTest::keyClick(edit, Qt::Key_Backspace);
            if (!readOnly && !m.texts[id].empty()) {
                TypedChange(id, "");
            }
        } else {
            bool selected = true;
            for (char c : text) {
                QTest::keyClick(edit, c);
                if (readOnly || c < '0' || c > '9') {
                    continue;  // refused by the edit
                }
                TypedChange(id, selected ? std::string(1, c) : m.texts[id] + c);
                selected = false;
            }
        }
        m_dlg->Control(target)->setFocus(Qt::TabFocusReason);
        QWidget* focus = QApplication::focusWidget();
        if ((FindRowControl(id).row || id == kThresholdEdit) && !readOnly) {
            // The edit lost the focus: its check.
            const int failed = KillFocus(id);
            QWidget* expected =
                m_dlg->Control(failed && m_dlg->Control(failed)->isEnabled() ? failed : target);
            if (focus != expected) {
                Fail("the focus is on " +
                     (focus ? focus->objectName().toStdString() : std::string("nothing")) +
                     " after the check, expected " + expected->objectName().toStdString());
            }
        }
        // The focus goes back to "Load Image"; a row edit that holds it is checked again.
        focus = QApplication::focusWidget();
        Neutral()->setFocus(Qt::TabFocusReason);
        if (focus && focus != Neutral()) {
            const int holder = focus->objectName().mid(2).toInt();
            const RowControl rc = FindRowControl(holder);
            if ((rc.row && !rc.slider && !rc.box) || holder == kThresholdEdit) {
                KillFocus(holder);
            }
        }
    }

    // The user changed the text of an edit: every edit waits for its value to be committed.
    void TypedChange(int id, const std::string& text) { m_model.texts[id] = text; }

    // A threshold or row edit lost the focus: the edit that failed the check (0 when none).
    // A refused value gives way to the last one; a threshold taken is shown at once.
    int KillFocus(int id) {
        Model& m = m_model;
        int& member = *m.MemberOf(id);
        const int kept = member;
        const int failed = m.ReadTexts(m_expected);
        if (failed) {
            member = kept;
            m.WriteTexts();
        } else if (id == kThresholdEdit) {
            m.approxThreshold = m.threshold;
        }
        return failed;
    }

    // ---- the mouse over the image area, through the window ----

    QWindow* Window() const { return m_dlg->windowHandle(); }

    // A frame point as a point of the image view: the first screen pixel that shows it at the
    // window's zoom. Points beside the picture keep their distance from it in screen pixels.
    QPoint ViewPoint(QPoint framePoint) const {
        const Zoom zoom = m_dlg->ZoomLevel();
        const auto axis = [zoom](int x, int length) {
            const int inside = std::clamp(x, 0, std::max(length - 1, 0));
            return ScreenEdge(inside, length, zoom) + (x - inside);
        };
        return {axis(framePoint.x(), m_model.width), axis(framePoint.y(), m_model.height)};
    }
    QPoint Client(QPoint framePoint) const {
        return m_dlg->ImageView()->mapTo(m_dlg.get(), ViewPoint(framePoint));
    }

    // The frame pixels the image area shows.
    QRect Visible() const {
        const QWidget* viewport = m_dlg->ImageArea()->viewport();
        const QRect view =
            QRect(m_dlg->ImageView()->mapFrom(viewport, QPoint(0, 0)), viewport->size())
                .intersected(m_dlg->ImageView()->rect());
        if (view.isEmpty()) {
            return {};
        }
        const Zoom zoom = m_dlg->ZoomLevel();
        const int w = m_model.width, h = m_model.height;
        return QRect(
            QPoint(FramePixelAt(view.left(), w, zoom), FramePixelAt(view.top(), h, zoom)),
            QPoint(FramePixelAt(view.right(), w, zoom), FramePixelAt(view.bottom(), h, zoom)));
    }

    // A frame point over the shown picture, now and then a little beside it.
    QPoint RandomPoint() {
        const QRect v = Visible();
        if (v.isEmpty()) {
            return QPoint(0, 0);
        }
        const int margin = Chance(10) ? 8 : 0;
        const QPoint p(v.left() - margin + int(Pick(uint32_t(v.width() + 2 * margin))),
                       v.top() - margin + int(Pick(uint32_t(v.height() + 2 * margin))));
        // Stay inside the window.
        const QPoint client = Client(p);
        const QPoint clamped(std::clamp(client.x(), 0, m_dlg->width() - 1),
                             std::clamp(client.y(), 0, m_dlg->height() - 1));
        return p + (clamped - client);
    }

    static std::string Text(QPoint p) {
        std::ostringstream out;
        out << "(" << p.x() << "," << p.y() << ")";
        return out.str();
    }

    // The pointer to a frame point; m_pointer keeps where it rests in the window, which a later
    // frame change at another zoom does not move.
    void MoveTo(QPoint p) {
        m_pointer = Client(p);
        QTest::mouseMove(Window(), m_pointer);
        m_mouse = p;
    }

    void Mouse() {
        const uint32_t what = Pick(100);
        if (what < 30) {
            const QPoint a = RandomPoint();
            const int moves = 1 + int(Pick(3));
            std::vector<QPoint> path;
            for (int i = 0; i < moves; ++i) {
                path.push_back(RandomPoint());
            }
            std::ostringstream log;
            log << "drag " << Text(a);
            for (QPoint p : path) {
                log << " " << Text(p);
            }
            Log(log.str());
            MoveTo(a);
            QTest::mousePress(Window(), Qt::LeftButton, {}, Client(a));
            for (QPoint p : path) {
                MoveTo(p);
            }
            QTest::mouseRelease(Window(), Qt::LeftButton, {}, m_pointer);
        } else if (what < 45) {
            const QPoint p = RandomPoint();
            Log("move " + Text(p));
            MoveTo(p);
        } else if (what < 55) {
            const QPoint p = RandomPoint();
            Log("right click " + Text(p));
            MoveTo(p);
            QTest::mouseClick(Window(), Qt::RightButton, {}, Client(p));
        } else if (what < 75) {
            const bool still = Chance(40) && m_dlg->rect().contains(m_pointer);
            const QPoint p = still ? m_mouse : RandomPoint();
            Log("double-click " + Text(p) + (still ? " without moving" : ""));
            if (!still) {
                MoveTo(p);
            }
            DoubleClick(!still);
        } else if (what < 83) {
            SelectionEntry();
        } else {
            CropGesture();
        }
    }

    // Image > Crop to Selection, Image > Discard Selection, or the Escape key.
    void SelectionEntry() {
        const SelectionState before = m_dlg->Selection();
        const uint32_t how = Pick(3);
        if (how < 2) {
            Log(how == 0 ? "Image > Discard Selection" : "Escape");
            if (how == 0) {
                m_dlg->Actions().discardSelection->trigger();
            } else {
                QTest::keyClick(m_dlg.get(), Qt::Key_Escape);
            }
            const SelectionState after = m_dlg->Selection();
            if (after.shown || after.selecting || after.selectState != 0) {
                Fail("the selection is still there after it was discarded");
            }
            return;
        }
        Log("Image > Crop to Selection");
        const std::vector<uint8_t> frame = Frame();
        const int w = m_model.width, h = m_model.height;
        // The rectangle is kept in frame pixels.
        const FrameRect crop = before.rect.Normalised();
        // The shown rectangle of the plain colour frame, with some area, inside the frame.
        const bool promised = before.shown && m_model.view == View::Rgb && crop.Width() > 0 &&
                              crop.Height() > 0 && crop.LiesWithin(w, h);
        m_cropOffered = m_cropOffered || promised;
        m_dlg->Actions().crop->trigger();
        const bool cropped = m_dlg->FrameSource()->Width() != w ||
                             m_dlg->FrameSource()->Height() != h || Frame() != frame;
        if (cropped != promised) {
            Fail(cropped ? "Crop to Selection cropped without a rectangle to crop"
                         : "Crop to Selection did not crop the shown rectangle");
            return;
        }
        if (cropped) {
            ++m_counts["Crop to Selection"];
            CroppedTo(crop, frame, w);
        }
    }

    // Press, release, double-click, release where the pointer rests. With strict, the crop the
    // selection promises must happen; otherwise a crop that happens must still be right.
    void DoubleClick(bool strict) {
        const SelectionState before = m_dlg->Selection();
        const std::vector<uint8_t> frame = Frame();
        const int w = m_model.width, h = m_model.height;
        QTest::mouseDClick(Window(), Qt::LeftButton, {}, m_pointer);
        // The rectangle is kept in frame pixels.
        const FrameRect crop = before.rect.Normalised();
        const bool promised = before.selectState == 9 && before.shown && crop.LiesWithin(w, h);
        if (promised) {
            ++m_counts[std::string("double-click to crop in view ") + ViewName(m_model.view) +
                       (strict ? "" : " without moving")];
        }
        const bool cropped = m_dlg->FrameSource()->Width() != w ||
                             m_dlg->FrameSource()->Height() != h || Frame() != frame;
        if (cropped != promised && (strict || cropped)) {
            Fail(cropped ? "a double-click cropped outside state 9 of a shown rectangle"
                         : "a double-click in state 9 of a shown rectangle did not crop");
            return;
        }
        if (cropped) {
            CroppedTo(crop, frame, w);
        }
    }

    // The frame is now `crop` of `frame` (w pixels wide): checks it and follows it.
    void CroppedTo(const FrameRect& crop, const std::vector<uint8_t>& frame, int w) {
        ++m_crops;
        ++m_counts[std::string("crop in view ") + ViewName(m_model.view)];
        std::vector<uint8_t> block;
        for (int y = crop.top; y < crop.bottom; ++y) {
            const auto row = frame.begin() + 3 * (size_t(y) * w + crop.left);
            block.insert(block.end(), row, row + 3 * crop.Width());
        }
        Log("  cropped to " + std::to_string(crop.Width()) + " x " + std::to_string(crop.Height()) +
            " at " + Text(QPoint(crop.left, crop.top)));
        if (Frame() != block) {
            Fail("the crop does not hold the marked pixels");
        }
        // A crop is a frame change for the views; "Create table" and "x 2" keep their state.
        m_model.FrameChanged(crop.Width(), crop.Height());
    }

    // Marks a rectangle, moves into it and double-clicks there.
    void CropGesture() {
        const QPoint a = RandomPoint();
        const QPoint b = RandomPoint();
        const QPoint inside((a.x() + b.x()) / 2, (a.y() + b.y()) / 2);
        Log("mark " + Text(a) + " to " + Text(b) + ", double-click " + Text(inside));
        MoveTo(a);
        QTest::mousePress(Window(), Qt::LeftButton, {}, Client(a));
        MoveTo(b);
        QTest::mouseRelease(Window(), Qt::LeftButton, {}, Client(b));
        MoveTo(inside);
        if (Chance(40)) {
            // A view changed from the keyboard while the pointer rests inside the rectangle.
            const std::vector<int> views = EnabledOf({kVexel, kNewVexel, kRgbImage, kIntensity});
            const int id = views[Pick(uint32_t(views.size()))];
            Log("  space bar on " + std::to_string(id));
            QTest::keyClick(m_dlg->Button(id), Qt::Key_Space);
            RadioClicked(id);
        }
        // The pointer rests well inside a rectangle this large, away from its lines: a
        // double-click must crop.
        const SelectionState marked = m_dlg->Selection();
        const FrameRect r = marked.rect.Normalised();
        const Zoom zoom = m_dlg->ZoomLevel();
        const int w = m_model.width, h = m_model.height;
        if (marked.shown && r.LiesWithin(w, h) &&
            ScreenEdge(r.right, w, zoom) - ScreenEdge(r.left, w, zoom) >= kCroppableSide &&
            ScreenEdge(r.bottom, h, zoom) - ScreenEdge(r.top, h, zoom) >= kCroppableSide) {
            m_cropOffered = true;
        }
        DoubleClick(true);
    }

    void ScrollImageArea() {
        QScrollArea* area = m_dlg->ImageArea();
        for (QScrollBar* bar : {area->horizontalScrollBar(), area->verticalScrollBar()}) {
            if (bar->maximum() > 0 && bar->isVisible()) {
                const int value = int(Pick(uint32_t(bar->maximum() + 1)));
                Log("scroll the image area to " + std::to_string(value));
                bar->setValue(value);
                return;
            }
        }
    }

    // ---- "Save Table" ----

    void SaveTable() {
        if (!m_dlg->Control(kSaveTable)->isEnabled()) {
            return;
        }
        const uint32_t kind = Pick(100);
        if (kind < 10) {
            Log("Save Table, chooser cancelled");
            Command(kSaveTable);
            return;
        }
        const bool missing = kind < 30;
        const QString name = missing ? m_tableFolder + "/no such folder/table.tab"
                                     : m_tableFolder + "/table" + QString::number(m_index) + ".tab";
        Log("Save Table to " + name.toStdString());
        ++m_counts[missing ? "Save Table to a missing folder" : "Save Table"];
        m_services.chooserAnswers.push_back(name.toStdString());
        Command(kSaveTable);
        if (missing) {
            m_expected.push_back("Cannot open file!\nNo such file or directory [" +
                                 name.toStdString() + "]");
            return;
        }
        QFile file(name);
        if (!file.open(QIODevice::ReadOnly)) {
            Fail("Save Table wrote no file");
            return;
        }
        const QByteArray written = file.readAll();
        file.close();
        QFile::remove(name);
        if (written != ExpectedTable()) {
            Fail("the saved table is not the table of the picked rows");
        }
        ++m_tableSaves;
    }

    // The table written plainly: "K+1 N", then per pixel the picked rows' values each followed
    // by a space, and 1 when every value lies in its row's range; CR LF after each line.
    QByteArray ExpectedTable() const {
        const Model& m = m_model;
        const int pixels = m.width * m.height;
        std::vector<int> picked;
        for (int row = 1; row <= 9; ++row) {
            if (m.box[row]) {
                picked.push_back(row);
            }
        }
        QByteArray text =
            QByteArray::number(int(picked.size()) + 1) + ' ' + QByteArray::number(pixels) + "\r\n";
        for (int i = 0; i < pixels; ++i) {
            bool inside = true;
            for (int row : picked) {
                const int v = m_dlg->Slots()[row - 1].GetData()[i];
                const int c = m.centre[row], wd = m.widthOfRow[row];
                // 2 x width - 1 values centred on the centre for an even width, 2 x width
                // values from centre - width for an odd one.
                const int low = wd % 2 == 0 ? c - wd + 1 : c - wd, high = c + wd;
                inside = inside && low <= v && v < high;
                text += QByteArray::number(v) + ' ';
            }
            text += inside ? "1\r\n" : "0\r\n";
        }
        return text;
    }

    void Fail(const std::string& error) {
        if (m_actionError.empty()) {
            m_actionError = error;
        }
    }

public:
    // A failure found during the action itself (reported by the next check).
    std::string TakeActionError() {
        std::string e;
        e.swap(m_actionError);
        return e;
    }

private:
    uint32_t m_seed;
    bool m_smallScreen;
    std::mt19937 m_random;
    QString m_tableFolder;
    test::FakeUserServices m_services;
    std::unique_ptr<RandomDlg> m_dlg;
    Model m_model;
    std::vector<ScrollEvent> m_scrolls;
    std::vector<std::string> m_expected;
    bool m_kmeansMessagesAllowed = false;
    size_t m_messagesBefore = 0;
    std::deque<std::string> m_log;
    std::string m_actionError;
    std::vector<uint8_t> m_loadedFrame;
    QPoint m_mouse;    // in frame pixels
    QPoint m_pointer;  // in the window
    int m_index = 0;
    bool m_active = false;
    int m_loads = 0;
    int m_crops = 0;
    bool m_cropOffered = false;
    int m_tableSaves = 0;
    std::map<std::string, int> m_counts;
    mutable std::map<std::string, int> m_messageCounts;
};

}  // namespace

namespace {

QtMessageHandler g_testHandler = nullptr;

// The offscreen platform warns each time the window is resized; thousands of those bury the
// report.
void QuietResizes(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (!text.contains(QLatin1String("propagateSizeHints"))) {
        g_testHandler(type, context, text);
    }
}

}  // namespace

// Actions per seed unless IMBRICA_RANDOM_ACTIONS says otherwise.
constexpr int kDefaultActions = 1500;

class RandomUseTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { g_testHandler = qInstallMessageHandler(QuietResizes); }
    void randomUse_data();
    void randomUse();
    void frameChangeFromTheNewVexelView_data();
    void frameChangeFromTheNewVexelView();
};

void RandomUseTest::randomUse_data() {
    QTest::addColumn<uint>("seed");
    QTest::addColumn<int>("actions");
    const QByteArray seeds = qgetenv("IMBRICA_RANDOM_SEED");
    const QByteArray count = qgetenv("IMBRICA_RANDOM_ACTIONS");
    const int actions = count.isEmpty() ? kDefaultActions : count.toInt();
    if (seeds.isEmpty()) {
        for (uint seed : {1u, 2u, 3u, 4u}) {
            QTest::addRow("seed %u", seed) << seed << actions;
        }
        return;
    }
    const QList<QByteArray> range = seeds.split('-');
    const uint first = range.front().toUInt();
    const uint last = range.back().toUInt();
    for (uint seed = first; seed <= last; ++seed) {
        QTest::addRow("seed %u", seed) << seed << actions;
    }
}

void RandomUseTest::randomUse() {
    QFETCH(uint, seed);
    QFETCH(int, actions);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    Runner runner(seed, folder.path());
    QVERIFY(runner.Active());
    const std::string report = runner.Run(actions);
    if (!report.empty()) {
        // The whole action list: the test log cuts long failure texts short.
        std::fprintf(stderr, "%s", report.c_str());
    }
    QVERIFY2(report.empty(), report.substr(0, report.find('\n')).c_str());
    qInfo("seed %u: %d actions, %d loads, %d crops, %d table saves%s", seed, actions,
          runner.Loads(), runner.Crops(), runner.TableSaves(),
          qPrintable(QString::fromStdString(runner.Coverage())));
    // A run of the default length reaches every frame change and the table: a change that makes
    // one of them unreachable would otherwise leave its checks silently unrun.
    if (actions >= kDefaultActions) {
        QVERIFY2(runner.Loads() >= 1, "no load succeeded");
        // Runs whose frames or rectangles are all too small for a crop have none to make.
        QVERIFY2(!runner.CropOffered() || runner.Crops() >= 1, "no crop happened");
        QVERIFY2(runner.TableSaves() >= 1, "no table was saved");
    }
}

// Frame changes the random use reached from the new vexel view: a crop by a double-click after
// the view was changed from the keyboard (the pointer resting inside the rectangle), and
// "Reload Image" from the keyboard while the focus is in a row of the new vexel group.
void RandomUseTest::frameChangeFromTheNewVexelView_data() {
    QTest::addColumn<bool>("crop");
    QTest::addColumn<bool>("focusInRow");
    QTest::newRow("crop") << true << false;
    QTest::newRow("crop, focus in a centre edit") << true << true;
    QTest::newRow("reload to a larger frame, focus in a centre edit") << false << true;
}

void RandomUseTest::frameChangeFromTheNewVexelView() {
    QFETCH(bool, crop);
    QFETCH(bool, focusInRow);
    test::WindowFixture w(40, 30);
    CImbricaDlg& dlg = *w.dlg;
    dlg.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    w.Load();
    QWindow* window = dlg.windowHandle();
    auto client = [&](QPoint p) { return dlg.ImageView()->mapTo(&dlg, QPoint(0, 0)) + p; };
    // A rectangle from (5, 5) to (25, 20) with the pointer resting inside it.
    auto mark = [&] {
        QTest::mouseMove(window, client({5, 5}));
        QTest::mousePress(window, Qt::LeftButton, {}, client({5, 5}));
        QTest::mouseMove(window, client({25, 20}));
        QTest::mouseRelease(window, Qt::LeftButton, {}, client({25, 20}));
        QTest::mouseMove(window, client({15, 12}));
        QCOMPARE(dlg.Selection().selectState, 9);
    };
    if (!crop) {
        // The new vexel is entered on a cropped frame, so the reload makes the frame larger.
        mark();
        QTest::mouseDClick(window, Qt::LeftButton, {}, client({15, 12}));
        QCOMPARE(dlg.FrameSource()->Width(), 20);
    }
    test::Click(dlg.Button(kCreateTable));
    if (crop) {
        mark();
    }
    QTest::keyClick(dlg.Button(kNewVexel), Qt::Key_Space);
    QVERIFY(dlg.IsButtonChecked(kNewVexel));
    QTest::keyClick(dlg.Button(AttributeRow(1).checkBox), Qt::Key_Space);
    if (focusInRow) {
        // The progress window of "Create table" took the activation with it.
        QVERIFY(test::Reactivate(dlg));
        dlg.Control(AttributeRow(1).centreEdit)->setFocus(Qt::TabFocusReason);
        QVERIFY(dlg.Control(AttributeRow(1).centreEdit)->hasFocus());
    }
    if (crop) {
        QTest::mouseDClick(window, Qt::LeftButton, {}, client({15, 12}));
    } else {
        QTest::keyClick(dlg.Button(kReloadImage), Qt::Key_Space);
    }

    QCOMPARE(QSize(dlg.FrameSource()->Width(), dlg.FrameSource()->Height()),
             crop ? QSize(20, 15) : QSize(40, 30));
    QVERIFY(w.services.messages.empty());
    // The RGB view of the new frame, with the vexel usable again.
    QVERIFY(dlg.IsButtonChecked(kRgbImage));
    QVERIFY(!dlg.IsButtonChecked(kNewVexel));
    for (int id : {kVexel, kAverageRadio, kMinRadio, kMaxRadio, kMedianRadio}) {
        QVERIFY2(dlg.Control(id)->isEnabled(), qPrintable(QString::number(id)));
    }
    const CFrameSource& source = *dlg.FrameSource();
    QCOMPARE(test::DisplayPixels(dlg),
             std::vector<uint8_t>(source.Pixels(),
                                  source.Pixels() + 3 * source.Width() * source.Height()));
}

QTEST_MAIN(RandomUseTest)
#include "RandomUseTest.moc"
