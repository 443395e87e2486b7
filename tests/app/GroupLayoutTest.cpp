// SPDX-License-Identifier: GPL-3.0-or-later
// Group boxes under the Fusion style at the scale factor the run is given (ctest runs this
// program at 1, 1.5 and 2): nothing crosses a group's frame or caption, and with a dark palette
// every caption stays readable.
#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionGroupBox>
#include <QTest>

#include "AppTestSupport.h"
#include "app/ControlIds.h"
#include "app/DialogTemplate.h"
#include "app/ImageView.h"
#include "app/ModelLabel.h"
#include "app/ProgressDlg.h"

using namespace imbrica;

namespace {

// The group's contents rectangle as the style draws it, in its parent's coordinates.
QRect ContentsRect(const QGroupBox* box) {
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    option.lineWidth = 1;
    option.midLineWidth = 0;
    option.textAlignment = Qt::AlignLeft;
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    option.rect = box->rect();
    const QRect inside = box->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                      QStyle::SC_GroupBoxContents, box);
    return inside.translated(box->pos());
}

// Every control on the same parent that touches a group lies inside its contents rectangle.
void CheckGroups(const QWidget* parent) {
    const QList<QGroupBox*> boxes = parent->findChildren<QGroupBox*>(Qt::FindDirectChildrenOnly);
    QVERIFY(!boxes.isEmpty());
    for (const QGroupBox* box : boxes) {
        const QRect contents = ContentsRect(box);
        for (const QWidget* child : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            // A group that holds this one is checked against its own frame.
            if (child == box || child->isWindow() ||
                !child->geometry().intersects(box->geometry()) ||
                child->geometry().contains(box->geometry())) {
                continue;
            }
            QVERIFY2(contents.contains(child->geometry()),
                     qPrintable(QStringLiteral("%1 crosses %2 (%3,%4 %5x%6 outside %7,%8 %9x%10)")
                                    .arg(child->objectName(), box->title())
                                    .arg(child->x())
                                    .arg(child->y())
                                    .arg(child->width())
                                    .arg(child->height())
                                    .arg(contents.x())
                                    .arg(contents.y())
                                    .arg(contents.width())
                                    .arg(contents.height())));
        }
    }
}

double Luminance(const QColor& c) {
    return 0.2126 * c.redF() + 0.7152 * c.greenF() + 0.0722 * c.blueF();
}

QPalette DarkPalette() {
    QPalette p;
    p.setColor(QPalette::Window, QColor(45, 45, 48));
    p.setColor(QPalette::WindowText, QColor(230, 230, 230));
    p.setColor(QPalette::Base, QColor(30, 30, 30));
    p.setColor(QPalette::AlternateBase, QColor(50, 50, 50));
    p.setColor(QPalette::Text, QColor(230, 230, 230));
    p.setColor(QPalette::Button, QColor(60, 60, 63));
    p.setColor(QPalette::ButtonText, QColor(230, 230, 230));
    p.setColor(QPalette::Highlight, QColor(60, 110, 200));
    p.setColor(QPalette::HighlightedText, Qt::white);
    return p;
}

}  // namespace

class GroupLayoutTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QApplication::setStyle(QStyleFactory::create("Fusion")); }
    void cleanup() { QApplication::setPalette(QPalette()); }

    void nothingCrossesAGroup();
    void captionsReadableOnADarkPalette();
    void outlineTwoToneOnADarkPalette();
    void modelLabelsBesideTheirRows();
};

void GroupLayoutTest::nothingCrossesAGroup() {
    test::WindowFixture w;
    CheckGroups(w.dlg->Control(kLoadImage)->parentWidget());
    CProgressDlg progress;
    const QList<QGroupBox*> boxes = progress.findChildren<QGroupBox*>();
    if (!boxes.isEmpty()) {
        CheckGroups(boxes.front()->parentWidget());
    }
}

