// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace imbrica {

// The kinds of control a window template can hold.
enum class ControlKind {
    PushButton,
    RadioButton,
    CheckBox,
    Edit,
    Slider,
    ImageArea,  // static control with a black frame
    GroupBox,
    Label,
    Icon,
    Picture,
    ProgressBar,
};

// Style bits of a template control.
enum ControlStyle : uint32_t {
    kTabStop = 1u << 0,
    kDisabled = 1u << 1,
    kDigitsOnly = 1u << 2,
    kReadOnly = 1u << 3,
    kCentred = 1u << 4,
    kBorder = 1u << 5,      // edit with a border
    kStaticEdge = 1u << 6,  // edit with a thin sunken edge instead of a border
    kVertical = 1u << 7,    // slider
    kTicksTop = 1u << 8,    // slider: automatic ticks above (or, vertical, to the left)
    kDefaultButton = 1u << 9,
    kMultiLine = 1u << 10,  // label whose text may break into lines
};

// One control: its id (0 for none), kind, caption and rectangle in dialog units.
struct ControlTemplate {
    int id;
    ControlKind kind;
    std::string caption;
    int x, y, w, h;
    uint32_t style;
};

// A window template: caption, client size in dialog units, controls in template (= tab) order.
struct DialogTemplate {
    int id;
    std::string caption;
    int w, h;
    std::vector<ControlTemplate> controls;
};

// Template 102, the main window.
const DialogTemplate& MainWindowTemplate();
// Template 100, the about box.
const DialogTemplate& AboutBoxTemplate();
// Template 103, the progress window.
const DialogTemplate& ProgressTemplate();

// The controls of attribute row k (1 to 9) of the "New vexel" group.
struct AttributeRowIds {
    int checkBox;
    int centreSlider;
    int centreEdit;
    int widthSlider;
    int widthEdit;
};
const AttributeRowIds& AttributeRow(int row);

}  // namespace imbrica
