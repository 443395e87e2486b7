// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// JPEG files of a blue-green-red frame for the load benchmarks, written with libavcodec's
// encoder (4:2:0, a fixed quantiser near quality 90) into a temporary folder that lives as long
// as the process, optionally with an EXIF orientation; and a plain FFmpeg decode of such a file.

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

namespace imbrica::bench {

// An APP1 segment holding a little-endian EXIF block with one entry: Orientation (0x0112,
// SHORT, one value).
inline std::string ExifOrientationSegment(int orientation) {
    const std::string tiff = std::string("II*\0\x08\0\0\0", 8) + std::string("\x01\0", 2) +
                             std::string("\x12\x01\x03\0\x01\0\0\0", 8) +
                             std::string(1, char(orientation)) + std::string(3, '\0') +
                             std::string(4, '\0');
    const std::string body = std::string("Exif\0\0", 6) + tiff;
    const size_t length = body.size() + 2;
    return std::string("\xFF\xE1", 2) + char(length >> 8) + char(length & 0xFF) + body;
}

// The temporary folder of this process's JPEG files.
inline const std::string& BenchFolder() {
    static const std::string folder = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "imbrica-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            return std::string();
        }
        // Removed when the benchmarks end.
        static struct Remover {
            std::string path;
            ~Remover() {
                std::error_code ignored;
                std::filesystem::remove_all(path, ignored);
            }
        } remover{pattern};
        return pattern;
    }();
    return folder;
}

// Writes bgr (width x height, top row first) as NAME in the folder, with the EXIF orientation
// when it is not 0. The path, or an empty string when the file could not be written.
inline std::string WriteBenchJpeg(const std::string& name, const std::vector<uint8_t>& bgr,
                                  int width, int height, int orientation) {
    const std::string& folder = BenchFolder();
    if (folder.empty() || bgr.size() != size_t(width) * size_t(height) * 3) {
        return {};
    }
    const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
    AVCodecContext* codec = encoder ? avcodec_alloc_context3(encoder) : nullptr;
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    std::string jpeg;
    if (codec && frame && packet) {
        codec->width = width;
        codec->height = height;
        codec->pix_fmt = AV_PIX_FMT_YUVJ420P;
        codec->time_base = {1, 25};
        codec->flags |= AV_CODEC_FLAG_QSCALE;
        codec->global_quality = FF_QP2LAMBDA * 2;
        frame->format = codec->pix_fmt;
        frame->width = width;
        frame->height = height;
        frame->quality = codec->global_quality;
        SwsContext* scaler =
            sws_getContext(width, height, AV_PIX_FMT_BGR24, width, height, AV_PIX_FMT_YUVJ420P,
                           SWS_BILINEAR, nullptr, nullptr, nullptr);
        const uint8_t* source[4] = {bgr.data(), nullptr, nullptr, nullptr};
        const int sourceStride[4] = {width * 3, 0, 0, 0};
        if (scaler && avcodec_open2(codec, encoder, nullptr) == 0 &&
            av_frame_get_buffer(frame, 0) == 0 &&
            sws_scale(scaler, source, sourceStride, 0, height, frame->data, frame->linesize) ==
                height &&
            avcodec_send_frame(codec, frame) == 0 && avcodec_send_frame(codec, nullptr) == 0 &&
            avcodec_receive_packet(codec, packet) == 0 && packet->size > 2) {
            jpeg.assign(reinterpret_cast<const char*>(packet->data), size_t(packet->size));
        }
        sws_freeContext(scaler);
    }
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&codec);
    if (jpeg.empty()) {
        return {};
    }
    if (orientation != 0) {
        jpeg.insert(2, ExifOrientationSegment(orientation));  // right after the start marker
    }
    const std::string path = folder + "/" + name;
    FILE* out = std::fopen(path.c_str(), "wb");
    const bool written = out && std::fwrite(jpeg.data(), 1, jpeg.size(), out) == jpeg.size();
    if (out) {
        std::fclose(out);
    }
    return written ? path : std::string();
}

// A plain FFmpeg caller's load, the measure the load benchmarks compare against: open the
// file by name (a picture pipe names its codec in its header, so no stream-info probing),
// decode its first picture on `threads` threads (libavcodec's own default is 1) and hand it
// to `use`. False when a step fails or `use` returns false.
template <typename Use>
bool DecodeFirstPicture(const std::string& path, int threads, Use&& use) {
    AVFormatContext* format = nullptr;
    bool ok = avformat_open_input(&format, path.c_str(), nullptr, nullptr) == 0 &&
              format->nb_streams == 1;
    const AVCodec* decoder =
        ok ? avcodec_find_decoder(format->streams[0]->codecpar->codec_id) : nullptr;
    AVCodecContext* codec = decoder ? avcodec_alloc_context3(decoder) : nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    if (codec) {
        codec->thread_count = threads;
    }
    ok = codec && packet && frame &&
         avcodec_parameters_to_context(codec, format->streams[0]->codecpar) >= 0 &&
         avcodec_open2(codec, decoder, nullptr) == 0 && av_read_frame(format, packet) >= 0 &&
         avcodec_send_packet(codec, packet) >= 0 && avcodec_receive_frame(codec, frame) == 0 &&
         use(*frame);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
    return ok;
}

}  // namespace imbrica::bench
