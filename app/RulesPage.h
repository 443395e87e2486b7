// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QUrl>

#include "frame/RulesPage.h"

namespace imbrica {

// The rules page as the desktop opens it.
inline QUrl RulesPageUrl() {
    return QUrl::fromLocalFile(QString::fromStdString(RulesPagePath()));
}

}  // namespace imbrica
