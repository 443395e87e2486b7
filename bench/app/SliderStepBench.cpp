// SPDX-License-Identifier: GPL-3.0-or-later
// One slider step of the main window end to end: the scroll action (or the radio click) reaches
// the handler, which changes the member, writes the controls, recomputes the view and composes
// the picture on the screen image at the zoom the window shows it at.
//
// SliderStep/4000x3000/<view>: a 12-megapixel photo at the zoom that fits it to a 1920 x 1080
// screen, on every core, beside Memcpy/4000x3000 (W x H x 3 bytes into a warm buffer), the
// yardstick of one pass over the picture. SliderStep/1920x1080/<view>/threads:1: a full-HD photo
// at 100% on one thread. OpenToFirstPaint and CreateTable: "Load Image" on a 12-megapixel JPEG
// to the first paint of the picture, and "Create table" on it. PointerReadout: one pointer move
// over the 12-megapixel picture with its readout. CurveStep/4000x3000/<view>/<slider>/<window>:
// a block-height, block-width, shift or threshold step in the lower approximation (one shift or
// all shifts) or the border of all shifts with the histogram window open, its measures and
// curves refreshed as the step's timer does, beside the same step with the window closed. The older
// rows at 1920 x 1080 set each step beside its engine computation and its composition alone, so
// that what the window adds shows as the remainder.
#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QSlider>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/ControlIds.h"
#include "app/DialogTemplate.h"
#include "app/HistogramController.h"
#include "app/HistogramWindow.h"
#include "app/ImageView.h"
#include "app/ImbricaDlg.h"
#include "app/ScreenCompose.h"
#include "bench/BenchServices.h"
#include "frame/Allocate.h"
#include "frame/BlockPool.h"

using namespace imbrica;

namespace {

struct FrameSize {
    int width;
    int height;
    std::string Name() const { return std::to_string(width) + "x" + std::to_string(height); }
};

constexpr FrameSize kFullHd{1920, 1080};
constexpr FrameSize kTwelveMegapixels{4000, 3000};

// A smooth picture with fine noise, like a photo: broad regions of each colour, so blocks and
// ranges are mixed only along edges.
std::vector<uint8_t> MakePhotoFrame(FrameSize size) {
    std::mt19937 random(4321);
    std::uniform_int_distribution<int> noise(-12, 12);
    std::vector<uint8_t> image(size_t(size.width) * size.height * 3);
    size_t i = 0;
    for (int y = 0; y < size.height; ++y) {
        for (int x = 0; x < size.width; ++x) {
            for (int c = 0; c < 3; ++c) {
                const double wave = std::sin(x / (97.0 + 13 * c)) * std::cos(y / (71.0 + 7 * c)) +
                                    0.5 * std::sin((x + y) / 211.0);
                const int v = int(128 + 80 * wave) + noise(random);
                image[i++] = uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
            }
        }
    }
    return image;
}

const std::vector<uint8_t>& PhotoFrame(FrameSize size) {
    static const std::vector<uint8_t> fullHd = MakePhotoFrame(kFullHd);
    if (size.width == kFullHd.width && size.height == kFullHd.height) {
        return fullHd;
    }
    static const std::vector<uint8_t> twelve = MakePhotoFrame(kTwelveMegapixels);
    return twelve;
}

// The window on a screen with the given room for it.
class BenchDlg : public CImbricaDlg {
public:
    BenchDlg(const ImbricaServices& services, QSize room) : CImbricaDlg(services), m_room(room) {}

protected:
    QSize AvailableClientSize() const override { return m_room; }

private:
    QSize m_room;
};

// The room a 1920 x 1080 desktop leaves a window, and room for any picture at 100%.
const QSize kDesktopRoom(1900, 1000);
const QSize kRoomForAll(1 << 20, 1 << 20);

enum class View {
    Attribute,
    RgbMosaic,
    AttributeMosaic,
    Upper,
    Lower,
    Border,
    AllShifts,
    NewVexel
};

// The main window holding the photo with its attribute images, in one view, with 16 x 16
// blocks for the vexel views and nine picked rows, 8 K-means bins (cached by the first
// computation) and the entropy image for the new vexel. The frame is shown at the zoom a load
// gives it in that room: whole, reduced to fit where it is larger.
struct StepWindow {
    BenchServices services;
    std::unique_ptr<CImbricaDlg> dlg;

