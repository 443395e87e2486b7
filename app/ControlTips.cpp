// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ControlTips.h"
#include "app/ControlIds.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QObject>
#include <QWidget>

#include "app/DialogTemplate.h"
#include "app/ImbricaDlg.h"
#include "vexel/ParameterLimits.h"
#include "vexel/ValueRange.h"

namespace imbrica {

namespace {

// Looks up what to tell the user about a control from its id and writes it onto the widgets.
// MainWindowTip searches the table of fixed texts first, then goes through the nine attribute rows
// and composes the text from a shared pattern. ApplyControlTips runs that lookup for each widget
// in its map and reads the widget's own caption when the tip brings no name. Captions must
// therefore be set before it is called, since the accessible name is copied once and does not
// follow later changes.
struct FixedTip {
    int id;
    const char* name;  // null: the control's caption
    // Read as Latin-1, so characters outside that set would show wrongly. A "%1" belongs here only
    // together with a range; without one it would be shown to the user as it stands.
    const char* tip;
    // The parameter whose range (and unit) "%1" in the tip stands for.
    const Parameter* range = nullptr;
};

// Every control but the colour models' radio buttons and the attribute rows' check boxes,
// sliders and edits, which follow a pattern.
constexpr FixedTip kTips[] = {
    {kLoadImage, nullptr, "Open a picture or the first frame of a video (Ctrl+O)"},
    {kReloadImage, nullptr, "Load the picture again as it was decoded, undoing crops and x 2 (F5)"},
    {kCreateTable, nullptr,
     "Compute the nine HSI, HSL and HSV attribute images of the frame; the colour models and "
     "New vexel can be used afterwards"},
    {kDouble, nullptr, "Enlarge the frame to twice its width and height, each pixel repeated"},
    {kRgbImage, nullptr,
     "Show the colour frame; drag out a rectangle on it, double-click inside it to crop"},
    {kColourModelsGroup, nullptr,
     "The attribute images of the three colour models, after Create table"},
    {kApproximationGroup, nullptr,
     "Threshold approximations of the attribute mosaic on the block grid"},
    {kThresholdLabel, nullptr, "The threshold of the approximations, %1", &kThreshold},
    {kThresholdEdit, "Threshold", "Threshold of the approximations, %1; Enter applies it",
     &kThreshold},
    {kThresholdSlider, "Threshold", "Threshold of the approximations, %1", &kThreshold},
    {kUpperRadio, "Upper approximation",
     "Blacken every block that holds a pixel below the threshold"},
    {kLowerRadio, "Lower approximation",
     "Blacken every block whose pixels are all below the threshold"},
    {kBorderRadio, "Border",
     "Blacken every block with a row that holds pixels both below and at or above the "
     "threshold"},
    {kAllShifts, nullptr, "Unite the approximation over every shift of the block grid"},
    {kVexelGroup, nullptr, "Block mosaic of the frame or of the attribute image shown"},
    {kVexel, nullptr, "Show the block mosaic of the picture shown"},
    {kSizeGroup, nullptr, "Block height and width, %1", &kBlockHeight},
    {kBlockHeightSlider, "Block height", "Block height, %1", &kBlockHeight},
    {kBlockHeightEdit, "Block height", "Block height in pixels"},
    {kBlockWidthSlider, "Block width", "Block width, %1", &kBlockWidth},
    {kBlockWidthEdit, "Block width", "Block width in pixels"},
    {kShiftGroup, nullptr, "Where the block grid starts: 0 to one less than the block size"},
    {kShiftYSlider, "Vertical shift", "Vertical shift of the block grid, 0 to block height - 1"},
    {kShiftYEdit, "Vertical shift", "Vertical shift of the block grid in pixels"},
    {kShiftXSlider, "Horizontal shift", "Horizontal shift of the block grid, 0 to block width - 1"},
    {kShiftXEdit, "Horizontal shift", "Horizontal shift of the block grid in pixels"},
    {kAverageRadio, nullptr, "Fill each block with the average of its pixels"},
    {kMinRadio, nullptr, "Fill each block with the smallest of its pixels"},
    {kMaxRadio, nullptr, "Fill each block with the largest of its pixels"},
    {kMedianRadio, nullptr, "Fill each block with the median of its pixels"},
    {kNewVexelGroup, nullptr, "Decision image from value ranges on up to nine attribute images"},
    {kNewVexel, nullptr, "Show the decision image of the checked attribute rows"},
    {kBinsSlider, "Bins", "Bin width, or the number of K-means bins, %1", &kBins},
    {kBinsEdit, "Bins", "Bin width, or the number of K-means bins"},
    {kNewUpper, "New vexel upper", "Widen each range to whole bins before deciding"},
    {kNewLower, "New vexel lower", "Narrow each range to whole bins before deciding"},
    {kDecision, nullptr,
     "Decide on the ranges as they are: black where every checked attribute lies in its range"},
    {kKMeansBins, nullptr, "Snap the ranges to bins found by K-means instead of fixed-width bins"},
    {kEntropy, nullptr, "Show the local entropy of the decision image"},
    {kSaveTable, nullptr, "Write the decision table, one line per pixel (Ctrl+S)"},
    {kImageArea, "Image area",
     "The picture; Ctrl+wheel zooms, the right button discards the selection"},
};

// The nine attribute images, by slot: the colour model and its attribute.
struct Attribute {
    const char* model;
    const char* attribute;
};

// The order is the slot numbering: entry slot - 1 belongs to slot 1 to 9, three per model. Radio
// buttons and decision rows use the same index, so moving an entry would change the texts of both.
constexpr Attribute kAttributes[] = {
    {"HSI", "hue"}, {"HSI", "saturation"}, {"HSI", "intensity"},
    {"HSL", "hue"}, {"HSL", "saturation"}, {"HSL", "lightness"},
    {"HSV", "hue"}, {"HSV", "saturation"}, {"HSV", "value"},
};

// "1 to 16 pixels", "0 to 255"
QString RangeOf(const Parameter& parameter) {
    const std::string unit = parameter.unit;
    return QString::fromStdString(RangeText(parameter.limit) + (unit.empty() ? "" : " " + unit));
}

QString CaptionOf(const QWidget* widget) {
    QString caption;
    // Push buttons, radio buttons and check boxes all derive from QAbstractButton, so one cast
    // covers them. A widget of none of the three kinds, such as a slider, ends with an empty
    // caption and needs a name in its tip.
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        caption = button->text();
    } else if (const auto* group = qobject_cast<const QGroupBox*>(widget)) {
        caption = group->title();
    } else if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        caption = label->text();
    }
    // "&&" shows as "&"; a single "&" marks the key.
    caption.replace(QLatin1String("&&"), QLatin1String("\x01"));
    // Doubled ampersands are parked as \x01 at this point, so only the key markers go. "&Cut &&
    // paste:" becomes "Cut \x01 paste:" here, then "Cut & paste:", and finally "Cut & paste"
    // without its colon.
    caption.remove(QLatin1Char('&'));
    caption.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    if (caption.endsWith(QLatin1Char(':'))) {
        caption.chop(1);
    }
    return caption;
}

}  // namespace

