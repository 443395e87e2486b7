// SPDX-License-Identifier: GPL-3.0-or-later
#include "colour/AttributeImage.h"

#include <algorithm>
#include <utility>

#include "colour/ConversionDriver.h"
#include "colour/PlaneRecycler.h"
#include "frame/MessageTexts.h"

namespace imbrica {

// Holds the memory of one attribute plane and runs the conversions that fill it. A block comes
// from TakePlane with kPlaneSlack spare bytes, PlaneStart picks where the plane begins inside it,
// and FreeData passes the block on to KeepPlane. AllocateData has to come before a conversion,
// which otherwise does nothing.
CAttributeImage::~CAttributeImage() {
    FreeData();
}

// A block at address 0x1010 has its next page at 0x2000, 4080 bytes in; place 2 adds 896. At most
// 4095 + 8 * 448 = 7679 bytes are skipped, one less than kPlaneSlack, so the plane still fits.
uint8_t* PlaneStart(uint8_t* block, int place) {
    const uintptr_t start = reinterpret_cast<uintptr_t>(block);
    const uintptr_t page = (start + 4095) & ~uintptr_t{4095};
    return block + (page - start) + size_t(place % 9) * kPlaneStagger;
}

void CAttributeImage::FreeData() {
    m_pPlane = nullptr;
    KeepPlane(std::move(m_pData), size_t(std::max<int32_t>(m_nPixels, 0)) + kPlaneSlack);
}

void CAttributeImage::AllocateData(int32_t pixelCount, IUserServices& services, int place) {
    FreeData();  // the old plane goes before the new one is asked for
    // Set only after FreeData, which works out the old block's size from the old count.
    m_nPixels = pixelCount;
    m_pData = TakePlane(size_t(std::max<int32_t>(pixelCount, 0)) + kPlaneSlack);
    if (!m_pData) {
        FatalLowMemory(services, 1, kFatalErrorTitle);
    }
    m_pPlane = PlaneStart(m_pData.get(), place);
}

namespace {

// Slot indices (slot number - 1) of the nine conversions.
enum Slot {
    // ComputeAttributePlanes passes plain slot indices to the same RunConversion, so this order
    // must match kAttributeSlotInfo.
    kHsiHue,
    kHsiSaturation,
    kHsiIntensity,
    kHslHue,
    kHslSaturation,
    kHslLightness,
    kHsvHue,
    kHsvSaturation,
    kHsvValue
};

}  // namespace

// Each conversion runs on the allocated plane only; without one there is nothing to fill.
#define IMBRICA_CONVERSION(Name, slot)                                       \
    void CAttributeImage::Name(const uint8_t* pixels, IProgress* progress) { \
        if (m_pPlane) {                                                      \
            RunConversion(slot, pixels, m_pPlane, m_nPixels, progress);      \
        }                                                                    \
    }

IMBRICA_CONVERSION(ComputeHsiHue, kHsiHue)
IMBRICA_CONVERSION(ComputeHsiSaturation, kHsiSaturation)
IMBRICA_CONVERSION(ComputeHsiIntensity, kHsiIntensity)
IMBRICA_CONVERSION(ComputeHslHue, kHslHue)
IMBRICA_CONVERSION(ComputeHslSaturation, kHslSaturation)
IMBRICA_CONVERSION(ComputeHslLightness, kHslLightness)
IMBRICA_CONVERSION(ComputeHsvHue, kHsvHue)
IMBRICA_CONVERSION(ComputeHsvSaturation, kHsvSaturation)
IMBRICA_CONVERSION(ComputeHsvValue, kHsvValue)

#undef IMBRICA_CONVERSION

}  // namespace imbrica
