// SPDX-License-Identifier: GPL-3.0-or-later
// "Load Image", "Reload Image", "x 2", "Create table" and the view radio buttons.
#include <QAbstractButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <cerrno>

#include "AppTestSupport.h"
#include "app/DialogTemplate.h"
#include "app/ImageView.h"
#include "app/QtUserServices.h"

using namespace imbrica;

namespace {

constexpr int kColourModels[] = {1004, 1005, 1006, 1009, 1025, 1030, 1037, 1038, 1039};
constexpr int kApproximation[] = {1026, 1027, 1016, 1021, 1022, 1023, 1024, 1036};
constexpr int kVexel[] = {1040, 1011, 1012, 1013, 1014, 1015, 1017, 1018, 1019,
                          1020, 1031, 1032, 1033, 1034, 1035, 1028, 1010};

std::vector<int> NewVexelControls() {
    std::vector<int> ids = {1051, 1052, 1055, 1056, 1092, 1091, 1093, 1094};
    for (int row = 1; row <= 9; ++row) {
        const AttributeRowIds& r = AttributeRow(row);
        ids.insert(ids.end(),
                   {r.checkBox, r.centreSlider, r.centreEdit, r.widthSlider, r.widthEdit});
    }
    return ids;
}

}  // namespace

class FrameCommandsTest : public QObject {
    Q_OBJECT
private slots:
    void loadSetsTheFrameViewControls();
    void cancelledChooserChangesNothing();
    void failedLoadKeepsPictureAndControls();
    void failedLoadSaysWhy();
    void damagedPictureAsksWhetherToLoadIt_data();
    void damagedPictureAsksWhetherToLoadIt();
    void loadAnywayQuestionOffersBothAnswers_data();
    void loadAnywayQuestionOffersBothAnswers();
    void createTableEnablesColourModelsAndNewVexel();
    void frameChangeAfterCreateTableDisablesThem_data();
    void frameChangeAfterCreateTableDisablesThem();
    void intensityAndLightnessShowTheirSlots();
    void attributeViewDisablesFrameCommands();
    void rgbImageGivesBackTheFrame();
    void doubleSizeDoublesTheDisplayedFrame();
    void reloadRestoresTheDecodedSize();
    void startFileLoadsAsIfChosen();
    void openChooserIsAsked();
};

void FrameCommandsTest::loadSetsTheFrameViewControls() {
    test::WindowFixture w(6, 4);
    w.Load("cat.jpg");
    CImbricaDlg& dlg = *w.dlg;
    QCOMPARE(dlg.FileName(), std::string("cat.jpg"));
    QCOMPARE(w.services.chooserModes.front(), FileChooserMode::Open);
    QVERIFY(w.services.messages.empty());
    QVERIFY(dlg.ImageReady());
    QVERIFY(dlg.IsButtonChecked(1008));
    for (int id : {1001, 1002, 1003, 1029, 1008}) {
        QVERIFY2(dlg.Control(id)->isEnabled(), qPrintable(QString::number(id)));
    }
    for (int id : kVexel) {
        QVERIFY2(dlg.Control(id)->isEnabled(), qPrintable(QString::number(id)));
    }
    for (int id : kColourModels) {
        QVERIFY(!dlg.Control(id)->isEnabled());
    }
    for (int id : kApproximation) {
        QVERIFY(!dlg.Control(id)->isEnabled());
    }
    for (int id : NewVexelControls()) {
        QVERIFY(!dlg.Control(id)->isEnabled());
    }
    QVERIFY(!dlg.Control(1007)->isEnabled());
    QVERIFY(!dlg.Control(1050)->isEnabled());
    QVERIFY(!dlg.IsButtonChecked(1011));
    QVERIFY(!dlg.IsButtonChecked(1050));
    // The shown picture is the frame.
    QCOMPARE(test::DisplayPixels(dlg), test::GradientFrame(6, 4));
}

