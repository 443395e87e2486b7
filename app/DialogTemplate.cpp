// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/DialogTemplate.h"
#include "app/ControlIds.h"

#include <array>

namespace imbrica {

namespace {

using K = ControlKind;

// Every control of the main window but "Load Image" and the image area starts disabled.
constexpr uint32_t kOff = kDisabled;
// For edits that show a value but take no typing: kReadOnly is set, and neither kBorder nor
// kStaticEdge.
constexpr uint32_t kReadOnlyEdit = kOff | kTabStop | kReadOnly | kDigitsOnly | kCentred;
// Without kReadOnly these edits accept typing, limited to digits; the thin edge sets them apart
// from the bordered threshold edit.
constexpr uint32_t kRowEdit = kOff | kTabStop | kDigitsOnly | kCentred | kStaticEdge;

// Entries follow the field order of AttributeRowIds: check box, centre slider, centre edit, width
// slider, width edit. The ids must be looked up, not computed: rows 2 to 9 advance by four (centre
// sliders 1059, 1063, ... 1087), but row 1 takes its edits from 1053 and 1054, outside that
// pattern.
const std::array<AttributeRowIds, 9> kRows = {{
    {1041, 1057, 1053, 1058, 1054},
    {1042, 1059, 1061, 1060, 1062},
    {1043, 1063, 1065, 1064, 1066},
    {1044, 1067, 1069, 1068, 1070},
    {1045, 1071, 1073, 1072, 1074},
    {1046, 1075, 1077, 1076, 1078},
    {1047, 1079, 1081, 1080, 1082},
    {1048, 1083, 1085, 1084, 1086},
    {1049, 1087, 1089, 1088, 1090},
}};

// Caption and check box width, in dialog units, of one attribute row; the widths equal those of
// the radio buttons with the same captions in the "Colour models" group.
struct RowCaption {
    const char* caption;
    int width;
};
// Indexed like kRows, so both tables must keep the same row order. "Hue" and "Saturation" occur
// three times each, so a row is identified by its number or ids, not by its caption.
const std::array<RowCaption, 9> kRowCaptions = {{
    {"Hue", 24},
    {"Saturation", 40},
    {"Intensity", 35},
    {"Hue", 24},
    {"Saturation", 40},
    {"Lightness", 41},
    {"Hue", 24},
    {"Saturation", 40},
    {"Value", 35},
}};

// Row k's slider line and edit line.
int SliderLine(int row) {
    // Row 1 lies at 66 and row 9 at 170. Sliders are 8 units high and edits 12, so starting two
    // units below the edit line puts both on the same middle: 66 + 4 = 64 + 6 = 70.
    return 66 + 13 * (row - 1);
}
int EditLine(int row) {
    // The step of 13 leaves one unit between edits 12 units high. Row 9 starts at 168 and ends at
    // 180, just inside the group box, which ends at 182.
    return 64 + 13 * (row - 1);
}

// Appends the controls in five stages whose sequence is the tab order, so moving an entry or a
// stage changes keyboard navigation even though the picture stays the same.
DialogTemplate BuildMainWindowTemplate() {
    DialogTemplate t{102, "Imbrica", 496, 253, {}};
    auto& c = t.controls;
    // This assignment replaces the whole list, so it has to come before the stages that append.
    c = {
        {kLoadImage, K::PushButton, "Load Image", 6, 11, 46, 11, kTabStop},
        {kCreateTable, K::PushButton, "Create table", 107, 11, 46, 11, kOff | kTabStop},
        {kHsiHue, K::RadioButton, "Hue", 92, 45, 24, 9, kOff},
        {kHslHue, K::RadioButton, "Hue", 92, 58, 24, 9, kOff},
        {kHsvHue, K::RadioButton, "Hue", 92, 71, 24, 9, kOff},
        {kHsiSaturation, K::RadioButton, "Saturation", 128, 45, 40, 9, kOff},
        {kHslSaturation, K::RadioButton, "Saturation", 128, 58, 40, 9, kOff},
        {kHsvSaturation, K::RadioButton, "Saturation", 128, 71, 40, 9, kOff},
        {kIntensity, K::RadioButton, "Intensity", 180, 45, 35, 9, kOff},
        {kLightness, K::RadioButton, "Lightness", 180, 58, 41, 9, kOff},
        {kValue, K::RadioButton, "Value", 180, 71, 35, 9, kOff},
        {kVexel, K::RadioButton, "Vexel", 8, 130, 36, 14, kOff},
        {kAverageRadio, K::RadioButton, "Average", 8, 166, 37, 15, kOff},
        {kMinRadio, K::RadioButton, "Min", 49, 166, 24, 15, kOff},
        {kMaxRadio, K::RadioButton, "Max", 77, 166, 24, 15, kOff},
        {kMedianRadio, K::RadioButton, "Median", 105, 166, 36, 15, kOff},
        {kBlockWidthSlider, K::Slider, "", 53, 145, 53, 15, kOff | kTabStop | kTicksTop},
        {kBlockHeightSlider, K::Slider, "", 129, 129, 13, 33,
         kOff | kTabStop | kVertical | kTicksTop},
        {kShiftXSlider, K::Slider, "", 150, 145, 53, 15, kOff | kTabStop | kTicksTop},
        {kShiftYSlider, K::Slider, "", 226, 129, 14, 33, kOff | kTabStop | kVertical | kTicksTop},
        {kThresholdEdit, K::Edit, "", 46, 96, 17, 12,
         kOff | kTabStop | kDigitsOnly | kCentred | kBorder},
        {kThresholdSlider, K::Slider, "", 64, 99, 104, 8, kOff | kTabStop},
        {kLowerRadio, K::RadioButton, "Lower", 175, 100, 32, 15, kOff},
        {kUpperRadio, K::RadioButton, "Upper", 175, 87, 32, 15, kOff},
        {kBorderRadio, K::RadioButton, "Border", 208, 87, 32, 15, kOff},
        {kAllShifts, K::CheckBox, "All shifts", 208, 102, 35, 9, kOff | kTabStop},
        {kRgbImage, K::RadioButton, "RGB image", 24, 46, 47, 13, kOff},
        {kDouble, K::PushButton, "x 2", 160, 10, 26, 19, kOff | kTabStop | kStaticEdge},
        {kReloadImage, K::PushButton, "Reload Image", 56, 11, 46, 11, kOff | kTabStop},
        {kNewVexel, K::RadioButton, "New vexel", 259, 12, 47, 14, kOff},
        {kBinsSlider, K::Slider, "", 318, 24, 113, 15, kOff | kTabStop | kTicksTop},
        {kNewUpper, K::RadioButton, "Upper", 452, 9, 32, 15, kOff},
        {kNewLower, K::RadioButton, "Lower", 452, 22, 32, 15, kOff},
    };
    // Each row adds its four controls from left to right, which is not the order of their ids.
    // They span 305 to 391, 396 to 410, 415 to 469 and 474 to 488, with gaps of 5 units, inside a
    // group box that ends at 494.
    for (int row = 1; row <= 9; ++row) {
        const AttributeRowIds& ids = kRows[row - 1];
        const int ys = SliderLine(row);
        const int ye = EditLine(row);
        c.push_back({ids.centreSlider, K::Slider, "", 305, ys, 86, 8, kOff | kTabStop});
        c.push_back({ids.centreEdit, K::Edit, "", 396, ye, 14, 12, kRowEdit});
        c.push_back({ids.widthSlider, K::Slider, "", 415, ys, 54, 8, kOff | kTabStop});
        c.push_back({ids.widthEdit, K::Edit, "", 474, ye, 14, 12, kRowEdit});
    }
    // The image area is the one control here with style 0, so it starts enabled. It ends at 494 by
    // 251 in a client area of 496 by 253, leaving a margin of 2, and starts 2 units below the
    // lowest group boxes, which end at 182.
    c.insert(c.end(), {
                          {kImageArea, K::ImageArea, "", 2, 184, 492, 67, 0},
                          {kColourModelsGroup, K::GroupBox, "Colour models", 86, 36, 140, 46, kOff},
                          {kNewVexelGroup, K::GroupBox, "New vexel", 249, 0, 245, 182, kOff},
                          {kBlockHeightEdit, K::Edit, "", 115, 144, 14, 12, kReadOnlyEdit},
                          {kBlockWidthEdit, K::Edit, "", 73, 133, 14, 12, kReadOnlyEdit},
                          {kThresholdLabel, K::Label, "Threshold:", 8, 98, 33, 11, kOff},
                          {kApproximationGroup, K::GroupBox, "Upper/Lower approximation", 2, 82,
                           243, 34, kOff},
                          {kSizeGroup, K::GroupBox, "Size", 51, 124, 94, 39, kOff},
                          {kShiftYEdit, K::Edit, "", 212, 144, 14, 12, kReadOnlyEdit},
                          {kShiftXEdit, K::Edit, "", 170, 133, 14, 12, kReadOnlyEdit},
                          {kShiftGroup, K::GroupBox, "Shift", 148, 124, 94, 39, kOff},
                          {kVexelGroup, K::GroupBox, "Vexel", 2, 118, 243, 64, kOff},
                      });
    // The row check boxes come in a loop of their own, so in template order they follow the group
    // boxes instead of standing beside their sliders. One unit below the edit line nearly centres
    // their height of 9. The widest, "Lightness", ends at 257 + 41 = 298, before the sliders at
    // 305.
    for (int row = 1; row <= 9; ++row) {
        const RowCaption& rc = kRowCaptions[row - 1];
        c.push_back({kRows[row - 1].checkBox, K::CheckBox, rc.caption, 257, EditLine(row) + 1,
                     rc.width, 9, kOff});
    }
    // These close the tab order although they sit among earlier controls: "Decision" ends at 447,
    // just left of "Upper" and "Lower" at 452.
    c.insert(c.end(),
             {
                 {kBinsEdit, K::Edit, "", 337, 11, 14, 12, kReadOnlyEdit},
                 {kSaveTable, K::PushButton, "Save Table", 442, 43, 46, 11, kOff | kTabStop},
                 {kDecision, K::RadioButton, "Decision", 409, 9, 38, 15, kOff},
                 {kKMeansBins, K::CheckBox, "K-means bins", 260, 29, 53, 9, kOff | kTabStop},
                 {kEntropy, K::CheckBox, "Entropy", 260, 42, 46, 12, kOff | kTabStop},
             });
    return t;
}

// Controls with id 0 cannot be looked up by id afterwards. Label 1009 is empty because its text is
// supplied by id when the dialog is built. The text column starts at 92 and its widest labels end
// at 199, leaving a right margin of 7 like the one left of the picture.
DialogTemplate BuildAboutBoxTemplate() {
    return {100,
            "About Imbrica",
            // Wide enough for the licence line within the right margin at desktop fonts.
            206,
            92,
            {
                {0, K::Icon, "", 156, 69, 16, 16, 0},
                {0, K::Label, "Imbrica Version 1.0", 92, 7, 85, 8, 0},
                {1, K::PushButton, "OK", 93, 71, 50, 14, kTabStop | kDefaultButton},
                {0, K::Label, "Free software, GPL-3.0-or-later", 92, 19, 107, 11, 0},
                {1009, K::Label, "", 92, 30, 91, 10, 0},
                {0, K::Picture, "", 7, 7, 79, 78, 0},
                {0, K::Label, "Uses:\n - FFmpeg's libraries, libheif;\n - Qt; vector kernels.", 92,
                 41, 107, 29, kMultiLine},
            }};
}

// All three controls have ids, so their text and progress can be updated while the window is open.
// The bar spans 4 to 175 of 179 units, and the percentage is centred above it.
DialogTemplate BuildProgressTemplate() {
    return {103,
            "",
            179,
            56,
            {
                {1003, K::ProgressBar, "Progress1", 4, 34, 171, 13, kBorder},
                {1004, K::Label, " 0 %", 81, 23, 16, 8, 0},
                {1005, K::Label, "", 4, 5, 171, 16, kMultiLine},
            }};
}

}  // namespace

// Built on the first call and kept until the program ends, so callers may hold the reference.
// Initialisation of a local static is thread-safe in C++.
const DialogTemplate& MainWindowTemplate() {
    static const DialogTemplate t = BuildMainWindowTemplate();
    return t;
}

const DialogTemplate& AboutBoxTemplate() {
    static const DialogTemplate t = BuildAboutBoxTemplate();
    return t;
}

const DialogTemplate& ProgressTemplate() {
    static const DialogTemplate t = BuildProgressTemplate();
    return t;
}

// The row counts from 1 while the table counts from 0, and the range is not checked, so callers
// must pass 1 to 9. AttributeRow(2) returns the entry whose check box is 1042.
const AttributeRowIds& AttributeRow(int row) {
    return kRows[row - 1];
}

}  // namespace imbrica