    explicit StepWindow(View view, int aggregateRadio = kAverageRadio, FrameSize size = kFullHd,
                        QSize room = kRoomForAll) {
        dlg = std::make_unique<BenchDlg>(ImbricaServices{&services}, room);
        dlg->OnInitDialog();
        const std::vector<uint8_t>& photo = PhotoFrame(size);
        auto pixels = AllocateBytes(photo.size());
        std::memcpy(pixels.get(), photo.data(), photo.size());
        dlg->FrameSource()->ReplacePixels(std::move(pixels), size.width, size.height);
        dlg->AllocateDisplayBuffer();
        dlg->OnFrameChanged();
        dlg->OnCreateTable();
        if (view == View::NewVexel) {
            dlg->Button(kNewVexel)->setChecked(true);
            dlg->OnNewVexel();
            for (int row = 1; row <= 9; ++row) {
                dlg->Button(AttributeRow(row).checkBox)->setChecked(true);
            }
            dlg->OnAttributeBox();
            dlg->Slider(kBinsSlider)->setSliderPosition(8);
            dlg->Button(kKMeansBins)->setChecked(true);
            dlg->Button(kEntropy)->setChecked(true);
            dlg->OnNewVexelOption();  // fills the bin cache
            return;
        }
        if (view == View::RgbMosaic) {
            dlg->Button(kRgbImage)->setChecked(true);
            dlg->OnRgbImage();
        } else {
            dlg->Button(kIntensity)->setChecked(true);
            dlg->OnIntensity();
        }
        if (view == View::Attribute) {
            return;
        }
        dlg->Button(kVexel)->setChecked(true);
        dlg->OnVexel();
        dlg->Slider(kBlockHeightSlider)->setSliderPosition(16);
        dlg->Slider(kBlockWidthSlider)->setSliderPosition(16);
        dlg->Button(aggregateRadio)->setChecked(true);
        switch (aggregateRadio) {
            case kMinRadio:
                dlg->OnMin();
                break;
            case kMaxRadio:
                dlg->OnMax();
                break;
            case kMedianRadio:
                dlg->OnMedian();
                break;
            default:
                dlg->OnAverage();
        }
        const int approximation = view == View::Lower    ? kLowerRadio
                                  : view == View::Border ? kBorderRadio
                                                         : kUpperRadio;
        if (view != View::RgbMosaic && view != View::AttributeMosaic) {
            dlg->Button(approximation)->setChecked(true);
            approximation == kLowerRadio    ? dlg->OnLower()
            : approximation == kBorderRadio ? dlg->OnBorder()
                                            : dlg->OnUpper();
        }
        if (view == View::AllShifts) {
            dlg->Button(kAllShifts)->setChecked(true);
            dlg->OnAllShifts();
        }
    }