void GroupLayoutTest::captionsReadableOnADarkPalette() {
    // The palette changes while the window is open, as a desktop's theme switch does.
    test::WindowFixture w;
    QApplication::setPalette(DarkPalette());
    QWidget* panel = w.dlg->Control(kLoadImage)->parentWidget();
    int checked = 0;
    for (QWidget* control : panel->findChildren<QWidget*>()) {
        const QPalette p = control->palette();
        QPalette::ColorRole text = QPalette::WindowText;
        QPalette::ColorRole back = QPalette::Window;
        if (qobject_cast<QLineEdit*>(control)) {
            text = QPalette::Text;
            back = QPalette::Base;
        } else if (qobject_cast<QAbstractButton*>(control) &&
                   !qobject_cast<QAbstractButton*>(control)->isCheckable()) {
            text = QPalette::ButtonText;
            back = QPalette::Button;
        } else if (!qobject_cast<QGroupBox*>(control) && !qobject_cast<QLabel*>(control) &&
                   !qobject_cast<QAbstractButton*>(control)) {
            continue;
        }
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            const double contrast =
                std::abs(Luminance(p.color(group, text)) - Luminance(p.color(group, back)));
            QVERIFY2(contrast > 0.4,
                     qPrintable(control->objectName() + " " + QString::number(contrast)));
        }
        auto* edit = qobject_cast<QLineEdit*>(control);
        if (edit && edit->isReadOnly()) {
            // A value box keeps the window's background, the dark one now.
            QCOMPARE(p.color(QPalette::Base), panel->palette().color(QPalette::Window));
        }
        ++checked;
    }
    QVERIFY(checked > 50);
    // A group's caption as drawn: its label area holds light text on the dark window.
    auto* box = qobject_cast<QGroupBox*>(w.dlg->Control(kVexelGroup));
    const QImage shot = box->grab().toImage();
    double lightest = 0;
    for (int y = 0; y < shot.height() / 4; ++y) {
        for (int x = 0; x < shot.width() / 4; ++x) {
            lightest = std::max(lightest, Luminance(shot.pixelColor(x, y)));
        }
    }
    QVERIFY(lightest - Luminance(DarkPalette().color(QPalette::Window)) > 0.4);
}

void GroupLayoutTest::outlineTwoToneOnADarkPalette() {
    QApplication::setPalette(DarkPalette());
    for (int grey : {0, 255}) {
        test::WindowFixture w(40, 30);
        w.SetFrame(std::vector<uint8_t>(40 * 30 * 3, uint8_t(grey)), 40, 30);
        w.Load();
        CImbricaDlg& dlg = *w.dlg;
        const QPoint origin = dlg.ImageView()->mapTo(&dlg, QPoint(0, 0));
        dlg.OnMouseMove(origin + QPoint(5, 5));
        dlg.OnLButtonDown(origin + QPoint(5, 5));
        dlg.OnMouseMove(origin + QPoint(25, 20));
        dlg.OnLButtonUp(origin + QPoint(25, 20));
        const QImage shown = dlg.ImageView()->grab().toImage();
        // Down the outline's top edge, in device pixels: a black line and a white one.
        const int x = qRound(15 * shown.devicePixelRatio());
        bool black = false;
        bool white = false;
        for (int y = 0; y < qRound(8 * shown.devicePixelRatio()); ++y) {
            black |= QColor(shown.pixel(x, y)) == QColor(Qt::black) && y > 0;
            white |= QColor(shown.pixel(x, y)) == QColor(Qt::white) && y > 0;
        }
        QVERIFY2(black && white, qPrintable(QString::number(grey)));
    }
}

QTEST_MAIN(GroupLayoutTest)
void GroupLayoutTest::modelLabelsBesideTheirRows() {
    test::WindowFixture w;
    CImbricaDlg& dlg = *w.dlg;
    const QList<CModelLabel*> labels = dlg.findChildren<CModelLabel*>();
    QCOMPARE(labels.size(), 3);
    const QRect group = dlg.Control(kNewVexelGroup)->geometry();
    for (int g = 0; g < 3; ++g) {
        auto* label = qobject_cast<CModelLabel*>(labels[g]);
        QVERIFY(label);
        QCOMPARE(label->Text(), QStringList({"HSI", "HSL", "HSV"})[g]);
        const QRect place = label->geometry();
        const QRect first = dlg.Control(AttributeRow(3 * g + 1).checkBox)->geometry();
        const QRect last = dlg.Control(AttributeRow(3 * g + 3).checkBox)->geometry();
        // Beside its three rows, inside the group, the upright text's height across it and
        // its width along the rows.
        QCOMPARE(place.top(), first.top());
        QCOMPARE(place.bottom(), last.bottom());
        QVERIFY(group.contains(place));
        QVERIFY(place.right() < first.left());
        QVERIFY2(place.width() >= label->fontMetrics().ascent(), qPrintable(label->Text()));
        QVERIFY(place.height() >= label->fontMetrics().horizontalAdvance(label->Text()));
        // It overlaps no control.
        for (const auto& c : MainWindowTemplate().controls) {
            QWidget* control = dlg.Control(c.id);
            if (control != dlg.Control(kNewVexelGroup) &&
                control->parentWidget() == label->parentWidget()) {
                QVERIFY2(!control->geometry().intersects(place), qPrintable(control->objectName()));
            }
        }
        // Greyed with the rows until the new vexel can be used.
        QVERIFY(!label->isEnabled());
    }
}

#include "GroupLayoutTest.moc"
