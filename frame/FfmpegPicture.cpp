// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame/FfmpegPicture.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/frame.h>
#include <libavutil/mem.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include "frame/FfmpegDecodeLog.h"
#include "frame/FfmpegLimits.h"
#include "frame/FrameThreads.h"

namespace imbrica {

// Decodes the first picture of a video stream and converts decoded pictures to rows of packed BGR,
// both through FFmpeg. DecodeFirstPicture opens its decoder with OpenVideoDecoder, feeds it
// packets and describes the result with PictureDamage, which adds logged messages to the words of
// PictureFlagsDamage. WriteBgrRows is independent of that path and takes an AVFrame from elsewhere
// too. The deleters let unique_ptr own FFmpeg's objects, so early returns release whatever was
// already allocated.
void FrameDeleter::operator()(AVFrame* frame) const {
    av_frame_free(&frame);
}

void CodecDeleter::operator()(AVCodecContext* codec) const {
    avcodec_free_context(&codec);
}

void PacketDeleter::operator()(AVPacket* packet) const {
    av_packet_free(&packet);
}

namespace {

struct ScalerDeleter {
    void operator()(SwsContext* scaler) const { sws_freeContext(scaler); }
};

}  // namespace

CodecPointer OpenVideoDecoder(const AVStream& stream) {
    const AVCodec* decoder = avcodec_find_decoder(stream.codecpar->codec_id);
    if (!decoder) {
        return nullptr;
    }
    CodecPointer codec(avcodec_alloc_context3(decoder));
    if (!codec || avcodec_parameters_to_context(codec.get(), stream.codecpar) < 0) {
        return nullptr;
    }
    // The codec parameters copied above do not include the stream's time base, so it is set
    // separately for the decoder to interpret packet timestamps.
    codec->pkt_timebase = stream.time_base;
    AVDictionary* options = nullptr;
    av_dict_set_int(&options, "max_pixels", kMaxDecodedPixels, 0);
    av_dict_set_int(&options, "threads", 1, 0);
    const int opened = avcodec_open2(codec.get(), decoder, &options);
    // avcodec_open2 leaves the options it did not consume in the dictionary, so it is freed
    // whether or not opening succeeded.
    av_dict_free(&options);
    // The move is needed: the conditional expression yields a new CodecPointer, and a unique_ptr
    // cannot be copied into it.
    return opened < 0 ? nullptr : std::move(codec);
}

int BgrScalerFlags() {
    return SWS_BILINEAR | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT;
}

// Joins the words of every error flag set, as in "its data is invalid, parts of it were
// concealed". The general corrupt flag is consulted only when none of these flags gave a more
// specific reason.
std::string PictureFlagsDamage(const AVFrame& picture) {
    static constexpr struct {
        int flag;
        const char* words;
    } kErrors[] = {
        {FF_DECODE_ERROR_INVALID_BITSTREAM, "its data is invalid"},
        {FF_DECODE_ERROR_MISSING_REFERENCE, "a picture it refers to is missing"},
        {FF_DECODE_ERROR_CONCEALMENT_ACTIVE, "parts of it were concealed"},
        {FF_DECODE_ERROR_DECODE_SLICES, "slices of it could not be decoded"},
    };
    std::string text;
    for (const auto& e : kErrors) {
        if (picture.decode_error_flags & e.flag) {
            text += (text.empty() ? "" : ", ") + std::string(e.words);
        }
    }
    if (text.empty() && (picture.flags & AV_FRAME_FLAG_CORRUPT)) {
        text = "the decoder marks it corrupt";
    }
    return text;
}

// Finds the picture's messages by the serial DecodeFirstPicture put in reordered_opaque. When
// flags and log both report something, the logged text follows in parentheses; when only one does,
// it stands alone.
std::string PictureDamage(const AVFrame& picture, const CDecodeMessages& said) {
    std::string damage = PictureFlagsDamage(picture);
    bool known = false;
    const std::string errors = said.ErrorsOf(picture.reordered_opaque, known);
    damage += damage.empty() || errors.empty() ? errors : " (" + errors + ")";
    return damage;
}

// Reads and sends packets until a picture comes out, then drains the decoder if none did. The
// early returns for a bad argument or failed setup leave trouble untouched. The format context is
// left advanced past the packets read, with its streams' discard settings changed.
FramePointer DecodeFirstPicture(AVFormatContext* format, int stream, DecodeTrouble* trouble) {
    if (!format || stream < 0 || unsigned(stream) >= format->nb_streams) {
        return nullptr;
    }
    const AVStream& video = *format->streams[stream];
    if (video.codecpar->codec_type != AVMEDIA_TYPE_VIDEO) {
        return nullptr;
    }
    auto codec = OpenVideoDecoder(video);
    PacketPointer packet(av_packet_alloc());
    FramePointer picture(av_frame_alloc());
    if (!codec || !packet || !picture) {
        return nullptr;
    }
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        format->streams[i]->discard = int(i) == stream ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    }
    // The decoder runs on this thread alone: what it says here is about the packet sent last.
    CDecodeMessages said;
    // Declared after codec and said, so it is destroyed before either of the objects it was given.
    CDecodeLog log(codec.get(), format, said);
    int64_t serial = 0;
    // What the last packet the decoder refused whole was refused for.
    std::string refusal;
    bool refusedUnsupported = false;
    auto note = [&](int result) {
        if (trouble && result == AVERROR(ENOMEM)) {
            trouble->noMemory = true;
        }
    };
    // The bound counts packets of every stream the demuxer returns, not just those of the chosen
    // one.
    for (int64_t read = 0; read < kMaxPacketsToFirstPicture; ++read) {
        if (av_read_frame(format, packet.get()) < 0) {
            break;
        }
        if (packet->stream_index == stream) {
            // A packet the decoder refuses is passed over: a later one may still decode.
            codec->reordered_opaque = ++serial;
            said.BeginPacket(serial);
            const int sent = avcodec_send_packet(codec.get(), packet.get());
            av_packet_unref(packet.get());
            note(sent);
            // EAGAIN from sending means output is waiting to be taken, so a receive is attempted
            // then as well.
            if ((sent >= 0 || sent == AVERROR(EAGAIN)) &&
                avcodec_receive_frame(codec.get(), picture.get()) == 0) {
                if (trouble) {
                    trouble->damage = PictureDamage(*picture, said);
                }
                return picture;
            }
            if (sent < 0 && sent != AVERROR(EAGAIN)) {
                // The text is copied before the messages are forgotten. A refusal without any text
                // keeps the earlier reason.
                if (const std::string text = said.Text(); !text.empty()) {
                    refusal = text;
                    refusedUnsupported = said.Unsupported() || sent == AVERROR_PATCHWELCOME;
                }
                said.Forget();
            }
        } else {
            av_packet_unref(packet.get());
        }
    }
    // A null packet switches the decoder to draining, after which it hands out the frames it held
    // back.
    avcodec_send_packet(codec.get(), nullptr);
    for (;;) {
        const int received = avcodec_receive_frame(codec.get(), picture.get());
        if (received == 0) {
            if (trouble) {
                trouble->damage = PictureDamage(*picture, said);
            }
            return picture;
        }
        note(received);
        if (received == AVERROR_EOF || received == AVERROR(EAGAIN)) {
            break;
        }
    }
    if (trouble) {
        const std::string text = said.Text();
        // Messages still held at the end take precedence over the saved refusal, and the
        // unsupported flag is taken from the same source as the text.
        trouble->failure = text.empty() ? refusal : text;
        trouble->unsupported = text.empty() ? refusedUnsupported : said.Unsupported();
    }
    return nullptr;
}

