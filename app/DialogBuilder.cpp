// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/DialogBuilder.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QSlider>
#include <QStyle>
#include <QWidget>
#include <algorithm>

#include "app/AutoRadioButton.h"
#include "app/GroupRoom.h"
#include "app/TickedSlider.h"

namespace imbrica {

namespace {

// A value box the user cannot type into shows the window's background, as the style's own
// read-only fields do, not the white of an edit; so does a disabled edit, with its text half
// blended into that background, so that it looks disabled on light and dark desktops alike
// (a dark palette may give a disabled edit the colours of an enabled one). The box's palette
// is explicit, so it is made again from the application's whenever that changes (a switch to
// a dark theme).
class EditLook : public QObject {
public:
    // The edit is the parent, so it deletes this object with itself and nobody needs to keep the
    // pointer. Whether the box is read-only is fixed here; a later setReadOnly on the edit would
    // not change the look.
    EditLook(QLineEdit* edit, bool readOnly) : QObject(edit), m_edit(edit), m_bReadOnly(readOnly) {
        Apply();
        edit->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Setting the edit's palette in Apply sends it a PaletteChange, which is not among these
        // two events, so the filter does not trigger itself.
        if (watched == m_edit && (event->type() == QEvent::ApplicationPaletteChange ||
                                  event->type() == QEvent::StyleChange)) {
            Apply();
        }
        // The event is only observed; the edit must still receive it to update itself.
        return false;
    }

private:
    void Apply() {
        // Starts from the application's palette each time, not from the edit's current one, so
        // that repeated calls do not blend an already blended colour.
        QPalette palette = QApplication::palette(m_edit);
        for (QPalette::ColorGroup group :
             {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            if (m_bReadOnly || group == QPalette::Disabled) {
                palette.setColor(group, QPalette::Base, palette.color(group, QPalette::Window));
            }
        }
        // Both colours come from the active group, since the disabled group may not look disabled.
        // Black text (0) on a window grey of 240 gives 120 in each channel.
        const QColor text = palette.color(QPalette::Active, QPalette::Text);
        const QColor window = palette.color(QPalette::Active, QPalette::Window);
        palette.setColor(
            QPalette::Disabled, QPalette::Text,
            QColor((text.red() + window.red()) / 2, (text.green() + window.green()) / 2,
                   (text.blue() + window.blue()) / 2));
        m_edit->setPalette(palette);
    }

    QLineEdit* m_edit;
    bool m_bReadOnly;
};

QWidget* CreateControl(QWidget* parent, const ControlTemplate& c) {
    const QString caption = QString::fromStdString(c.caption);
    QWidget* widget = nullptr;
    switch (c.kind) {
        case ControlKind::PushButton: {
            auto* button = new QPushButton(caption, parent);
            // The window decides what Enter does; a focused button is clicked by it.
            button->setAutoDefault((c.style & kDefaultButton) != 0);
            button->setDefault((c.style & kDefaultButton) != 0);
            widget = button;
            break;
        }
        case ControlKind::RadioButton:
            widget = new AutoRadioButton(caption, parent);
            break;
        case ControlKind::CheckBox:
            widget = new QCheckBox(caption, parent);
            break;
        case ControlKind::Edit: {
            auto* edit = new QLineEdit(parent);
            // The pattern also matches an empty text, so the user can clear the box before typing.
            // It restricts characters only: the size of the number is not checked here.
            if (c.style & kDigitsOnly) {
                edit->setValidator(
                    new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edit));
            }
            edit->setReadOnly((c.style & kReadOnly) != 0);
            // Comes after setReadOnly, because the look takes its read-only flag from the edit.
            // The edit owns the new object.
            new EditLook(edit, edit->isReadOnly());
            if (c.style & kCentred) {
                edit->setAlignment(Qt::AlignCenter);
            }
            edit->setFrame((c.style & (kBorder | kStaticEdge)) != 0);
            widget = edit;
            break;
        }
        case ControlKind::Slider: {
            const bool vertical = (c.style & kVertical) != 0;
            auto* slider = new CTickedSlider(vertical ? Qt::Vertical : Qt::Horizontal, parent);
            if (vertical) {
                // The minimum at the top, and the up arrow towards it.
                slider->setInvertedAppearance(true);
                slider->setInvertedControls(true);
            }
            if (c.style & kTicksTop) {
                slider->setTickPosition(vertical ? QSlider::TicksLeft : QSlider::TicksAbove);
                slider->setTickInterval(1);
            }
            widget = slider;
            break;
        }
        case ControlKind::ImageArea: {
            auto* area = new QScrollArea(parent);
            area->setFrameShape(QFrame::NoFrame);
            // The widget inside keeps its own size, so a picture larger than the area gets scroll
            // bars instead of being squeezed.
            area->setWidgetResizable(false);
            area->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            widget = area;
            break;
        }
        case ControlKind::GroupBox: {
            auto* box = new QGroupBox(caption, parent);
            // Group boxes only frame the controls laid over them.
            box->setAttribute(Qt::WA_TransparentForMouseEvents);
            widget = box;
            break;
        }
        case ControlKind::Label:
        case ControlKind::Icon:
        case ControlKind::Picture: {
            auto* label = new QLabel(caption, parent);
            // Without this Qt guesses the format, and a caption that looks like markup would be
            // rendered as rich text.
            label->setTextFormat(Qt::PlainText);
            // A caption with its own line breaks keeps them and is not wrapped further.
            // NeededWidth makes the same distinction, so the two conditions must change together.
            label->setWordWrap((c.style & kMultiLine) != 0 &&
                               c.caption.find('\n') == std::string::npos);
            label->setAlignment(c.kind == ControlKind::Label ? Qt::AlignLeft | Qt::AlignTop
                                                             : Qt::AlignCenter);
            widget = label;
            break;
        }
        case ControlKind::ProgressBar: {
            auto* bar = new QProgressBar(parent);
            bar->setTextVisible(false);
            widget = bar;
            break;
        }
    }
    // Id 0 marks a control nobody looks up: it gets no object name here and no entry in
    // BuildDialog's map.
    if (c.id != 0) {
        widget->setObjectName(ControlName(c.id));
    }
    if (c.style & kDisabled) {
        widget->setEnabled(false);
    }
    switch (c.kind) {
        case ControlKind::PushButton:
        case ControlKind::RadioButton:
        case ControlKind::CheckBox:
        case ControlKind::Edit:
        case ControlKind::Slider:
            // A control without a tab stop can still take the focus by a click, but the Tab key
            // passes over it.
            widget->setFocusPolicy((c.style & kTabStop) ? Qt::StrongFocus : Qt::ClickFocus);
            break;
        default:
            widget->setFocusPolicy(Qt::NoFocus);
            break;
    }
    return widget;
}

// Pixels a control needs across for its caption (or, for an edit, its widest value) to show
// whole; 0 when its width does not depend on a caption.
int NeededWidth(const ControlTemplate& c, QWidget* widget) {
    const QFontMetrics metrics(widget->font());
    QStyle* style = widget->style();
    const QString caption = QString::fromStdString(c.caption);
    switch (c.kind) {
        case ControlKind::PushButton:
            // The text is measured with any "&" key marker counted as a character, so the result
            // is rather too wide than too narrow.
            return metrics.horizontalAdvance(caption) +
                   2 * style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, widget) +
                   2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, widget);
        case ControlKind::RadioButton:
        case ControlKind::CheckBox:
            return widget->sizeHint().width();
        case ControlKind::Label: {
            int widest = 0;
            for (const QString& line : caption.split('\n')) {
                widest = std::max(widest, metrics.horizontalAdvance(line));
            }
            // A label that wraps can use any width, so it asks for none. Otherwise its longest
            // line decides: for "Size\nof block" that is "of block".
            return (c.style & kMultiLine) && !caption.contains('\n') ? 0 : widest;
        }
        case ControlKind::GroupBox:
            return metrics.horizontalAdvance(caption) + 4 * metrics.averageCharWidth();
        case ControlKind::Edit: {
            // Block sizes, shifts and bins have two digits; threshold, centres and widths three.
            const QString widest =
                (c.style & kReadOnly) ? QStringLiteral("88") : QStringLiteral("888");
            const int frame =
                (c.style & (kBorder | kStaticEdge))
                    ? 2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, widget)
                    : 0;
            // An edit without border or static edge needs the digits' width plus 6 pixels; a style
            // frame width of 1 makes that plus 8.
            return metrics.horizontalAdvance(widest) + 2 * 2 + frame + 2;
        }
        default:
            return 0;
    }
}

