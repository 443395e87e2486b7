// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "frame/Progress.h"
#include "frame/UserServices.h"

namespace imbrica {

// One 8-bit attribute plane of a frame, with a caption: byte i is the attribute of pixel i of
// the RGB frame it was computed from (top row first, no row padding).
class CAttributeImage {
public:
    CAttributeImage() = default;
    virtual ~CAttributeImage();
    CAttributeImage(const CAttributeImage&) = delete;
    CAttributeImage& operator=(const CAttributeImage&) = delete;

    void SetCaption(const std::string& caption) { m_strCaption = caption; }
    const std::string& Caption() const { return m_strCaption; }

    // Releases the data; the pixel count keeps its value.
    void FreeData();
    // Allocates pixelCount bytes (contents undefined until a conversion fills them). When the
    // memory cannot be had: "Low memory!" titled "Fatal error", and the program ends (code 1).
    // Planes given different places 0..8 start at different offsets within a page (PlaneStart),
    // so that a kernel writing several planes at once never finds two of its stores an exact
    // number of pages apart.
    void AllocateData(int32_t pixelCount, IUserServices& services, int place = 0);
    uint8_t* GetData() { return m_pPlane; }
    const uint8_t* GetData() const { return m_pPlane; }
    int32_t PixelCount() const { return m_nPixels; }

    // The nine conversions. Each fills bytes 0 .. PixelCount() - 1 from the first PixelCount()
    // pixels of an RGB frame (blue, green, red), reporting to progress (may be null) after pixel
    // 0 and every 16384 pixels, from the calling thread.
    void ComputeHsiHue(const uint8_t* pixels, IProgress* progress);
    void ComputeHsiSaturation(const uint8_t* pixels, IProgress* progress);
    void ComputeHsiIntensity(const uint8_t* pixels, IProgress* progress);
    void ComputeHslHue(const uint8_t* pixels, IProgress* progress);
    void ComputeHslSaturation(const uint8_t* pixels, IProgress* progress);
    void ComputeHslLightness(const uint8_t* pixels, IProgress* progress);
    void ComputeHsvHue(const uint8_t* pixels, IProgress* progress);
    void ComputeHsvSaturation(const uint8_t* pixels, IProgress* progress);
    void ComputeHsvValue(const uint8_t* pixels, IProgress* progress);

private:
    int32_t m_nPixels = 0;
    std::string m_strCaption;
    std::unique_ptr<uint8_t[]> m_pData;  // the block, a little larger than the plane
    uint8_t* m_pPlane = nullptr;         // the plane within it
};

// Bytes a block holds beyond the plane, and where in a block a plane of the given place starts:
// at the block's first page boundary plus place * 448 bytes. The nine places thus start 448
// bytes (seven cache lines) apart within a page, so that nine sequential writers at one pixel
// fall into nine different cache sets and no two are an exact number of pages apart: on some
// processors stores that far apart are taken for the same address and wait for each other.
inline constexpr size_t kPlaneStagger = 448;
inline constexpr size_t kPlaneSlack = 4096 + 8 * kPlaneStagger;
uint8_t* PlaneStart(uint8_t* block, int place);

}  // namespace imbrica
