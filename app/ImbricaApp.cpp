// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ImbricaApp.h"

#include <new>

#include "frame/MessageTexts.h"

namespace imbrica {

// Owns the main window for one modal run; the result tells only whether it was created, not how it
// closed.
bool CImbricaApp::InitInstance(const std::string& startFile) {
    m_pMainDlg = new (std::nothrow) CImbricaDlg(m_services);
    if (!m_pMainDlg) {
        m_services.user->ShowMessage(kNoWindowMemoryText);
        return false;
    }
    m_pMainDlg->DoModal(startFile);
    delete m_pMainDlg;
    // The member is public, so it must not keep the deleted window's address.
    m_pMainDlg = nullptr;
    return true;
}

}  // namespace imbrica
