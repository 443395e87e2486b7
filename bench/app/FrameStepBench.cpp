// SPDX-License-Identifier: GPL-3.0-or-later
// A clip's frames in the window, from the key to the painted picture.
//
// NextFrame/<clip>/<view>: "." (Next Frame) on a 1080p H.264 clip and a 720p MPEG-2 clip, in
// the RGB view and in an all-shifts approximation view (HSI intensity, 16 x 16 blocks, whose
// attribute images are made again for every frame), each step ending with the image view
// painted. Beside them the parts: Decode/<clip> (the clip's next picture turned and converted
// to frame rows, as a step decodes it), View/<clip>/<view> (the view made again from the frame
// shown, as a step makes it from the new one, unpainted) and Paint/<clip> (the image view
// painted again with nothing changed). Playback holds 30 frames a second while a
// step stays under 33 ms. JumpToFrame/720p-h264-gop50: a slider drag's jump to a random frame
// of a 720p H.264 clip with a key frame every 50 pictures, from the frame bar's slider to the
// paint, and the slowest of such jumps, to the picture before a key frame.
//
// The clips are made once by FFmpeg's own tool (Debian's ffmpeg) in the temporary folder.
#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QSlider>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "app/ControlIds.h"
#include "app/FrameBar.h"
#include "app/ImageView.h"
#include "app/ImbricaDlg.h"
#include "bench/BenchServices.h"
#include "frame/ClipFrames.h"
#include "frame/FrameSource.h"

using namespace imbrica;

namespace {

struct Clip {
    const char* name;
    const char* size;
    const char* codec;
    int keyInterval;
    int seconds;
};

constexpr Clip kFullHdH264{"1080p-h264", "1920x1080", "libx264", 30, 4};
constexpr Clip kHdMpeg2{"720p-mpeg2", "1280x720", "mpeg2video", 12, 4};
constexpr Clip kHdH264Gop50{"720p-h264-gop50", "1280x720", "libx264", 50, 20};

// The clip's file, made on first use: FFmpeg's moving test pattern at 30 frames a second with
// B-frames.
std::string ClipFile(const Clip& clip) {
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("imbrica-bench-" + std::string(clip.name) +
                               (std::string(clip.codec) == "libx264" ? ".mp4" : ".mpg")))
                                 .string();
    if (!std::filesystem::exists(path)) {
        const std::string command =
            "ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=" + std::string(clip.size) +
            ":rate=30:duration=" + std::to_string(clip.seconds) + " -c:v " + clip.codec + " -g " +
            std::to_string(clip.keyInterval) + " -bf 2 -b:v 8M " +
            (std::string(clip.codec) == "libx264" ? "-pix_fmt yuv420p -preset veryfast " : "") +
            path;
        if (std::system(command.c_str()) != 0) {
            return {};
        }
    }
    return path;
}

class BenchDlg : public CImbricaDlg {
public:
    explicit BenchDlg(const ImbricaServices& services) : CImbricaDlg(services) {}
    using CImbricaDlg::ShowViewOfNewFrame;

protected:
    QSize AvailableClientSize() const override { return QSize(1900, 1000); }
};

// The window showing frame 0 of the clip, in the RGB view or the all-shifts view.
struct ClipWindow {
    BenchServices services;
    std::unique_ptr<BenchDlg> dlg;

    ClipWindow(const std::string& file, bool allShifts) {
        dlg = std::make_unique<BenchDlg>(ImbricaServices{&services});
        dlg->OpenWindow();
        dlg->LoadFile(file);
        QApplication::processEvents();
        if (!allShifts) {
            return;
        }
        dlg->OnCreateTable();
        dlg->Button(kIntensity)->click();  // HSI intensity
        dlg->Button(kVexel)->click();      // Vexel
        dlg->Slider(kBlockHeightSlider)->setSliderPosition(16);
        dlg->Slider(kBlockWidthSlider)->setSliderPosition(16);
        dlg->Button(kUpperRadio)->click();  // Upper
        dlg->Button(kAllShifts)->click();   // All shifts
        QApplication::processEvents();
    }
    // The image view painted now, as the step's own paint event would paint it.
    void Paint() {
        dlg->ImageView()->repaint();
        QApplication::processEvents();
    }
};

