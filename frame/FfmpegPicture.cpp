#include "frame/FfmpegPicture.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/frame.h>
#include <libavutil/mem.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include "frame/FfmpegLimits.h"

namespace imbrica {

void FrameDeleter::operator()(AVFrame* frame) const {
    av_frame_free(&frame);
}

namespace {

struct CodecDeleter {
    void operator()(AVCodecContext* codec) const { avcodec_free_context(&codec); }
};
struct PacketDeleter {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct ScalerDeleter {
    void operator()(SwsContext* scaler) const { sws_freeContext(scaler); }
};
struct BufferDeleter {
    void operator()(uint8_t* buffer) const { av_free(buffer); }
};

std::unique_ptr<AVCodecContext, CodecDeleter> OpenDecoder(const AVStream& stream) {
    const AVCodec* decoder = avcodec_find_decoder(stream.codecpar->codec_id);
    if (!decoder) {
        return nullptr;
    }
    std::unique_ptr<AVCodecContext, CodecDeleter> codec(avcodec_alloc_context3(decoder));
    if (!codec || avcodec_parameters_to_context(codec.get(), stream.codecpar) < 0) {
        return nullptr;
    }
    codec->pkt_timebase = stream.time_base;
    AVDictionary* options = nullptr;
    av_dict_set_int(&options, "max_pixels", kMaxDecodedPixels, 0);
    av_dict_set_int(&options, "threads", 1, 0);
    const int opened = avcodec_open2(codec.get(), decoder, &options);
    av_dict_free(&options);
    return opened < 0 ? nullptr : std::move(codec);
}

// A fresh block of tens of megabytes costs more in page faults than in the copying done into
// it; transparent huge pages (where the system grants them on request) cut the faults 512-fold.
void AdviseHugePages(uint8_t* block, size_t bytes) {
    constexpr uintptr_t kHugePage = uintptr_t{2} << 20;
    const uintptr_t start = (reinterpret_cast<uintptr_t>(block) + kHugePage - 1) & ~(kHugePage - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(block) + bytes) & ~(kHugePage - 1);
    if (end > start) {
        madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
    }
}

}  // namespace

int BgrScalerFlags() {
    return SWS_BILINEAR | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT;
}

FramePointer DecodeFirstPicture(AVFormatContext* format, int stream) {
    if (!format || stream < 0 || unsigned(stream) >= format->nb_streams) {
        return nullptr;
    }
    const AVStream& video = *format->streams[stream];
    if (video.codecpar->codec_type != AVMEDIA_TYPE_VIDEO) {
        return nullptr;
    }
    auto codec = OpenDecoder(video);
    std::unique_ptr<AVPacket, PacketDeleter> packet(av_packet_alloc());
    FramePointer picture(av_frame_alloc());
    if (!codec || !packet || !picture) {
        return nullptr;
    }
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        format->streams[i]->discard = int(i) == stream ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    }
    for (int64_t read = 0; read < kMaxPacketsToFirstPicture; ++read) {
        if (av_read_frame(format, packet.get()) < 0) {
            break;
        }
        if (packet->stream_index == stream) {
            // A packet the decoder refuses is passed over: a later one may still decode.
            const int sent = avcodec_send_packet(codec.get(), packet.get());
            av_packet_unref(packet.get());
            if ((sent >= 0 || sent == AVERROR(EAGAIN)) &&
                avcodec_receive_frame(codec.get(), picture.get()) == 0) {
                return picture;
            }
        } else {
            av_packet_unref(packet.get());
        }
    }
    avcodec_send_packet(codec.get(), nullptr);
    for (;;) {
        const int received = avcodec_receive_frame(codec.get(), picture.get());
        if (received == 0) {
            return picture;
        }
        if (received == AVERROR_EOF || received == AVERROR(EAGAIN)) {
            return nullptr;
        }
    }
}

bool WriteBottomUpBgr(const AVFrame& picture, int32_t width, int32_t height, uint8_t* rows) {
    const auto format = AVPixelFormat(picture.format);
    if (width <= 0 || height <= 0 || picture.width <= 0 || picture.height <= 0 ||
        !sws_isSupportedInput(format)) {
        return false;
    }
    std::unique_ptr<SwsContext, ScalerDeleter> scaler(
        sws_getContext(picture.width, picture.height, format, width, height, AV_PIX_FMT_BGR24,
                       BgrScalerFlags(), nullptr, nullptr, nullptr));
    if (!scaler) {
        return false;
    }
    // Y'CbCr pictures: the matrix they state (BT.601 when unstated) and their range; the
    // deprecated full-range "J" formats carry their range in the format itself.
    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(format);
    if (descriptor && !(descriptor->flags & AV_PIX_FMT_FLAG_RGB) &&
        descriptor->nb_components >= 3) {
        const bool fullRange = picture.color_range == AVCOL_RANGE_JPEG ||
                               std::strncmp(descriptor->name, "yuvj", 4) == 0;
        const int colourSpace =
            picture.colorspace == AVCOL_SPC_UNSPECIFIED || picture.colorspace == AVCOL_SPC_RGB
                ? SWS_CS_DEFAULT
                : int(picture.colorspace);
        sws_setColorspaceDetails(scaler.get(), sws_getCoefficients(colourSpace), fullRange,
                                 sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
    }

    // libswscale may write past the end of a row for some formats, so it converts into rows
    // with room to spare and the rows are then copied, bottom row first.
    const size_t rowBytes = size_t(width) * 3;
    const size_t stride = (rowBytes + 63) / 64 * 64 + 64;
    std::unique_ptr<uint8_t, BufferDeleter> converted(
        static_cast<uint8_t*>(av_malloc(stride * size_t(height) + 64)));
    if (!converted || stride > size_t(INT32_MAX)) {
        return false;
    }
    AdviseHugePages(converted.get(), stride * size_t(height));
    uint8_t* target[4] = {converted.get(), nullptr, nullptr, nullptr};
    const int targetStride[4] = {int(stride), 0, 0, 0};
    if (sws_scale(scaler.get(), picture.data, picture.linesize, 0, picture.height, target,
                  targetStride) != height) {
        return false;
    }
    for (int32_t i = 0; i < height; ++i) {
        std::memcpy(rows + size_t(i) * rowBytes, converted.get() + size_t(height - 1 - i) * stride,
                    rowBytes);
    }
    return true;
}

}  // namespace imbrica