void FrameCommandsTest::cancelledChooserChangesNothing() {
    test::WindowFixture w;
    w.Load("first.jpg");
    const auto states = test::ControlStates(*w.dlg);
    const auto pixels = test::DisplayPixels(*w.dlg);
    const uint8_t* buffer = w.dlg->DisplayBuffer();
    test::Click(w.dlg->Button(1001));  // no answer queued: cancelled
    QCOMPARE(w.services.chooserModes.size(), size_t(2));
    QCOMPARE(w.dlg->FileName(), std::string("first.jpg"));
    QVERIFY(w.services.messages.empty());
    QVERIFY(test::ControlStates(*w.dlg) == states);
    QCOMPARE(w.dlg->DisplayBuffer(), buffer);
    QCOMPARE(test::DisplayPixels(*w.dlg), pixels);
}

void FrameCommandsTest::failedLoadKeepsPictureAndControls() {
    test::WindowFixture w(5, 3);
    w.Load("good.jpg");
    const auto states = test::ControlStates(*w.dlg);
    const QImage shown = w.dlg->ScreenImage();
    const uint8_t* buffer = w.dlg->DisplayBuffer();
    w.picture->failOpen = true;
    w.Load("broken.jpg");
    QCOMPARE(w.services.Texts(), std::vector<std::string>{"Couldn't load the file!"});
    // Only the stored name follows the choice.
    QCOMPARE(w.dlg->FileName(), std::string("broken.jpg"));
    QVERIFY(test::ControlStates(*w.dlg) == states);
    QCOMPARE(w.dlg->DisplayBuffer(), buffer);
    QCOMPARE(w.dlg->ScreenImage(), shown);
    QCOMPARE(w.dlg->FrameSource()->Width(), 5);
}

void FrameCommandsTest::failedLoadSaysWhy() {
    test::WindowFixture w(5, 3);
    w.picture->failOpen = true;
    w.picture->openError = EACCES;
    w.Load("locked.jpg");
    QCOMPARE(w.services.Texts(),
             std::vector<std::string>{"Couldn't load the file!\nPermission denied"});
}

void FrameCommandsTest::damagedPictureAsksWhetherToLoadIt_data() {
    QTest::addColumn<bool>("loadAnyway");
    QTest::newRow("Cancel keeps the frame") << false;
    QTest::newRow("Load anyway loads what was decoded") << true;
}

void FrameCommandsTest::damagedPictureAsksWhetherToLoadIt() {
    QFETCH(bool, loadAnyway);
    test::WindowFixture w(5, 3);
    w.Load("good.jpg");
    const auto states = test::ControlStates(*w.dlg);
    const QImage shown = w.dlg->ScreenImage();
    w.SetPicture(7, 4);
    w.picture->damage = "overread 8; EOI missing, emulating";
    w.services.loadAnyway = loadAnyway;
    w.Load("cut.jpg");
    // The question is the one message.
    const std::string question = "The picture in cut.jpg is damaged: overread 8; EOI missing, "
                                 "emulating.";
    QCOMPARE(w.services.loadAnywayQuestions, std::vector<std::string>{question});
    QCOMPARE(w.services.Texts(), std::vector<std::string>{question});
    if (loadAnyway) {
        QCOMPARE(w.dlg->FrameSource()->Width(), 7);
        QCOMPARE(test::DisplayPixels(*w.dlg), test::GradientFrame(7, 4));
    } else {
        QCOMPARE(w.dlg->FrameSource()->Width(), 5);
        QVERIFY(test::ControlStates(*w.dlg) == states);
        QCOMPARE(w.dlg->ScreenImage(), shown);
        QCOMPARE(test::DisplayPixels(*w.dlg), test::GradientFrame(5, 3));
    }
}

void FrameCommandsTest::loadAnywayQuestionOffersBothAnswers_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("loads");
    QTest::newRow("Load anyway") << QStringLiteral("Load anyway") << true;
    QTest::newRow("Cancel") << QStringLiteral("Cancel") << false;
    QTest::newRow("Escape") << QString() << false;
}

