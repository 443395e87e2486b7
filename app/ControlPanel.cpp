// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ControlPanel.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLineEdit>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <algorithm>

#include "app/ControlIds.h"
#include "app/ControlTips.h"
#include "app/DialogBuilder.h"
#include "app/DialogTemplate.h"
#include "app/ModelLabel.h"

namespace imbrica {

namespace {

// Where the inside of a group box begins, past its frame.
int GroupContentsLeft(QWidget* widget) {
    // Anything but a group box has no frame to step over, so its own left edge serves.
    auto* box = qobject_cast<QGroupBox*>(widget);
    if (!box) {
        return widget->x();
    }
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    option.lineWidth = 1;
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    option.rect = box->rect();
    // The style answers in the box's own coordinates. Adding the box's x gives a position in its
    // parent, where the model labels are placed too.
    return box->x() +
           box->style()
               ->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxContents, box)
               .left();
}

}  // namespace

CControlPanel::CControlPanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("controlPanel"));
    const BuiltDialog built = BuildDialog(this, MainWindowTemplate());
    m_controls = built.byId;
    m_templateSize = built.clientSize;
    ApplyControlTips(m_controls);
    // Which model each three rows of the "New vexel" group belong to, in the margin left of
    // their check boxes.
    for (int group = 0; group < 3; ++group) {
        // Groups 0, 1 and 2 cover rows 1 to 3, 4 to 6 and 7 to 9.
        const QRect first = Control(AttributeRow(3 * group + 1).checkBox)->geometry();
        const QRect last = Control(AttributeRow(3 * group + 3).checkBox)->geometry();
        const int left = GroupContentsLeft(Control(kNewVexelGroup));
        auto* label = new CModelLabel(QStringLiteral("HSI HSL HSV").split(' ')[group], this);
        // The label runs from the top of the first check box to the bottom of the last.
        // QRect::bottom() is the last row inside, hence the + 1: top 100 and bottom 149 give a
        // height of 50. The width is kept at 1 or more in case the margin is gone.
        label->setGeometry(left, first.top(), std::max(1, first.left() - left),
                           last.bottom() - first.top() + 1);
        m_modelLabels.push_back(label);
    }
    // The panel ends where the image area begins.
    setFixedSize(m_templateSize.width(), Control(kImageArea)->geometry().top());
}

QWidget* CControlPanel::Control(int id) const {
    // An unknown id gives null, and the typed getters below pass that on, as they also give null
    // for a control of another type. Callers have to check.
    const auto found = m_controls.find(id);
    return found == m_controls.end() ? nullptr : found->second;
}

QAbstractButton* CControlPanel::Button(int id) const {
    return qobject_cast<QAbstractButton*>(Control(id));
}

QSlider* CControlPanel::Slider(int id) const {
    return qobject_cast<QSlider*>(Control(id));
}

QLineEdit* CControlPanel::Edit(int id) const {
    return qobject_cast<QLineEdit*>(Control(id));
}

bool CControlPanel::IsButtonChecked(int id) const {
    const QAbstractButton* button = Button(id);
    return button && button->isChecked();
}

// Can be called again after any change of the state, since each result depends on the state alone.
// Rules whose id has no control in the panel are skipped.
void CControlPanel::ApplyRules(const WindowState& state) {
    for (const ControlRule& rule : ControlRules()) {
        QWidget* control = Control(rule.id);
        if (!control) {
            continue;
        }
        control->setEnabled(rule.enabled(state, rule.arg));
        // Without a checked function the rule leaves the check state as it is.
        if (rule.checked) {
            if (auto* button = qobject_cast<QAbstractButton*>(control)) {
                // setChecked() does not emit clicked(), so showing the state here does not run the
                // click handlers.
                button->setChecked(rule.checked(state, rule.arg));
            }
        }
    }
    // BuildControlRules() adds a rule for row 1, so the pointer is not null. The check boxes of
    // all rows share one enabled function, so row 1 answers for every label.
    const ControlRule& rows = *FindControlRule(AttributeRow(1).checkBox);
    for (QWidget* label : m_modelLabels) {
        label->setEnabled(rows.enabled(state, rows.arg));
    }
}

}  // namespace imbrica