QString AttributeTitle(int slot) {
    // Keeps the index below within the table. Slot 0, the value a fresh window state holds, gives
    // an empty title.
    if (slot < 1 || slot > kAttributeRowCount) {
        return {};
    }
    const Attribute& a = kAttributes[slot - 1];
    QString attribute = QLatin1String(a.attribute);
    // The table holds the attributes in lower case because the tips use them inside a sentence;
    // only a title needs the capital. Slot 6 reads entry 5 and gives "HSL model - Lightness".
    // Indexing the first character requires that no attribute in the table is empty.
    attribute[0] = attribute[0].toUpper();
    return QObject::tr("%1 model - %2").arg(QLatin1String(a.model), attribute);
}

ControlTip MainWindowTip(int id) {
    for (const FixedTip& t : kTips) {
        if (t.id == id) {
            const QString tip = QString::fromLatin1(t.tip);
            // A null name is passed on as an empty one, which ApplyControlTips takes as the sign
            // to use the caption. The range is filled in only where the entry has one, because
            // QString::arg warns when the text holds no place marker.
            return {t.name ? QString::fromLatin1(t.name) : QString(),
                    t.range ? tip.arg(RangeOf(*t.range)) : tip};
        }
    }
    // Slot k's radio button and row k of the decision both stand for attribute image k.
    for (int row = 1; row <= kAttributeRowCount; ++row) {
        const Attribute& a = kAttributes[row - 1];
        // Model and attribute together, such as "HSI hue", tell apart rows that share an
        // attribute: hue and saturation occur in all three models.
        const QString attribute = QString::fromLatin1(a.model) + ' ' + QLatin1String(a.attribute);
        if (id == ColourModelRadio(row)) {
            return {attribute, QObject::tr("Show the %1 of the %2 model in grey")
                                   .arg(QLatin1String(a.attribute), QLatin1String(a.model))};
        }
        const AttributeRowIds& ids = AttributeRow(row);
        if (id == ids.checkBox) {
            return {QObject::tr("Use %1").arg(attribute),
                    QObject::tr("Use %1 in the decision; its range applies").arg(attribute)};
        }
        // Typed values take effect with Enter or when the focus leaves the edit.
        const QString typed = (id == ids.centreEdit || id == ids.widthEdit)
                                  ? QObject::tr("; Enter applies it")
                                  : QString();
        // Slider and edit set the same value, so they share name and range; only the edit's tip
        // goes on with the hint about Enter, since `typed` is empty for the slider.
        if (id == ids.centreSlider || id == ids.centreEdit) {
            return {QObject::tr("%1 centre").arg(attribute),
                    QObject::tr("Centre of the %1 range, %2").arg(attribute, RangeOf(kRowCentre)) +
                        typed};
        }
        if (id == ids.widthSlider || id == ids.widthEdit) {
            return {QObject::tr("%1 width").arg(attribute),
                    QObject::tr("Width of the %1 range, %2").arg(attribute, RangeOf(kRowWidth)) +
                        typed};
        }
    }
    // Neither the table nor a row knows the id. Both strings are empty, so the caller can still
    // fall back on the caption.
    return {};
}

void ApplyControlTips(const std::map<int, QWidget*>& controls) {
    for (const auto& [id, widget] : controls) {
        const ControlTip tip = MainWindowTip(id);
        // An empty name covers both a fixed tip that relies on the caption and an id without a
        // tip. The widget is used without a null check, so the map must hold only valid pointers.
        const QString name = tip.name.isEmpty() ? CaptionOf(widget) : tip.name;
        // For an id without a tip this sets an empty text, which removes a tooltip the widget had
        // before.
        widget->setToolTip(tip.tip);
        widget->setAccessibleName(name);
        widget->setAccessibleDescription(tip.tip);
    }
}

}  // namespace imbrica