    // One line step of a slider, alternately right and left so that the member changes on
    // every step.
    void Step(QSlider* slider, bool& forward) {
        slider->triggerAction(forward ? QAbstractSlider::SliderSingleStepAdd
                                      : QAbstractSlider::SliderSingleStepSub);
        forward = !forward;
    }
};

// Threads for the core's computations and the composition alike; 0 means every core.
void SetThreads(int count) {
    CorePool().SetThreadCount(count);
    DisplayPool().SetThreadCount(count);
}

// The step a user takes in each view: the attribute view changes to another attribute (HSI
// intensity and HSV value in turn); the mosaics step the vertical shift; the approximations and
// "All shifts" the threshold; the new vexel the centre of row 1.
struct ViewStep {
    const char* name;
    View view;
    int aggregateRadio;
};

constexpr ViewStep kViewSteps[] = {
    {"attribute", View::Attribute, kAverageRadio},
    {"mosaic-average", View::AttributeMosaic, kAverageRadio},
    {"mosaic-median", View::AttributeMosaic, kMedianRadio},
    {"mosaic-rgb-median", View::RgbMosaic, kMedianRadio},
    {"upper", View::Upper, kAverageRadio},
    {"all-shifts", View::AllShifts, kAverageRadio},
    {"new-vexel-kmeans-entropy", View::NewVexel, kAverageRadio},
};

void RunViewStep(benchmark::State& state, const ViewStep& step, FrameSize size, int threads) {
    SetThreads(threads);
    StepWindow w(step.view, step.aggregateRadio, size, kDesktopRoom);
    std::function<void()> once;
    bool forward = true;
    if (step.view == View::Attribute) {
        once = [&] {
            w.dlg->Button(forward ? kValue : kIntensity)->click();
            forward = !forward;
        };
    } else {
        const int sliderId = step.view == View::NewVexel ? AttributeRow(1).centreSlider
                             : step.view == View::Upper || step.view == View::AllShifts
                                 ? kThresholdSlider
                                 : kShiftXSlider;
        QSlider* slider = w.dlg->Slider(sliderId);
        once = [&w, slider, &forward] { w.Step(slider, forward); };
    }
    for (auto _ : state) {
        once();
    }
    state.counters["threads"] = CorePool().ThreadCount();
    state.counters["zoom"] = w.dlg->ZoomLevel().Factor();
    SetThreads(0);
}

// A step of the block height or width (16 <-> 15), a shift (0 <-> 1) or the threshold in the
// lower approximation or the border at 12 megapixels, ending with the refresh the histogram
// controller runs once the step's events are done: with the window open, its measures and curves;
// closed, the measures field only.
void RunCurveStep(benchmark::State& state, View view, int radio, int sliderId, bool windowOpen) {
    StepWindow w(view, kAverageRadio, kTwelveMegapixels, kDesktopRoom);
    w.dlg->Button(kUpperRadio)->setChecked(false);
    w.dlg->Button(radio)->setChecked(true);
    radio == kBorderRadio ? w.dlg->OnBorder() : w.dlg->OnLower();
    CHistogramController& histogram = w.dlg->HistogramView();
    if (windowOpen) {
        histogram.ShowWindow();
    }
    QSlider* slider = w.dlg->Slider(sliderId);
    // The block sizes start at their top.
    bool forward = sliderId != kBlockHeightSlider && sliderId != kBlockWidthSlider;
    const int counted = histogram.SweepsCounted();
    for (auto _ : state) {
        w.Step(slider, forward);
        histogram.Refresh();
    }
    state.counters["sweeps"] = benchmark::Counter(double(histogram.SweepsCounted() - counted),
                                                  benchmark::Counter::kAvgIterations);
    state.counters["threads"] = CorePool().ThreadCount();
}

void BM_Memcpy(benchmark::State& state, FrameSize size) {
    const size_t bytes = size_t(size.width) * size.height * 3;
    std::vector<uint8_t> from(PhotoFrame(size));
    std::vector<uint8_t> to(bytes, 1);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

// The 12-megapixel photo as a JPEG file of quality 90, written once with Qt's encoder into the
// temporary folder (and left there, so that other tools can decode the same file).
const std::string& PhotoJpeg() {
    static const std::string path = [] {
        const std::vector<uint8_t>& photo = PhotoFrame(kTwelveMegapixels);
        const QImage image(photo.data(), kTwelveMegapixels.width, kTwelveMegapixels.height,
                           kTwelveMegapixels.width * 3, QImage::Format_BGR888);
        const std::string name =
            (std::filesystem::temp_directory_path() / "imbrica-bench-4000x3000.jpg").string();
        if (!image.save(QString::fromStdString(name), "JPEG", 90)) {
            std::fprintf(stderr, "cannot write %s\n", name.c_str());
            std::exit(1);
        }
        return name;
    }();
    return path;
}

// "Load Image" on the JPEG in a shown window, from the chosen name to the first paint of the
// picture: decode, frame, display buffer, the composition at Fit and the paint.
void BM_OpenToFirstPaint(benchmark::State& state) {
    const std::string& jpeg = PhotoJpeg();
    for (auto _ : state) {
        BenchServices services;
        BenchDlg dlg(ImbricaServices{&services}, kDesktopRoom);
        dlg.OnInitDialog();
        dlg.show();
        QCoreApplication::processEvents();
        bool painted = false;
        QObject::connect(dlg.ImageView(), &CImageView::Painted, [&] { painted = true; });
        QElapsedTimer timer;
        timer.start();
        dlg.LoadFile(jpeg);
        if (!dlg.FrameSource()->HasFrame()) {
            state.SkipWithError("the JPEG did not load");
            break;
        }
        while (!painted) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        state.SetIterationTime(double(timer.nsecsElapsed()) * 1e-9);
    }
    state.counters["threads"] = CorePool().ThreadCount();
}

// "Create table" on the loaded JPEG: the nine attribute images with the progress window.
void BM_CreateTable(benchmark::State& state) {
    BenchServices services;
    BenchDlg dlg(ImbricaServices{&services}, kDesktopRoom);
    dlg.OnInitDialog();
    dlg.LoadFile(PhotoJpeg());
    for (auto _ : state) {
        dlg.OnCreateTable();
    }
    state.counters["threads"] = CorePool().ThreadCount();
}

// A pointer move over the 12-megapixel picture in an attribute view after "Create table": the
// selection's hover test and the readout of the pixel under the pointer on the status bar.
void BM_PointerReadout(benchmark::State& state) {
    StepWindow w(View::Attribute, kAverageRadio, kTwelveMegapixels, kDesktopRoom);
    w.dlg->show();
    const QPoint origin = w.dlg->ImageView()->mapTo(w.dlg.get(), QPoint(0, 0));
    int step = 0;
    for (auto _ : state) {
        // Along the picture's diagonal, a new pixel every move.
        step = (step + 1) % 400;
        w.dlg->OnMouseMove(origin + QPoint(step * 2, step));
    }
    benchmark::DoNotOptimize(w.dlg->findChild<QLabel*>("pixelReadout")->text());
}

void RegisterViewSteps() {
    benchmark::RegisterBenchmark(("Memcpy/" + kTwelveMegapixels.Name()).c_str(), BM_Memcpy,
                                 kTwelveMegapixels)
        ->Unit(benchmark::kMillisecond);
    for (const ViewStep& step : kViewSteps) {
        benchmark::RegisterBenchmark(
            ("SliderStep/" + kTwelveMegapixels.Name() + "/" + step.name).c_str(),
            [&step](benchmark::State& state) { RunViewStep(state, step, kTwelveMegapixels, 0); })
            ->Unit(benchmark::kMillisecond);
    }
    const struct {
        const char* name;
        View view;
        int radio;
    } curveViews[] = {{"lower", View::Lower, kLowerRadio},
                      {"all-shifts-lower", View::AllShifts, kLowerRadio},
                      {"all-shifts-border", View::AllShifts, kBorderRadio}};
    for (const auto& v : curveViews) {
        for (const auto& [sliderName, sliderId] :
             {std::pair{"block-height", int(kBlockHeightSlider)},
              std::pair{"block-width", int(kBlockWidthSlider)},
              std::pair{"shift-y", int(kShiftYSlider)}, std::pair{"shift-x", int(kShiftXSlider)},
              std::pair{"threshold", int(kThresholdSlider)}}) {
            for (bool open : {true, false}) {
                const std::string name = "CurveStep/" + kTwelveMegapixels.Name() + "/" + v.name +
                                         "/" + sliderName +
                                         (open ? "/window-open" : "/window-closed");
                const View view = v.view;
                const int radio = v.radio;
                const int id = sliderId;
                benchmark::RegisterBenchmark(name.c_str(), [view, radio, id,
                                                            open](benchmark::State& state) {
                    RunCurveStep(state, view, radio, id, open);
                })->Unit(benchmark::kMillisecond);
            }
        }
    }
    benchmark::RegisterBenchmark(("OpenToFirstPaint/" + kTwelveMegapixels.Name() + "/jpeg").c_str(),
                                 BM_OpenToFirstPaint)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("CreateTable/" + kTwelveMegapixels.Name() + "/jpeg").c_str(),
                                 BM_CreateTable)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("PointerReadout/" + kTwelveMegapixels.Name()).c_str(),
                                 BM_PointerReadout)
        ->Unit(benchmark::kMicrosecond);
    for (const ViewStep& step : kViewSteps) {
        benchmark::RegisterBenchmark(
            ("SliderStep/" + kFullHd.Name() + "/" + step.name + "/threads:1").c_str(),
            [&step](benchmark::State& state) { RunViewStep(state, step, kFullHd, 1); })
            ->Unit(benchmark::kMillisecond);
    }
}

