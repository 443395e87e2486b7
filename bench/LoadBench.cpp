// Loading a 4000 x 3000 JPEG through CFrameSource::Load (safe open, first picture, bottom-up
// BGR bitmap, frame built from it) beside FFmpeg's own decode of the same file into a raw
// buffer: decode alone, and decode plus the conversion to packed BGR with the same scaler
// settings into a fresh buffer. The JPEG is encoded at start into a temporary folder with
// libavcodec's encoder.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

#include "frame/FfmpegPicture.h"
#include "frame/FrameSource.h"

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

class QuietServices : public imbrica::IUserServices {
public:
    void ShowMessageBox(const std::string& text, const std::string&, imbrica::MessageIcon,
                        bool) override {
        std::fprintf(stderr, "message: %s\n", text.c_str());
    }
    std::string ChooseFile(imbrica::FileChooserMode) override { return {}; }
    void BeginWaitCursor() override {}
    void EndWaitCursor() override {}
    [[noreturn]] void EndProgram(int exitCode) override { std::exit(exitCode); }
};

// A photo-like 4:2:0 picture: smooth gradients with fine texture, JPEG quality about 90.
std::string WriteTestJpeg(const std::string& folder) {
    const std::string path = folder + "/photo_4000x3000.jpg";
    const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
    AVCodecContext* codec = encoder ? avcodec_alloc_context3(encoder) : nullptr;
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    bool written = false;
    if (codec && frame && packet) {
        codec->width = kWidth;
        codec->height = kHeight;
        codec->pix_fmt = AV_PIX_FMT_YUVJ420P;
        codec->time_base = {1, 25};
        codec->flags |= AV_CODEC_FLAG_QSCALE;
        codec->global_quality = FF_QP2LAMBDA * 3;
        frame->format = codec->pix_fmt;
        frame->width = kWidth;
        frame->height = kHeight;
        frame->quality = codec->global_quality;
        if (avcodec_open2(codec, encoder, nullptr) == 0 && av_frame_get_buffer(frame, 0) == 0) {
            uint32_t noise = 12345;
            for (int y = 0; y < kHeight; ++y) {
                for (int x = 0; x < kWidth; ++x) {
                    noise = noise * 1664525u + 1013904223u;
                    frame->data[0][y * frame->linesize[0] + x] =
                        uint8_t((x / 20 + y / 15 + (x * y) / 40000) % 200 + 20 + (noise >> 29));
                }
            }
            for (int y = 0; y < kHeight / 2; ++y) {
                for (int x = 0; x < kWidth / 2; ++x) {
                    frame->data[1][y * frame->linesize[1] + x] = uint8_t(64 + x * 128 / kWidth);
                    frame->data[2][y * frame->linesize[2] + x] = uint8_t(192 - y * 128 / kHeight);
                }
            }
            if (avcodec_send_frame(codec, frame) == 0 && avcodec_send_frame(codec, nullptr) == 0 &&
                avcodec_receive_packet(codec, packet) == 0) {
                FILE* out = std::fopen(path.c_str(), "wb");
                written = out && std::fwrite(packet->data, 1, size_t(packet->size), out) ==
                                     size_t(packet->size);
                if (out) {
                    std::fclose(out);
                }
            }
        }
    }
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&codec);
    if (!written) {
        std::fprintf(stderr, "could not write %s\n", path.c_str());
        std::exit(1);
    }
    return path;
}

class TestJpeg {
public:
    TestJpeg() {
        av_log_set_level(AV_LOG_QUIET);
        std::string pattern =
            (std::filesystem::temp_directory_path() / "imbrica-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            std::exit(1);
        }
        m_folder = pattern;
        m_path = WriteTestJpeg(m_folder);
    }
    ~TestJpeg() {
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    const std::string& Path() const { return m_path; }

private:
    std::string m_folder;
    std::string m_path;
};

const TestJpeg& Jpeg() {
    static TestJpeg jpeg;
    return jpeg;
}

void BM_LoadThroughFrameSource(benchmark::State& state) {
    QuietServices services;
    imbrica::CFrameSource source(services);
    const std::string& path = Jpeg().Path();
    for (auto _ : state) {
        if (source.Load(path) != 1) {
            state.SkipWithError("load failed");
            break;
        }
        benchmark::DoNotOptimize(source.Pixels());
    }
}
BENCHMARK(BM_LoadThroughFrameSource)->Unit(benchmark::kMillisecond)->UseRealTime();

// FFmpeg on its own: open by name, decode the one picture; with convert, then into a
// packed BGR buffer of the picture's size.
void FfmpegDecode(benchmark::State& state, bool convert) {
    const std::string& path = Jpeg().Path();
    for (auto _ : state) {
        // Each decoded picture needs a buffer of its own, as each load does.
        std::unique_ptr<uint8_t[]> raw(new uint8_t[size_t(kWidth) * kHeight * 3]);
        AVFormatContext* format = nullptr;
        // A picture pipe names its codec in its header: no stream-info probing is needed.
        bool ok = avformat_open_input(&format, path.c_str(), nullptr, nullptr) == 0 &&
                  format->nb_streams == 1;
        const AVCodec* decoder =
            ok ? avcodec_find_decoder(format->streams[0]->codecpar->codec_id) : nullptr;
        AVCodecContext* codec = decoder ? avcodec_alloc_context3(decoder) : nullptr;
        AVPacket* packet = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();
        ok = codec && avcodec_parameters_to_context(codec, format->streams[0]->codecpar) >= 0 &&
             avcodec_open2(codec, decoder, nullptr) == 0 && av_read_frame(format, packet) >= 0 &&
             avcodec_send_packet(codec, packet) >= 0 && avcodec_receive_frame(codec, frame) == 0;
        if (ok && convert) {
            SwsContext* scaler = sws_getContext(
                frame->width, frame->height, AVPixelFormat(frame->format), kWidth, kHeight,
                AV_PIX_FMT_BGR24, imbrica::BgrScalerFlags(), nullptr, nullptr, nullptr);
            uint8_t* target[4] = {raw.get(), nullptr, nullptr, nullptr};
            const int stride[4] = {kWidth * 3, 0, 0, 0};
            ok = scaler && sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, target,
                                     stride) == kHeight;
            sws_freeContext(scaler);
        }
        benchmark::DoNotOptimize(raw.get());
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
        if (!ok) {
            state.SkipWithError("FFmpeg decode failed");
            break;
        }
    }
}

void BM_FfmpegDecodeOnly(benchmark::State& state) {
    FfmpegDecode(state, false);
}
BENCHMARK(BM_FfmpegDecodeOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FfmpegDecodeToBgrBuffer(benchmark::State& state) {
    FfmpegDecode(state, true);
}
BENCHMARK(BM_FfmpegDecodeToBgrBuffer)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
