// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSize>
#include <QWidget>
#include <map>
#include <vector>

#include "app/ControlRules.h"

class QAbstractButton;
class QLineEdit;
class QSlider;

namespace imbrica {

// The control panel: the main window template's controls at their template places (the image
// area among them until the window's layout takes it), their tooltips and the models' labels
// beside the "New vexel" rows. Each control is reachable by its id, and by the object name
// "id" + its id ("id1001"). The panel gives its controls the enabled and checked state the
// control rules make of the window's state.
class CControlPanel : public QWidget {
    Q_OBJECT
public:
    explicit CControlPanel(QWidget* parent);

    QWidget* Control(int id) const;
    QAbstractButton* Button(int id) const;
    QSlider* Slider(int id) const;
    QLineEdit* Edit(int id) const;
    bool IsButtonChecked(int id) const;
    const std::map<int, QWidget*>& Controls() const { return m_controls; }
    // The size of the template's client area.
    QSize TemplateSize() const { return m_templateSize; }

    // Every control with a rule takes its enabled and checked state from `state`; the models'
    // labels go with the rows they name.
    void ApplyRules(const WindowState& state);

private:
    std::map<int, QWidget*> m_controls;
    std::vector<QWidget*> m_modelLabels;
    QSize m_templateSize;
};

}  // namespace imbrica
