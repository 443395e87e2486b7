#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "frame/Progress.h"
#include "frame/UserServices.h"
#include "vexel/ValueRange.h"

namespace imbrica {

// The controls whose check state decides what the engine computes.
enum class ViewCheck {
    Vexel,       // radio "Vexel"
    RgbImage,    // radio "RGB image"
    NewVexel,    // radio "New vexel"
    Upper,       // approximation radio "Upper"
    Lower,       // approximation radio "Lower"
    Border,      // approximation radio "Border"
    AllShifts,   // check box "All shifts"
    NewUpper,    // new vexel mode "Upper"
    NewLower,    // new vexel mode "Lower"
    Decision,    // new vexel mode "Decision"
    KMeansBins,  // check box "K-means bins"
    Entropy,     // check box "Entropy"
};

// What the vexel engine reads and calls on its owner, the main window (the command-line tool
// and the tests have their own hosts). The engine reads the parameters and the check states at
// the moment it runs.
class IVexelHost {
public:
    virtual ~IVexelHost() = default;

    virtual int32_t BlockHeight() const = 0;  // 1 to 16
    virtual int32_t BlockWidth() const = 0;   // 1 to 16
    virtual int32_t ShiftY() const = 0;       // 0 to BlockHeight() - 1
    virtual int32_t ShiftX() const = 0;       // 0 to BlockWidth() - 1
    virtual uint8_t Threshold() const = 0;
    virtual int32_t Bins() const = 0;  // 1 to 32
    virtual bool IsChecked(ViewCheck check) const = 0;

    // The picked rows of the "New vexel" group and their unsnapped ranges.
    virtual void GetAttributeRanges(AttributeSelection& selection) const = 0;

    // Shows an image of the current frame's size: one grey byte a pixel, or blue-green-red.
    virtual void ShowImage(const uint8_t* pixels, bool grey) = 0;

    // The "All shifts" handler: computes and shows the shift union, or the single approximation
    // when the box is clear.
    virtual void OnAllShifts() = 0;

    // Sets the vexel controls to their start state (slider ranges and positions, "Average").
    virtual void ResetVexelControls() = 0;
    // Enables or disables the vexel controls ("Vexel" and the size and shift sliders).
    virtual void EnableVexelControls(bool enable) = 0;

    // A progress window owned by the main window, open until the result is destroyed.
    virtual std::unique_ptr<IProgress> OpenProgress(const std::string& caption = {}) = 0;

    virtual IUserServices& Services() = 0;
};

}  // namespace imbrica
