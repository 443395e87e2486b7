// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QKeySequence>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace imbrica {

// The entries of the main window's menu bar. Each entry that stands for a push button is
// enabled exactly when that button is (the window's control rules decide both); the others
// follow the selection or are always on.
struct MenuActions {
    // File
    QAction* open = nullptr;        // "Load Image"
    QMenu* openRecent = nullptr;    // the last files loaded, newest first
    QAction* reload = nullptr;      // "Reload Image"
    QAction* saveTable = nullptr;   // "Save Table"
    QAction* saveViewAs = nullptr;  // the picture the image area shows, at frame size
    QAction* quit = nullptr;
    // Image
    QAction* createTable = nullptr;       // "Create table"
    QAction* enlarge = nullptr;           // "x 2"
    QAction* crop = nullptr;              // the double-click's crop
    QAction* discardSelection = nullptr;  // the right button's discard
    // A clip's frames: each entry is on only while a clip is loaded.
    QAction* previousFrame = nullptr;
    QAction* nextFrame = nullptr;
    QAction* firstFrame = nullptr;
    QAction* lastFrame = nullptr;
    QAction* goToFrame = nullptr;
    QAction* playPause = nullptr;  // Space while the picture has the focus
    // View: zoom, grid and the other ways of looking at the picture add their entries here.
    QMenu* view = nullptr;
    // Help
    QAction* rules = nullptr;  // "How Imbrica Computes": opens the rules page
    QAction* about = nullptr;
};

// Fills the menu bar with the File, Image, View and Help menus and their entries, with the
// desktop's standard shortcuts. The actions are also added to `window`, so their shortcuts work
// wherever the focus is in it.
MenuActions CreateMainMenu(QMenuBar* bar, QWidget* window);

// The desktop's bindings of a standard key, with `fallback` first when they lack it (the
// desktop may bind no key at all, or only another one).
QList<QKeySequence> StandardShortcuts(QKeySequence::StandardKey key, const QKeySequence& fallback);

}  // namespace imbrica
