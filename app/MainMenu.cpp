// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/MainMenu.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

namespace imbrica {

namespace {

// The menu creates the action and owns it; adding it to the window as well shares it without
// passing ownership. With the default empty list the entry has no shortcut.
QAction* AddAction(QMenu* menu, QWidget* window, const QString& text, const char* name,
                   const QList<QKeySequence>& shortcuts = {}) {
    QAction* action = menu->addAction(text);
    action->setObjectName(QLatin1String(name));
    action->setShortcuts(shortcuts);
    window->addAction(action);
    return action;
}

}  // namespace

// If the desktop binds nothing to Open, the result is just Ctrl+O; if it already binds Ctrl+O, the
// list comes back unchanged, without a duplicate.
QList<QKeySequence> StandardShortcuts(QKeySequence::StandardKey key, const QKeySequence& fallback) {
    QList<QKeySequence> keys = QKeySequence::keyBindings(key);
    if (!keys.contains(fallback)) {
        // The first key is the primary one, which the menu shows beside the entry, so the fallback
        // goes in front.
        keys.prepend(fallback);
    }
    return keys;
}

// Only builds the entries: nothing is connected here, so the caller must connect the returned
// actions. Menus and entries appear in the order of these calls.
MenuActions CreateMainMenu(QMenuBar* bar, QWidget* window) {
    MenuActions a;
    QMenu* file = bar->addMenu(QObject::tr("&File"));
    file->setObjectName(QStringLiteral("menuFile"));
    a.open = AddAction(file, window, QObject::tr("&Open..."), "actionOpen",
                       StandardShortcuts(QKeySequence::Open, QKeySequence(Qt::CTRL | Qt::Key_O)));
    // Starts as an empty submenu; the caller fills it through the returned pointer.
    a.openRecent = file->addMenu(QObject::tr("Open &Recent"));
    a.openRecent->setObjectName(QStringLiteral("menuOpenRecent"));
    a.reload =
        AddAction(file, window, QObject::tr("Re&load"), "actionReload", {QKeySequence(Qt::Key_F5)});
    file->addSeparator();
    a.saveTable =
        AddAction(file, window, QObject::tr("&Save Table..."), "actionSaveTable",
                  StandardShortcuts(QKeySequence::Save, QKeySequence(Qt::CTRL | Qt::Key_S)));
    a.saveViewAs = AddAction(
        file, window, QObject::tr("Save &View As..."), "actionSaveViewAs",
        StandardShortcuts(QKeySequence::SaveAs, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)));
    file->addSeparator();
    a.quit = AddAction(file, window, QObject::tr("&Quit"), "actionQuit",
                       StandardShortcuts(QKeySequence::Quit, QKeySequence(Qt::CTRL | Qt::Key_Q)));
    // On macOS the role, not the translated text, moves the entry to the application menu.
    a.quit->setMenuRole(QAction::QuitRole);

    QMenu* image = bar->addMenu(QObject::tr("&Image"));
    image->setObjectName(QStringLiteral("menuImage"));
    a.createTable = AddAction(image, window, QObject::tr("&Create Table"), "actionCreateTable");
    a.enlarge = AddAction(image, window, QObject::tr("&Enlarge \u00d72"), "actionEnlarge");
    image->addSeparator();
    a.crop = AddAction(image, window, QObject::tr("C&rop to Selection"), "actionCrop");
    a.discardSelection =
        AddAction(image, window, QObject::tr("&Discard Selection"), "actionDiscardSelection");
    // The sliders take the arrows, Home, End and the page keys; the frames take keys of their
    // own, which an edit with the focus keeps for its typing.
    image->addSeparator();
    // The plain key steps one frame, and Ctrl with the same key jumps to that end of the clip.
    a.previousFrame = AddAction(image, window, QObject::tr("&Previous Frame"),
                                "actionPreviousFrame", {QKeySequence(Qt::Key_Comma)});
    a.nextFrame = AddAction(image, window, QObject::tr("&Next Frame"), "actionNextFrame",
                            {QKeySequence(Qt::Key_Period)});
    a.firstFrame = AddAction(image, window, QObject::tr("&First Frame"), "actionFirstFrame",
                             {QKeySequence(Qt::CTRL | Qt::Key_Comma)});
    a.lastFrame = AddAction(image, window, QObject::tr("&Last Frame"), "actionLastFrame",
                            {QKeySequence(Qt::CTRL | Qt::Key_Period)});
    a.goToFrame = AddAction(image, window, QObject::tr("&Go to Frame..."), "actionGoToFrame",
                            {QKeySequence(Qt::CTRL | Qt::Key_G)});
    // Made without AddAction, so it is neither added to the window nor given a shortcut. A
    // window-wide Space would compete with the Space that presses a focused button.
    a.playPause = image->addAction(QObject::tr("Pl&ay"));
    a.playPause->setObjectName(QStringLiteral("actionPlayPause"));

    // Left empty here. CImbricaDlg::CreateZoomActions appends to the view menu, so the menus must
    // exist before it runs.
    a.view = bar->addMenu(QObject::tr("&View"));
    a.view->setObjectName(QStringLiteral("menuView"));

    QMenu* help = bar->addMenu(QObject::tr("&Help"));
    help->setObjectName(QStringLiteral("menuHelp"));
    // Also bypasses AddAction: with no shortcut, it has no need to be added to the window.
    a.rules = help->addAction(QObject::tr("How Imbrica &Computes"));
    a.rules->setObjectName(QStringLiteral("actionRules"));
    a.about = AddAction(help, window, QObject::tr("&About Imbrica"), "actionAbout",
                        StandardShortcuts(QKeySequence::HelpContents, QKeySequence(Qt::Key_F1)));
    a.about->setMenuRole(QAction::AboutRole);
    return a;
}

}  // namespace imbrica
