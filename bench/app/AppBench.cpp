// SPDX-License-Identifier: GPL-3.0-or-later
// Composition of a 4000 x 3000 picture (fill, screen image, repaint request) beside a plain
// copy of the frame, and the time from creating the main window to its first paint.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <cstring>
#include <vector>

#include "bench/BenchServices.h"
#include "app/DisplayFill.h"
#include "app/ImbricaDlg.h"
#include "app/QtImage.h"
#include "frame/Allocate.h"

using namespace imbrica;

namespace {

// Times the parts of composing a picture separately and then through the window's ShowImage, so
// that each part can be set against the whole. The pixels come from two static buffers, built on
// first use and shared by the benchmarks that follow. The composition benchmarks set up their
// window before the timed loop, while the start-up benchmark builds a new one in every iteration
// and reports its own time. The widgets need the QApplication that main creates before it runs the
// benchmarks.
constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

std::vector<uint8_t> Pattern(size_t bytes) {
    std::vector<uint8_t> v(bytes);
    for (size_t i = 0; i < bytes; ++i) {
        // The shifted term changes the bytes from one 2048-byte stretch to the next: byte 0 is 0,
        // but byte 2048 is 14336 + 1, which wraps to 1. With i * 7 alone the pattern would repeat
        // every 256 bytes.
        v[i] = uint8_t(i * 7 + (i >> 11));
    }
    return v;
}

const std::vector<uint8_t>& Frame() {
    static const std::vector<uint8_t> frame = Pattern(size_t(kWidth) * kHeight * 3);
    return frame;
}

const std::vector<uint8_t>& Grey() {
    static const std::vector<uint8_t> grey = Pattern(size_t(kWidth) * kHeight);
    return grey;
}

// A main window holding the 4000 x 3000 frame with its display buffer.
struct LoadedWindow {
    // Declared before dlg so that it is destroyed after it, as the dialog is given its address.
    BenchServices services;
    std::unique_ptr<CImbricaDlg> dlg;
    LoadedWindow() {
        dlg = std::make_unique<CImbricaDlg>(ImbricaServices{&services, nullptr});
        dlg->OnInitDialog();
        // ReplacePixels is handed ownership of the buffer, so the window gets its own copy and the
        // shared frame stays intact.
        auto pixels = AllocateBytes(Frame().size());
        std::memcpy(pixels.get(), Frame().data(), Frame().size());
        dlg->FrameSource()->ReplacePixels(std::move(pixels), kWidth, kHeight);
        dlg->AllocateDisplayBuffer();
    }
};

void BM_MemcpyFrame(benchmark::State& state) {
    std::vector<uint8_t> out(Frame().size());
    for (auto _ : state) {
        std::memcpy(out.data(), Frame().data(), Frame().size());
        // Makes the compiler treat the copied bytes as read, so it cannot drop the memcpy.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Frame().size()));
}
BENCHMARK(BM_MemcpyFrame)->Unit(benchmark::kMillisecond);

void BM_FillColour(benchmark::State& state) {
    const int64_t stride = CFrameSource::DisplayStride(kWidth);
    std::vector<uint8_t> display(size_t(stride) * kHeight);
    for (auto _ : state) {
        FillDisplayRows(display.data(), stride, Frame().data(), kWidth, kHeight, false);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FillColour)->Unit(benchmark::kMillisecond);

void BM_FillGrey(benchmark::State& state) {
    const int64_t stride = CFrameSource::DisplayStride(kWidth);
    std::vector<uint8_t> display(size_t(stride) * kHeight);
    for (auto _ : state) {
        // The flag must match the buffer: Grey() holds one byte per pixel, 12,000,000 in all,
        // against 36,000,000 in Frame().
        FillDisplayRows(display.data(), stride, Grey().data(), kWidth, kHeight, true);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FillGrey)->Unit(benchmark::kMillisecond);

void BM_ScreenImage(benchmark::State& state) {
    const int64_t stride = CFrameSource::DisplayStride(kWidth);
    std::vector<uint8_t> display(size_t(stride) * kHeight);
    // Filled once outside the loop, so only the wrapping and conversion are timed.
    FillDisplayRows(display.data(), stride, Frame().data(), kWidth, kHeight, false);
    for (auto _ : state) {
        QImage screen = ToScreenImage(WrapBgrRows(display.data(), kWidth, kHeight, stride));
        benchmark::DoNotOptimize(screen.constBits());
    }
}
BENCHMARK(BM_ScreenImage)->Unit(benchmark::kMillisecond);

// The whole composition: fill, screen image and the repaint request.
void BM_ComposeColour(benchmark::State& state) {
    LoadedWindow window;
    for (auto _ : state) {
        window.dlg->ShowImage(Frame().data(), false);
    }
}
BENCHMARK(BM_ComposeColour)->Unit(benchmark::kMillisecond);

void BM_ComposeGrey(benchmark::State& state) {
    LoadedWindow window;
    for (auto _ : state) {
        window.dlg->ShowImage(Grey().data(), true);
    }
}
BENCHMARK(BM_ComposeGrey)->Unit(benchmark::kMillisecond);

// Notes the first paint of a window.
class FirstPaint : public QObject {
public:
    bool painted = false;
    bool eventFilter(QObject*, QEvent* event) override {
        // Stays true once set; returning false lets the event go on to the window.
        painted = painted || event->type() == QEvent::Paint;
        return false;
    }
};

// From creating the main window to its first paint on the screen.
void BM_StartToFirstPaint(benchmark::State& state) {
    for (auto _ : state) {
        BenchServices services;
        QElapsedTimer timer;
        timer.start();
        CImbricaDlg dlg(ImbricaServices{&services, nullptr});
        FirstPaint first;
        // Installed before show(), so the first paint cannot be missed.
        dlg.installEventFilter(&first);
        dlg.OnInitDialog();
        dlg.show();
        while (!first.painted) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        // Read before hiding and destruction, which are therefore not counted; 25,000,000 ns is
        // reported as 0.025 s.
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        dlg.hide();
    }
}
BENCHMARK(BM_StartToFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Must precede QApplication, which picks its platform plugin when constructed; a value already
    // set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
