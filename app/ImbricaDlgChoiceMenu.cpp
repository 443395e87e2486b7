// SPDX-License-Identifier: GPL-3.0-or-later
// The View menu's choices: the views, the approximations with "All shifts", and the
// aggregates, each an entry that does what a click on its button does and shows the button's
// state.
#include <QAbstractButton>
#include <QAction>
#include <QActionGroup>
#include <QMenu>

#include "app/ControlIds.h"
#include "app/ImbricaDlg.h"

namespace imbrica {

namespace {

struct Choice {
    int id;
    const char* text;
    int shortcut;  // a key with Alt, or 0
};

// The views' entries name each attribute image's model.
const Choice kViews[] = {
    {kRgbImage, QT_TRANSLATE_NOOP("CImbricaDlg", "&RGB Image"), Qt::Key_0},
    {kHsiHue, QT_TRANSLATE_NOOP("CImbricaDlg", "HSI &Hue"), Qt::Key_1},
    {kHsiSaturation, QT_TRANSLATE_NOOP("CImbricaDlg", "HSI &Saturation"), Qt::Key_2},
    {kIntensity, QT_TRANSLATE_NOOP("CImbricaDlg", "HSI &Intensity"), Qt::Key_3},
    {kHslHue, QT_TRANSLATE_NOOP("CImbricaDlg", "HSL H&ue"), Qt::Key_4},
    {kHslSaturation, QT_TRANSLATE_NOOP("CImbricaDlg", "HSL S&aturation"), Qt::Key_5},
    {kLightness, QT_TRANSLATE_NOOP("CImbricaDlg", "HSL &Lightness"), Qt::Key_6},
    {kHsvHue, QT_TRANSLATE_NOOP("CImbricaDlg", "HSV Hu&e"), Qt::Key_7},
    {kHsvSaturation, QT_TRANSLATE_NOOP("CImbricaDlg", "HSV Sa&turation"), Qt::Key_8},
    {kValue, QT_TRANSLATE_NOOP("CImbricaDlg", "HSV &Value"), Qt::Key_9},
    {kNewVexel, QT_TRANSLATE_NOOP("CImbricaDlg", "&New Vexel"), 0},
};
const Choice kApproximations[] = {
    {kVexel, QT_TRANSLATE_NOOP("CImbricaDlg", "&Vexel"), 0},
    {kUpperRadio, QT_TRANSLATE_NOOP("CImbricaDlg", "&Upper Approximation"), 0},
    {kLowerRadio, QT_TRANSLATE_NOOP("CImbricaDlg", "&Lower Approximation"), 0},
    {kBorderRadio, QT_TRANSLATE_NOOP("CImbricaDlg", "&Border"), 0},
    {kAllShifts, QT_TRANSLATE_NOOP("CImbricaDlg", "All &Shifts"), 0},
};
const Choice kAggregates[] = {
    {kAverageRadio, QT_TRANSLATE_NOOP("CImbricaDlg", "&Average"), 0},
    {kMinRadio, QT_TRANSLATE_NOOP("CImbricaDlg", "M&inimum"), 0},
    {kMaxRadio, QT_TRANSLATE_NOOP("CImbricaDlg", "Ma&ximum"), 0},
    {kMedianRadio, QT_TRANSLATE_NOOP("CImbricaDlg", "&Median"), 0},
};

}  // namespace

void CImbricaDlg::CreateChoiceActions() {
    m_actions.view->addSeparator();
    const std::pair<const char*, std::pair<const Choice*, size_t>> kMenus[] = {
        {QT_TRANSLATE_NOOP("CImbricaDlg", "&Show"), {kViews, std::size(kViews)}},
        {QT_TRANSLATE_NOOP("CImbricaDlg", "&Approximation"),
         {kApproximations, std::size(kApproximations)}},
        {QT_TRANSLATE_NOOP("CImbricaDlg", "A&ggregate"), {kAggregates, std::size(kAggregates)}},
    };
    for (const auto& [title, choices] : kMenus) {
        QMenu* menu = m_actions.view->addMenu(tr(title));
        for (size_t i = 0; i < choices.second; ++i) {
            const Choice& c = choices.first[i];
            QAction* action = menu->addAction(tr(c.text));
            action->setObjectName(QStringLiteral("actionChoice%1").arg(c.id));
            action->setCheckable(true);
            if (c.shortcut) {
                action->setShortcut(QKeySequence(Qt::ALT | Qt::Key(c.shortcut)));
                addAction(action);
            }
            m_choiceActions.emplace_back(c.id, action);
            connect(action, &QAction::triggered, this, [this, id = c.id] {
                // Exactly a click: a disabled button takes none.
                if (Button(id)->isEnabled()) {
                    Button(id)->click();
                }
                // Choosing the entry toggled its own check: the state says what it is.
                m_appliedState.reset();
                UpdateControls();
            });
        }
    }
}

}  // namespace imbrica