// This is the same format test WriteBgrRows makes first; a conversion can still fail for its
// sizes, stride or memory.
bool CanConvertToBgr(const AVFrame& picture) {
    return sws_isSupportedInput(AVPixelFormat(picture.format)) > 0;
}

bool WriteBgrRows(const AVFrame& picture, int32_t width, int32_t height, uint8_t* rows,
                  ptrdiff_t stride, int threads) {
    const auto format = AVPixelFormat(picture.format);
    // A row must fit within the stride: width 100 needs at least 300 bytes. The upper limit keeps
    // the later cast of the stride to int lossless.
    if (width <= 0 || height <= 0 || picture.width <= 0 || picture.height <= 0 ||
        !sws_isSupportedInput(format) || std::abs(stride) < ptrdiff_t(width) * 3 ||
        std::abs(stride) > INT32_MAX) {
        return false;
    }
    // The converter works in slices on its own threads; a context it cannot start them for
    // (a process limit, memory) works on the calling thread alone.
    std::unique_ptr<SwsContext, ScalerDeleter> scaler;
    // Each attempt starts with a fresh context, because the options have to be set before
    // initialisation.
    for (int scalerThreads : {threads > 0 ? threads : FrameThreads(), 1}) {
        scaler.reset(sws_alloc_context());
        if (!scaler) {
            return false;
        }
        av_opt_set_int(scaler.get(), "srcw", picture.width, 0);
        av_opt_set_int(scaler.get(), "srch", picture.height, 0);
        av_opt_set_int(scaler.get(), "src_format", format, 0);
        av_opt_set_int(scaler.get(), "dstw", width, 0);
        av_opt_set_int(scaler.get(), "dsth", height, 0);
        av_opt_set_int(scaler.get(), "dst_format", AV_PIX_FMT_BGR24, 0);
        av_opt_set_int(scaler.get(), "sws_flags", BgrScalerFlags(), 0);
        av_opt_set_int(scaler.get(), "threads", scalerThreads, 0);
        // Deep samples are reduced to 8 bits exactly, v x 257 to v, never dithered.
        av_opt_set(scaler.get(), "sws_dither", "none", 0);
        if (sws_init_context(scaler.get(), nullptr, nullptr) >= 0) {
            break;
        }
        // Leaves the pointer null after a failed last attempt, which is what the check after the
        // loop relies on.
        scaler.reset();
    }
    if (!scaler) {
        return false;
    }
    // Y'CbCr pictures: the matrix they state (BT.601 when unstated) and their range; the
    // deprecated full-range "J" formats carry their range in the format itself.
    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(format);
    // RGB and grey formats skip this step, having no chroma to convert by a matrix.
    if (descriptor && !(descriptor->flags & AV_PIX_FMT_FLAG_RGB) &&
        descriptor->nb_components >= 3) {
        const bool fullRange = picture.color_range == AVCOL_RANGE_JPEG ||
                               std::strncmp(descriptor->name, "yuvj", 4) == 0;
        // An RGB matrix stated on a Y'CbCr format cannot describe it, so it is treated like an
        // unstated one.
        const int colourSpace =
            picture.colorspace == AVCOL_SPC_UNSPECIFIED || picture.colorspace == AVCOL_SPC_RGB
                ? SWS_CS_DEFAULT
                : int(picture.colorspace);
        // The output is full range, with brightness 0 and contrast and saturation at 1 << 16,
        // which is 1.0 in 16.16 fixed point.
        sws_setColorspaceDetails(scaler.get(), sws_getCoefficients(colourSpace), fullRange,
                                 sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
    }

    // The rows are handed over as a frame whose buffer the converter may not free: the block
    // from the row lowest in memory to the end of the row highest in it.
    const ptrdiff_t spanBefore = stride < 0 ? stride * (height - 1) : 0;
    const size_t bytes = size_t(std::abs(stride)) * size_t(height - 1) + size_t(width) * 3;
    FramePointer target(av_frame_alloc());
    if (!target) {
        return false;
    }
    // The empty free callback leaves the memory with the caller when target is released.
    target->buf[0] = av_buffer_create(
        rows + spanBefore, bytes, [](void*, uint8_t*) {}, nullptr, 0);
    if (!target->buf[0]) {
        return false;
    }
    target->data[0] = rows;
    target->linesize[0] = int(stride);
    target->format = AV_PIX_FMT_BGR24;
    target->width = width;
    target->height = height;
    // The converter wants a counted reference to its source; a picture without one is wrapped.
    FramePointer source;
    const AVFrame* input = &picture;
    if (!picture.buf[0]) {
        source.reset(av_frame_alloc());
        // For a picture without a counted buffer, av_frame_ref allocates one and copies the data,
        // so source must live until the conversion ends.
        if (!source || av_frame_ref(source.get(), &picture) < 0) {
            return false;
        }
        input = source.get();
    }
    return sws_scale_frame(scaler.get(), target.get(), input) >= 0;
}

}  // namespace imbrica