void BM_NextFrame(benchmark::State& state, const Clip& clip, bool allShifts) {
    const std::string file = ClipFile(clip);
    if (file.empty()) {
        state.SkipWithError("ffmpeg could not make the clip");
        return;
    }
    ClipWindow w(file, allShifts);
    for (auto _ : state) {
        if (w.dlg->FrameIndex() + 1 >= w.dlg->FrameCount()) {
            state.PauseTiming();
            w.dlg->OnFirstFrame();
            state.ResumeTiming();
        }
        const int64_t before = w.dlg->FrameIndex();
        QTest::keyClick(w.dlg.get(), Qt::Key_Period);
        w.Paint();
        if (w.dlg->FrameIndex() != before + 1) {
            state.SkipWithError("the key did not step the clip");
            break;
        }
    }
    if (!w.services.LastMessage().empty()) {
        state.SkipWithError(w.services.LastMessage().c_str());
    }
}

void BM_Decode(benchmark::State& state, const Clip& clip) {
    const std::string file = ClipFile(clip);
    BenchServices services;
    CFrameSource source(services);
    if (file.empty() || !source.Load(file)) {
        state.SkipWithError("no clip");
        return;
    }
    CClipFrames frames;
    frames.Open(file, source.Width(), source.Height(), false);
    auto rows = CFrameSource::AllocateFrame(source.Width(), source.Height(), services);
    int64_t index = 0;
    for (auto _ : state) {
        if (!frames.Seek(++index)) {
            state.PauseTiming();
            frames.Open(file, source.Width(), source.Height(), false);
            index = 0;
            frames.Seek(0);
            state.ResumeTiming();
        }
        frames.WriteFrame(rows.get());
    }
}

// The view of a step alone: the frame shown made into the view again, as a step does with the
// new frame's pixels (in the all-shifts view its attribute images are made again), unpainted.
void BM_View(benchmark::State& state, const Clip& clip, bool allShifts) {
    const std::string file = ClipFile(clip);
    if (file.empty()) {
        state.SkipWithError("no clip");
        return;
    }
    ClipWindow w(file, allShifts);
    for (auto _ : state) {
        w.dlg->ShowViewOfNewFrame();
    }
    QApplication::processEvents();
    if (!w.services.LastMessage().empty()) {
        state.SkipWithError(w.services.LastMessage().c_str());
    }
}

void BM_Paint(benchmark::State& state, const Clip& clip) {
    const std::string file = ClipFile(clip);
    if (file.empty()) {
        state.SkipWithError("no clip");
        return;
    }
    ClipWindow w(file, false);
    for (auto _ : state) {
        w.Paint();
    }
}

// Jumps by the frame bar's slider, as a drag makes them: to random frames, or (`farthest`) each
// to the last picture before a key frame, the most a seek has to decode.
void BM_JumpToFrame(benchmark::State& state, const Clip& clip, bool farthest) {
    const std::string file = ClipFile(clip);
    if (file.empty()) {
        state.SkipWithError("no clip");
        return;
    }
    ClipWindow w(file, false);
    std::mt19937 random(77);
    const int64_t count = w.dlg->FrameCount();
    std::uniform_int_distribution<int64_t> frame(0, count - 1);
    std::uniform_int_distribution<int64_t> group(1, count / clip.keyInterval - 1);
    QSlider* slider = w.dlg->FrameBar()->Slider();
    for (auto _ : state) {
        state.PauseTiming();
        int64_t index = w.dlg->FrameIndex();
        while (index == w.dlg->FrameIndex()) {
            index = farthest ? group(random) * clip.keyInterval - 1 : frame(random);
        }
        state.ResumeTiming();
        slider->setValue(int(index));
        w.Paint();
        if (w.dlg->FrameIndex() != index) {
            state.SkipWithError("the slider did not move the clip");
            break;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    for (const Clip* clip : {&kFullHdH264, &kHdMpeg2}) {
        for (const bool allShifts : {false, true}) {
            benchmark::RegisterBenchmark(
                ("NextFrame/" + std::string(clip->name) + (allShifts ? "/all-shifts" : "/rgb"))
                    .c_str(),
                BM_NextFrame, *clip, allShifts)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        }
        benchmark::RegisterBenchmark(("Decode/" + std::string(clip->name)).c_str(), BM_Decode,
                                     *clip)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        for (const bool allShifts : {false, true}) {
            benchmark::RegisterBenchmark(
                ("View/" + std::string(clip->name) + (allShifts ? "/all-shifts" : "/rgb")).c_str(),
                BM_View, *clip, allShifts)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        }
        benchmark::RegisterBenchmark(("Paint/" + std::string(clip->name)).c_str(), BM_Paint, *clip)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    for (const bool farthest : {false, true}) {
        benchmark::RegisterBenchmark(farthest ? "JumpToFrame/720p-h264-gop50/before-a-key-frame"
                                              : "JumpToFrame/720p-h264-gop50/random",
                                     BM_JumpToFrame, kHdH264Gop50, farthest)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