constexpr int kAggregateRadios[] = {kAverageRadio, kMinRadio, kMaxRadio, kMedianRadio};

void SetAggregateLabel(benchmark::State& state, int index) {
    static const char* const names[] = {"average", "min", "max", "median"};
    state.SetLabel(names[index]);
}

// Shift slider step in a mosaic view: the mosaic is recomputed and shown.
void BM_StepMosaic(benchmark::State& state) {
    const bool rgb = state.range(1) != 0;
    StepWindow w(rgb ? View::RgbMosaic : View::AttributeMosaic, kAggregateRadios[state.range(0)]);
    QSlider* shift = w.dlg->Slider(kShiftXSlider);
    bool forward = true;
    for (auto _ : state) {
        w.Step(shift, forward);
    }
    SetAggregateLabel(state, int(state.range(0)));
}
BENCHMARK(BM_StepMosaic)
    ->ArgsProduct({{0, 1, 2, 3}, {0, 1}})
    ->ArgNames({"aggregate", "rgb"})
    ->Unit(benchmark::kMillisecond);

// The engine's mosaic alone, on the same window's engine and grid.
void BM_ComputeMosaicOnly(benchmark::State& state) {
    const bool rgb = state.range(1) != 0;
    StepWindow w(rgb ? View::RgbMosaic : View::AttributeMosaic, kAggregateRadios[state.range(0)]);
    for (auto _ : state) {
        const MosaicRequest request = w.dlg->MosaicRequestNow();
        rgb ? w.dlg->Engine().ComputeRgbMosaic(request) : w.dlg->Engine().ComputeMosaic(request);
        benchmark::DoNotOptimize(w.dlg->Engine().GetResult());
    }
    SetAggregateLabel(state, int(state.range(0)));
}
BENCHMARK(BM_ComputeMosaicOnly)
    ->ArgsProduct({{0, 1, 2, 3}, {0, 1}})
    ->ArgNames({"aggregate", "rgb"})
    ->Unit(benchmark::kMillisecond);

