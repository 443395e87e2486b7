// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace imbrica {

// The order of a pixel's three bytes in a frame the conversions read: decoded pictures are
// blue-green-red, numpy images red-green-blue. The kernels take either in their load step.
enum class ChannelOrder { Bgr, Rgb };

// The byte of a pixel that holds its blue channel, and its red one.
constexpr int BlueByte(ChannelOrder order) {
    return order == ChannelOrder::Bgr ? 0 : 2;
}
constexpr int RedByte(ChannelOrder order) {
    return 2 - BlueByte(order);
}

}  // namespace imbrica