// The bottoms are exclusive, so spans that only touch do not overlap: 0 to 10 and 10 to 20 give
// false.
bool Overlaps(int top1, int bottom1, int top2, int bottom2) {
    return top1 < bottom2 && top2 < bottom1;
}

// `rects` has one entry per template control in the same order, while `widened` holds ids. `fits`
// turns false as soon as one control stays narrower than it needs.
struct Layout {
    std::vector<QRect> rects;
    std::vector<int> widened;
    bool fits = true;
};

// Converts every rectangle and widens the controls whose caption needs it, as far as free
// space allows.
Layout LayOut(const DialogTemplate& dialog, const std::vector<int>& needed,
              const DialogUnits& units) {
    Layout layout;
    for (const ControlTemplate& c : dialog.controls) {
        // All rectangles must exist before the next loop, which compares each control with those
        // after it as well.
        layout.rects.push_back(units.Rect(c.x, c.y, c.w, c.h));
    }
    const int clientWidth = units.X(dialog.w);
    const int gap = 2;
    for (size_t i = 0; i < dialog.controls.size(); ++i) {
        QRect& r = layout.rects[i];
        // A needed width of 0 always ends here, so such controls keep the template's width.
        if (needed[i] <= r.width()) {
            continue;
        }
        // A group box is not widened on its own, as it could run into its neighbours. It only
        // reports the lack of room, which makes BuildDialog try wider units for the whole dialog.
        if (dialog.controls[i].kind == ControlKind::GroupBox) {
            layout.fits = false;
            continue;
        }
        int edge = clientWidth - gap;  // first column the control may not reach
        for (size_t j = 0; j < dialog.controls.size(); ++j) {
            const QRect& o = layout.rects[j];
            if (j == i) {
                continue;
            }
            // A box limits only the controls lying wholly inside it; they must stop short of its
            // right border. Other boxes are ignored.
            if (dialog.controls[j].kind == ControlKind::GroupBox) {
                if (o.contains(r)) {
                    edge = std::min(edge, o.left() + o.width() - gap);
                }
            } else if (o.left() > r.left() &&
                       Overlaps(r.top(), r.top() + r.height(), o.top(), o.top() + o.height())) {
                // Controls grow to the right only, so just those starting further right on the
                // same rows matter. Controls handled earlier are compared at their widened size.
                edge = std::min(edge, o.left() - gap);
            }
        }
        // With left 10, width 40, needed 60 and a neighbour at 80, the edge is 78 and 70 fits, so
        // the width becomes 60. A neighbour at 60 puts the edge at 58: the control gets 48 and the
        // layout does not fit.
        if (r.left() + needed[i] <= edge) {
            r.setWidth(needed[i]);
            layout.widened.push_back(dialog.controls[i].id);
        } else {
            // Takes what room there is, but does not shrink the control below its template width
            // when the edge is nearer than that.
            r.setWidth(std::max(r.width(), edge - r.left()));
            layout.fits = false;
        }
    }
    return layout;
}

}  // namespace