// The desktop's own box: the damage named, "Load anyway" and "Cancel", Escape cancelling.
void FrameCommandsTest::loadAnywayQuestionOffersBothAnswers() {
    QFETCH(QString, answer);
    QFETCH(bool, loads);
    QtUserServices services;
    QString text;
    QStringList buttons;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            return;
        }
        text = box->text();
        for (QAbstractButton* button : box->buttons()) {
            buttons << button->text().remove(QLatin1Char('&'));
            if (!answer.isEmpty() && button->text().remove(QLatin1Char('&')) == answer) {
                button->click();
            }
        }
        if (answer.isEmpty()) {
            QTest::keyClick(box, Qt::Key_Escape);
        }
    });
    QCOMPARE(services.AskLoadAnyway("The picture in cut.jpg is damaged: overread 8."), loads);
    QCOMPARE(text, QStringLiteral("The picture in cut.jpg is damaged: overread 8."));
    buttons.sort();
    QCOMPARE(buttons, (QStringList{QStringLiteral("Cancel"), QStringLiteral("Load anyway")}));
}

void FrameCommandsTest::createTableEnablesColourModelsAndNewVexel() {
    test::WindowFixture w(20, 10);
    w.Load();
    test::Click(w.dlg->Button(1003));
    for (int id : kColourModels) {
        QVERIFY(w.dlg->Control(id)->isEnabled());
    }
    QVERIFY(w.dlg->Control(1007)->isEnabled());
    QVERIFY(w.dlg->Control(1050)->isEnabled());
    // The main window is usable again, nothing is checked or shown anew.
    QVERIFY(w.dlg->isEnabled());
    QVERIFY(w.dlg->IsButtonChecked(1008));
    QCOMPARE(test::DisplayPixels(*w.dlg), test::GradientFrame(20, 10));
    for (int slot = 0; slot < 9; ++slot) {
        QCOMPARE(w.dlg->Slots()[slot].PixelCount(), 200);
        QVERIFY(w.dlg->Slots()[slot].GetData());
    }
}

void FrameCommandsTest::frameChangeAfterCreateTableDisablesThem_data() {
    QTest::addColumn<int>("command");
    QTest::newRow("x 2") << 1029;
    QTest::newRow("Reload Image") << 1002;
    QTest::newRow("Load Image") << 1001;
}

void FrameCommandsTest::frameChangeAfterCreateTableDisablesThem() {
    QFETCH(int, command);
    test::WindowFixture w(8, 6);
    w.Load();
    test::Click(w.dlg->Button(1003));
    if (command == 1001) {
        w.services.chooserAnswers.push_back("again.jpg");
    }
    test::Click(w.dlg->Button(command));
    for (int id : kColourModels) {
        QVERIFY(!w.dlg->Control(id)->isEnabled());
    }
    QVERIFY(!w.dlg->Control(1007)->isEnabled());
    QVERIFY(!w.dlg->Control(1050)->isEnabled());
    QVERIFY(w.dlg->IsButtonChecked(1008));
    QVERIFY(w.dlg->Control(1029)->isEnabled());
    QVERIFY(w.dlg->Control(1003)->isEnabled());
    // "Create table" brings them back.
    test::Click(w.dlg->Button(1003));
    for (int id : kColourModels) {
        QVERIFY(w.dlg->Control(id)->isEnabled());
    }
    QVERIFY(w.dlg->Control(1050)->isEnabled());
}

void FrameCommandsTest::intensityAndLightnessShowTheirSlots() {
    test::WindowFixture w(7, 5);
    w.Load();
    test::Click(w.dlg->Button(1003));
    auto greyOf = [&](int slot) {
        const uint8_t* data = w.dlg->Slots()[slot - 1].GetData();
        std::vector<uint8_t> expected;
        for (int i = 0; i < 35; ++i) {
            expected.insert(expected.end(), {data[i], data[i], data[i]});
        }
        return expected;
    };
    test::Click(w.dlg->Button(1006));
    QVERIFY(w.dlg->IsButtonChecked(1006));
    QVERIFY(!w.dlg->IsButtonChecked(1008));
    const auto intensity = test::DisplayPixels(*w.dlg);
    QCOMPARE(intensity, greyOf(3));
    test::Click(w.dlg->Button(1030));
    QVERIFY(w.dlg->IsButtonChecked(1030));
    QVERIFY(!w.dlg->IsButtonChecked(1006));
    const auto lightness = test::DisplayPixels(*w.dlg);
    QCOMPARE(lightness, greyOf(6));
    QVERIFY(intensity != lightness);
}