// Threshold and shift steps with an approximation selected (0 upper, 1 lower, 2 border).
void BM_StepApproximation(benchmark::State& state) {
    const View views[] = {View::Upper, View::Lower, View::Border};
    StepWindow w(views[state.range(0)]);
    QSlider* slider = w.dlg->Slider(state.range(1) ? kShiftXSlider : kThresholdSlider);
    bool forward = true;
    for (auto _ : state) {
        w.Step(slider, forward);
    }
    state.SetLabel(state.range(1) ? "shift step" : "threshold step");
}
BENCHMARK(BM_StepApproximation)
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->ArgNames({"kind", "shift"})
    ->Unit(benchmark::kMillisecond);

void BM_ComputeApproximationOnly(benchmark::State& state) {
    const View views[] = {View::Upper, View::Lower, View::Border};
    StepWindow w(views[state.range(0)]);
    CVexelEngine& engine = w.dlg->Engine();
    ApproximationRequest request;
    w.dlg->ApproximationRequestNow(false, request);
    for (auto _ : state) {
        engine.ComputeApproximation(request);
        benchmark::DoNotOptimize(engine.GetResult());
    }
}
BENCHMARK(BM_ComputeApproximationOnly)
    ->DenseRange(0, 2)
    ->ArgName("kind")
    ->Unit(benchmark::kMillisecond);

// "All shifts" with "Upper" at 16 x 16: a threshold step unites all 256 shifts again.
void BM_StepAllShifts(benchmark::State& state) {
    StepWindow w(View::AllShifts);
    QSlider* slider = w.dlg->Slider(kThresholdSlider);
    bool forward = true;
    for (auto _ : state) {
        w.Step(slider, forward);
    }
}
BENCHMARK(BM_StepAllShifts)->Unit(benchmark::kMillisecond);

void BM_ComputeShiftUnionOnly(benchmark::State& state) {
    StepWindow w(View::AllShifts);
    ApproximationRequest request;
    w.dlg->ApproximationRequestNow(true, request);
    for (auto _ : state) {
        w.dlg->Engine().ComputeApproximation(request);
        benchmark::DoNotOptimize(w.dlg->Engine().GetShiftUnion());
    }
}
BENCHMARK(BM_ComputeShiftUnionOnly)->Unit(benchmark::kMillisecond);

// A centre step of row 1 in the new vexel view: nine rows, cached K-means bins, entropy.
void BM_StepNewVexel(benchmark::State& state) {
    StepWindow w(View::NewVexel);
    QSlider* centre = w.dlg->Slider(AttributeRow(1).centreSlider);
    bool forward = true;
    for (auto _ : state) {
        w.Step(centre, forward);
    }
}
BENCHMARK(BM_StepNewVexel)->Unit(benchmark::kMillisecond);

void BM_ComputeNewVexelOnly(benchmark::State& state) {
    StepWindow w(View::NewVexel);
    for (auto _ : state) {
        w.dlg->Engine().ComputeNewVexel(w.dlg->NewVexelRequestNow());
        benchmark::DoNotOptimize(w.dlg->Engine().GetResult());
    }
}
BENCHMARK(BM_ComputeNewVexelOnly)->Unit(benchmark::kMillisecond);

// The composition alone: a grey or colour picture of the frame's size onto the screen image.
void BM_ComposeOnly(benchmark::State& state) {
    const bool grey = state.range(0) != 0;
    StepWindow w(View::RgbMosaic);
    const std::vector<uint8_t>& photo = PhotoFrame(kFullHd);
    std::vector<uint8_t> picture(photo.begin(),
                                 photo.begin() + (grey ? kFullHd.width * kFullHd.height : 0));
    const uint8_t* pixels = grey ? picture.data() : photo.data();
    for (auto _ : state) {
        w.dlg->ShowImage(pixels, grey);
    }
}
BENCHMARK(BM_ComposeOnly)->DenseRange(0, 1)->ArgName("grey")->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    RegisterViewSteps();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