QString ControlName(int id) {
    return QStringLiteral("id%1").arg(id);
}

BuiltDialog BuildDialog(QWidget* parent, const DialogTemplate& dialog,
                        const std::map<int, QString>& texts) {
    BuiltDialog built;
    std::vector<int> needed;
    // Works on a copy, so that a text from `texts` replaces the caption for both the widget and
    // its measured width while the template stays unchanged.
    for (ControlTemplate c : dialog.controls) {
        if (auto text = texts.find(c.id); text != texts.end()) {
            c.caption = text->second.toStdString();
        }
        QWidget* widget = CreateControl(parent, c);
        built.inOrder.push_back(widget);
        if (c.id != 0) {
            built.byId[c.id] = widget;
        }
        // Added for every control, even with 0, because `needed`, `inOrder` and the rectangles are
        // matched by index.
        needed.push_back(NeededWidth(c, widget));
    }

    // The parent's font sets the scale, so it must be in place before this call.
    const DialogUnits fontUnits = FontDialogUnits(parent->font());
    DialogUnits units = fontUnits;
    Layout layout = LayOut(dialog, needed, units);
    // Stretches the dialog horizontally in quarter-pixel steps until every caption fits; the
    // vertical unit stays. From an average width of 6 it tries 6.25, 6.5 and so on up to 12. If
    // that is still too narrow, the last layout is used with some captions cut off.
    while (!layout.fits && units.averageCharWidth < 2 * fontUnits.averageCharWidth) {
        units.averageCharWidth += 0.25;
        // Laid out afresh from the template, so widths and widened ids of the failed attempt do
        // not carry over.
        layout = LayOut(dialog, needed, units);
    }
    built.units = units;
    built.widenedIds = layout.widened;
    // Has to come before the geometry is set below; the height it returns is added to the dialog's
    // own.
    const int added = MakeRoomInGroups(dialog, built.inOrder, layout.rects);
    built.clientSize = QSize(units.X(dialog.w), units.Y(dialog.h) + added);

    QWidget* previous = nullptr;
    for (size_t i = 0; i < dialog.controls.size(); ++i) {
        QWidget* widget = built.inOrder[i];
        widget->setGeometry(layout.rects[i]);
        if (dialog.controls[i].kind == ControlKind::GroupBox) {
            // Puts the frame beneath its siblings, so it cannot cover controls created before it.
            widget->lower();
        }
        // Links the focusable controls in template order, each to the one before it; the first has
        // no predecessor and only starts the chain.
        if (widget->focusPolicy() != Qt::NoFocus) {
            if (previous) {
                QWidget::setTabOrder(previous, widget);
            }
            previous = widget;
        }
    }
    return built;
}

}  // namespace imbrica
