// One slider step of the main window end to end at 1920 x 1080: the scroll action reaches the
// handler, which changes the member, writes the controls, recomputes the view and composes the
// picture on the screen image. Beside each: the same engine computation alone and the
// composition alone, so that what the window adds shows as the remainder.
//
// The engine computes on the calling thread, so every figure is single-threaded.
#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QApplication>
#include <QSlider>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "bench/BenchServices.h"
#include "app/DialogTemplate.h"
#include "app/ImbricaDlg.h"
#include "frame/Allocate.h"

using namespace imbrica;

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// A smooth picture with fine noise, like a photo: broad regions of each colour, so blocks and
// ranges are mixed only along edges.
const std::vector<uint8_t>& PhotoFrame() {
    static const std::vector<uint8_t> frame = [] {
        std::mt19937 random(4321);
        std::uniform_int_distribution<int> noise(-12, 12);
        std::vector<uint8_t> image(size_t(kWidth) * kHeight * 3);
        size_t i = 0;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                for (int c = 0; c < 3; ++c) {
                    const double wave =
                        std::sin(x / (97.0 + 13 * c)) * std::cos(y / (71.0 + 7 * c)) +
                        0.5 * std::sin((x + y) / 211.0);
                    const int v = int(128 + 80 * wave) + noise(random);
                    image[i++] = uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
                }
            }
        }
        return image;
    }();
    return frame;
}

enum class View { RgbMosaic, AttributeMosaic, Upper, Lower, Border, AllShifts, NewVexel };

// The main window holding the photo with its attribute images, in one view, with 16 x 16
// blocks for the vexel views and nine picked rows, 8 K-means bins (cached by the first
// computation) and the entropy image for the new vexel.
struct StepWindow {
    BenchServices services;
    std::unique_ptr<CImbricaDlg> dlg;

    StepWindow(View view, int aggregateRadio = 1017) {
        dlg = std::make_unique<CImbricaDlg>(ImbricaServices{&services, nullptr});
        dlg->OnInitDialog();
        auto pixels = AllocateBytes(PhotoFrame().size());
        std::memcpy(pixels.get(), PhotoFrame().data(), PhotoFrame().size());
        dlg->FrameSource()->ReplacePixels(std::move(pixels), kWidth, kHeight);
        dlg->AllocateDisplayBuffer();
        dlg->OnCreateTable();
        if (view == View::NewVexel) {
            dlg->Button(1050)->setChecked(true);
            dlg->OnNewVexel();
            for (int row = 1; row <= 9; ++row) {
                dlg->Button(AttributeRow(row).checkBox)->setChecked(true);
            }
            dlg->Slider(1051)->setSliderPosition(8);
            dlg->Button(1093)->setChecked(true);
            dlg->Button(1094)->setChecked(true);
            dlg->OnNewVexelOption();  // fills the bin cache
            return;
        }
        if (view == View::RgbMosaic) {
            dlg->Button(1008)->setChecked(true);
            dlg->OnRgbImage();
        } else {
            dlg->Button(1006)->setChecked(true);
            dlg->OnIntensity();
        }
        dlg->Button(1011)->setChecked(true);
        dlg->OnVexel();
        dlg->Slider(1012)->setSliderPosition(16);
        dlg->Slider(1014)->setSliderPosition(16);
        dlg->Button(aggregateRadio)->setChecked(true);
        switch (aggregateRadio) {
            case 1018:
                dlg->OnMin();
                break;
            case 1019:
                dlg->OnMax();
                break;
            case 1020:
                dlg->OnMedian();
                break;
            default:
                dlg->OnAverage();
        }
        const int approximation = view == View::Lower ? 1023 : view == View::Border ? 1024 : 1022;
        if (view != View::RgbMosaic && view != View::AttributeMosaic) {
            dlg->Button(approximation)->setChecked(true);
            approximation == 1023   ? dlg->OnLower()
            : approximation == 1024 ? dlg->OnBorder()
                                    : dlg->OnUpper();
        }
        if (view == View::AllShifts) {
            dlg->Button(1036)->setChecked(true);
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

constexpr int kAggregateRadios[] = {1017, 1018, 1019, 1020};

void SetAggregateLabel(benchmark::State& state, int index) {
    static const char* const names[] = {"average", "min", "max", "median"};
    state.SetLabel(names[index]);
}

// Shift slider step in a mosaic view: the mosaic is recomputed and shown.
void BM_StepMosaic(benchmark::State& state) {
    const bool rgb = state.range(1) != 0;
    StepWindow w(rgb ? View::RgbMosaic : View::AttributeMosaic, kAggregateRadios[state.range(0)]);
    QSlider* shift = w.dlg->Slider(1033);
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
        rgb ? w.dlg->Engine().ComputeRgbMosaic() : w.dlg->Engine().ComputeMosaic();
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
    QSlider* slider = w.dlg->Slider(state.range(1) ? 1033 : 1021);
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
    for (auto _ : state) {
        state.range(0) == 0   ? engine.ComputeUpper()
        : state.range(0) == 1 ? engine.ComputeLower()
                              : engine.ComputeBorder();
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
    QSlider* slider = w.dlg->Slider(1021);
    bool forward = true;
    for (auto _ : state) {
        w.Step(slider, forward);
    }
}
BENCHMARK(BM_StepAllShifts)->Unit(benchmark::kMillisecond);

void BM_ComputeShiftUnionOnly(benchmark::State& state) {
    StepWindow w(View::AllShifts);
    std::vector<uint8_t> shiftUnion(size_t(kWidth) * kHeight);
    for (auto _ : state) {
        std::memset(shiftUnion.data(), 0, shiftUnion.size());
        w.dlg->Engine().ComputeShiftUnion(shiftUnion.data());
        benchmark::DoNotOptimize(shiftUnion.data());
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
        w.dlg->Engine().ComputeNewVexel();
        benchmark::DoNotOptimize(w.dlg->Engine().GetResult());
    }
}
BENCHMARK(BM_ComputeNewVexelOnly)->Unit(benchmark::kMillisecond);

// The composition alone: a grey or colour picture of the frame's size onto the screen image.
void BM_ComposeOnly(benchmark::State& state) {
    const bool grey = state.range(0) != 0;
    StepWindow w(View::RgbMosaic);
    std::vector<uint8_t> picture(PhotoFrame().begin(),
                                 PhotoFrame().begin() + (grey ? kWidth * kHeight : 0));
    const uint8_t* pixels = grey ? picture.data() : PhotoFrame().data();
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
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
