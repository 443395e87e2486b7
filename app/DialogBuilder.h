// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>
#include <QSize>
#include <QString>
#include <map>
#include <vector>

#include "app/DialogTemplate.h"
#include "app/DialogUnits.h"

class QWidget;

namespace imbrica {

// The controls of one template, created as children of a window.
struct BuiltDialog {
    DialogUnits units;  // the units the layout used
    QSize clientSize;
    std::map<int, QWidget*> byId;   // controls that have an id
    std::vector<QWidget*> inOrder;  // every control, in template order
    // Controls widened into free space to the right so that their caption shows whole.
    std::vector<int> widenedIds;
};

// Creates every control of the template on parent: kind, caption, style, initial state and
// geometry converted from dialog units with the font's base units; template order is the tab
// order; each control with an id gets the object name "id" followed by it ("id1001").
//
// Fonts wider than the template's own leave some captions longer than their controls. Such a
// control is widened to the right, into free space up to the next control on its line or the
// edge of its group box; where even that is too little, the horizontal base unit is raised
// in quarter pixels until every caption fits, so the whole layout widens evenly.
// Where the style's group captions or frames need more height than the template leaves, the
// controls below them move down and the client area grows (MakeRoomInGroups).
// Texts that replace a template caption before the layout measures it (the about box's build
// line) are given by control id.
BuiltDialog BuildDialog(QWidget* parent, const DialogTemplate& dialog,
                        const std::map<int, QString>& texts = {});

// The object name of a control id.
QString ControlName(int id);

}  // namespace imbrica