void FrameCommandsTest::attributeViewDisablesFrameCommands() {
    test::WindowFixture w(4, 4);
    w.Load();
    test::Click(w.dlg->Button(1003));
    test::Click(w.dlg->Button(1037));
    QVERIFY(!w.dlg->Control(1003)->isEnabled());
    QVERIFY(!w.dlg->Control(1029)->isEnabled());
    for (int id : kVexel) {
        QVERIFY(w.dlg->Control(id)->isEnabled());
    }
    for (int id : kApproximation) {
        QVERIFY(!w.dlg->Control(id)->isEnabled());
    }
    test::Click(w.dlg->Button(1008));
    QVERIFY(w.dlg->Control(1003)->isEnabled());
    QVERIFY(w.dlg->Control(1029)->isEnabled());
    QVERIFY(!w.dlg->IsButtonChecked(1037));
}

void FrameCommandsTest::rgbImageGivesBackTheFrame() {
    test::WindowFixture w(9, 2);
    w.Load();
    test::Click(w.dlg->Button(1003));
    // The HSI intensity of the gradient (blue x, green y, red x + y): 2 (x + y) / 3, truncated.
    test::Click(w.dlg->Button(1006));
    QCOMPARE(test::DisplayGrey(*w.dlg),
             (std::vector<uint8_t>{0, 0, 1, 2, 2, 3, 4, 4, 5, 0, 1, 2, 2, 3, 4, 4, 5, 6}));
    test::Click(w.dlg->Button(1008));
    QVERIFY(w.dlg->IsButtonChecked(1008));
    QCOMPARE(test::DisplayPixels(*w.dlg), test::GradientFrame(9, 2));
}

void FrameCommandsTest::doubleSizeDoublesTheDisplayedFrame() {
    test::WindowFixture w(3, 2);
    w.Load();
    test::Click(w.dlg->Button(1029));
    QCOMPARE(w.dlg->FrameSource()->Width(), 6);
    QCOMPARE(w.dlg->FrameSource()->Height(), 4);
    // Pixel (x, y) of the enlargement is pixel (x / 2, y / 2) of the frame.
    const std::vector<uint8_t> small = test::GradientFrame(3, 2);
    const std::vector<uint8_t> shown = test::DisplayPixels(*w.dlg);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 6; ++x) {
            for (int c = 0; c < 3; ++c) {
                QCOMPARE(shown[(y * 6 + x) * 3 + c], small[((y / 2) * 3 + x / 2) * 3 + c]);
            }
        }
    }
    QCOMPARE(w.dlg->ImageView()->size(), QSize(6, 4));
}

void FrameCommandsTest::reloadRestoresTheDecodedSize() {
    test::WindowFixture w(3, 2);
    w.Load();
    test::Click(w.dlg->Button(1029));
    test::Click(w.dlg->Button(1002));
    QCOMPARE(w.dlg->FrameSource()->Width(), 3);
    QCOMPARE(test::DisplayPixels(*w.dlg), test::GradientFrame(3, 2));
    QVERIFY(w.dlg->Control(1003)->isEnabled());
    QVERIFY(!w.dlg->Control(1050)->isEnabled());
}

void FrameCommandsTest::startFileLoadsAsIfChosen() {
    test::WindowFixture w(4, 3);
    w.dlg->LoadFile("/photos/start.JPG");
    QCOMPARE(w.dlg->FileName(), std::string("/photos/start.JPG"));
    QVERIFY(w.dlg->IsButtonChecked(1008));
    QVERIFY(w.dlg->Control(1002)->isEnabled());
    QCOMPARE(test::DisplayPixels(*w.dlg), test::GradientFrame(4, 3));
    QVERIFY(w.services.chooserModes.empty());
}

void FrameCommandsTest::openChooserIsAsked() {
    test::WindowFixture w;
    std::string buffer = "old";
    w.services.chooserAnswers.push_back("table.tab");
    w.dlg->ChooseFile(buffer, false);
    QCOMPARE(buffer, std::string("table.tab"));
    QCOMPARE(w.services.chooserModes.back(), FileChooserMode::Save);
    w.dlg->ChooseFile(buffer, true);
    QVERIFY(buffer.empty());
    QCOMPARE(w.services.chooserModes.back(), FileChooserMode::Open);
}

QTEST_MAIN(FrameCommandsTest)
#include "FrameCommandsTest.moc"
