// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRadioButton>

namespace imbrica {

// A radio button that forms a group of its own: a click checks it (a checked one stays
// checked) and unchecks nothing else; whoever handles the click does any exclusion.
class AutoRadioButton : public QRadioButton {
    Q_OBJECT
public:
    explicit AutoRadioButton(const QString& text, QWidget* parent = nullptr);

protected:
    void nextCheckState() override;
};

}  // namespace imbrica
