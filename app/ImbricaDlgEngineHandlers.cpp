// The handlers of the vexel and its aggregates, the approximations, the new vexel, the sliders
// and edits and the decision table. They are routed from the controls now; what they compute
// belongs to the engine's views, and until those are wired each one leaves the window as the
// click left it.
#include "app/ImbricaDlg.h"

namespace imbrica {

void CImbricaDlg::OnVexel() {}
void CImbricaDlg::OnAverage() {}
void CImbricaDlg::OnMin() {}
void CImbricaDlg::OnMax() {}
void CImbricaDlg::OnMedian() {}
void CImbricaDlg::OnUpper() {}
void CImbricaDlg::OnLower() {}
void CImbricaDlg::OnBorder() {}
void CImbricaDlg::OnAllShifts() {}
void CImbricaDlg::OnThresholdChange() {}
void CImbricaDlg::OnNewVexel() {}
void CImbricaDlg::OnAttributeBox() {}
void CImbricaDlg::OnNewUpper() {}
void CImbricaDlg::OnNewLower() {}
void CImbricaDlg::OnDecision() {}
void CImbricaDlg::OnNewVexelOption() {}
void CImbricaDlg::OnSaveTable() {}
void CImbricaDlg::OnHScroll(int, int) {}
void CImbricaDlg::OnVScroll(int, int) {}
void CImbricaDlg::OnKillFocusRowEdit(int) {}

}  // namespace imbrica
