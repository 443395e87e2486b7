// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/AboutDlg.h"

#include <QLabel>
#include <QPushButton>

#include "app/DialogBuilder.h"
#include "app/DialogTemplate.h"
#include "app/Resources.h"

namespace imbrica {

CAboutDlg::CAboutDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint) {
    OnInitDialog();
}

void CAboutDlg::OnInitDialog() {
    const DialogTemplate& t = AboutBoxTemplate();
    setWindowTitle(QString::fromStdString(t.caption));
    const BuiltDialog built = BuildDialog(this, t, {{1009, BuildLine()}});
    setFixedSize(built.clientSize);
    for (size_t i = 0; i < t.controls.size(); ++i) {
        auto* label = qobject_cast<QLabel*>(built.inOrder[i]);
        if (t.controls[i].kind == ControlKind::Icon && label) {
            // An icon control takes the icon's own size.
            label->setPixmap(ApplicationIcon().pixmap(32, 32));
            label->resize(label->size().expandedTo(QSize(32, 32)));
        } else if (t.controls[i].kind == ControlKind::Picture && label) {
            // The picture keeps its size, centred in the control; what lies beyond is cut.
            label->setPixmap(AboutPicture());
        }
    }
    if (auto* ok = qobject_cast<QPushButton*>(built.byId.at(1))) {
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
        ok->setFocus();
    }
}

}  // namespace imbrica
