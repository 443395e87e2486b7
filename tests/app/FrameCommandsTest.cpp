// SPDX-License-Identifier: GPL-3.0-or-later
// "Load Image", "Reload Image", "x 2", "Create table" and the view radio buttons.
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <cerrno>

#include "AppTestSupport.h"
#include "app/ControlIds.h"
#include "app/DialogTemplate.h"
#include "app/ImageView.h"
#include "app/QtUserServices.h"

using namespace imbrica;

namespace {

// Drives the main window's frame commands by clicking real buttons and checks what a user would
// see: which controls are enabled or checked, which messages appear and which pixels are
// displayed. Tests of the window build their own WindowFixture, load a generated gradient of a
// known size, click, and compare against test::GradientFrame or the attribute slots. The fixture's
// services stand in for the user: answers are queued or set before the click that needs them, and
// questions and messages are recorded for checking afterwards. The id lists below group controls
// that are expected to change state together.
constexpr int kColourModels[] = {kHsiHue, kHsiSaturation, kIntensity,
                                 kHslHue, kHslSaturation, kLightness,
                                 kHsvHue, kHsvSaturation, kValue};
// These stay disabled in the RGB view and also when an attribute view has just been picked; both
// cases are asserted below.
constexpr int kApproximation[] = {kApproximationGroup, kThresholdLabel, kThresholdEdit,
                                  kThresholdSlider,    kUpperRadio,     kLowerRadio,
                                  kBorderRadio,        kAllShifts};
// Enabled as soon as a frame is loaded and still enabled in an attribute view. The list holds
// kNewVexelGroup, the box itself, while the controls of NewVexelControls start disabled.
constexpr int kVexelControls[] = {
    kVexelGroup,     kVexel,        kBlockHeightSlider, kBlockHeightEdit, kBlockWidthSlider,
    kBlockWidthEdit, kAverageRadio, kMinRadio,          kMaxRadio,        kMedianRadio,
    kShiftYSlider,   kShiftYEdit,   kShiftXSlider,      kShiftXEdit,      kShiftGroup,
    kSizeGroup,      kNewVexelGroup};

// Gives 53 ids: eight fixed ones plus five for each of the nine attribute rows. Row numbers start
// at 1, as AttributeRow expects, so the ids have to be gathered at run time.
std::vector<int> NewVexelControls() {
    std::vector<int> ids = {kBinsSlider, kBinsEdit,  kNewUpper,   kNewLower,
                            kDecision,   kSaveTable, kKMeansBins, kEntropy};
    for (int row = 1; row <= 9; ++row) {
        const AttributeRowIds& r = AttributeRow(row);
        ids.insert(ids.end(),
                   {r.checkBox, r.centreSlider, r.centreEdit, r.widthSlider, r.widthEdit});
    }
    return ids;
}

}  // namespace

// Qt Test runs the private slots as tests and pairs a slot with the one of the same name ending in
// _data, which supplies its rows. Renaming one of a pair without the other breaks the link. No
// window is shared between tests, so they don't depend on their order.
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
    QVERIFY(dlg.IsButtonChecked(kRgbImage));
    for (int id : {kLoadImage, kReloadImage, kCreateTable, kDouble, kRgbImage}) {
        // One line checks many controls, so the id is passed as the message to tell which one
        // failed.
        QVERIFY2(dlg.Control(id)->isEnabled(), qPrintable(QString::number(id)));
    }
    for (int id : kVexelControls) {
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
    QVERIFY(!dlg.Control(kColourModelsGroup)->isEnabled());
    QVERIFY(!dlg.Control(kNewVexel)->isEnabled());
    // The vexel button can be used now but isn't chosen: loading shows the plain frame.
    QVERIFY(!dlg.IsButtonChecked(kVexel));
    QVERIFY(!dlg.IsButtonChecked(kNewVexel));
    // The shown picture is the frame.
    QCOMPARE(test::DisplayPixels(dlg), test::GradientFrame(6, 4));
}

void FrameCommandsTest::cancelledChooserChangesNothing() {
    test::WindowFixture w;
    w.Load("first.jpg");
    const auto states = test::ControlStates(*w.dlg);
    const auto pixels = test::DisplayPixels(*w.dlg);
    // The address is kept as well as the pixels, so that replacing the buffer by another with
    // equal contents also counts as a change.
    const uint8_t* buffer = w.dlg->DisplayBuffer();
    test::Click(w.dlg->Button(kLoadImage));  // no answer queued: cancelled
    // One request comes from the first load and one from the click, which proves that the chooser
    // was really asked and not skipped.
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
    // Set only after a good load, so that there is a picture and a set of control states to lose.
    w.picture->failOpen = true;
    w.Load("broken.jpg");
    // No openError is set here, so the message is a single line. Comparing the whole vector also
    // rules out a second message.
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
    // The error number supplies the second line of the message: the C library's text for EACCES is
    // "Permission denied".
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
    // The second picture has another size, so the width alone tells which one the window holds: 5
    // for the old, 7 for the new.
    w.SetPicture(7, 4);
    w.picture->damage = "overread 8; EOI missing, emulating";
    // The answer must be in place before Load, because the question is asked while the file is
    // being loaded.
    w.services.loadAnyway = loadAnyway;
    w.Load("cut.jpg");
    // The question is the one message.
    const std::string question =
        "The picture in cut.jpg is damaged: overread 8; EOI missing, "
        "emulating.";
    QCOMPARE(w.services.loadAnywayQuestions, std::vector<std::string>{question});
    QCOMPARE(w.services.Texts(), std::vector<std::string>{question});
    if (loadAnyway) {
        QCOMPARE(w.dlg->FrameSource()->Width(), 7);
        QCOMPARE(test::DisplayPixels(*w.dlg), test::GradientFrame(7, 4));
    } else {
        // Refusing has to leave everything as it was: the source's size, the control states, the
        // picture on screen and the display buffer.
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
    // The real services, not the fixture's recording ones, so an actual message box opens.
    QtUserServices services;
    QString text;
    QStringList buttons;
    // Queued before the call because AskLoadAnyway doesn't return until the box is answered. The
    // timer fires inside the box's own event loop and answers it from there.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            return;
        }
        text = box->text();
        for (QAbstractButton* button : box->buttons()) {
            // Mnemonic marks are removed, so that "&Cancel" would count as "Cancel".
            buttons << button->text().remove(QLatin1Char('&'));
            if (!answer.isEmpty() && button->text().remove(QLatin1Char('&')) == answer) {
                // The box's event loop ends only after this lambda returns, so buttons that follow
                // the clicked one are still recorded.
                button->click();
            }
        }
        // The empty answer stands for the Escape row, which presses a key instead of a button.
        if (answer.isEmpty()) {
            QTest::keyClick(box, Qt::Key_Escape);
        }
    });
    QCOMPARE(services.AskLoadAnyway("The picture in cut.jpg is damaged: overread 8."), loads);
    QCOMPARE(text, QStringLiteral("The picture in cut.jpg is damaged: overread 8."));
    // The order of the buttons depends on the platform's style, so only the set of captions is
    // compared.
    buttons.sort();
    QCOMPARE(buttons, (QStringList{QStringLiteral("Cancel"), QStringLiteral("Load anyway")}));
}

void FrameCommandsTest::createTableEnablesColourModelsAndNewVexel() {
    test::WindowFixture w(20, 10);
    w.Load();
    test::Click(w.dlg->Button(kCreateTable));
    for (int id : kColourModels) {
        QVERIFY(w.dlg->Control(id)->isEnabled());
    }
    QVERIFY(w.dlg->Control(kColourModelsGroup)->isEnabled());
    QVERIFY(w.dlg->Control(kNewVexel)->isEnabled());
    // The main window is usable again, nothing is checked or shown anew.
    QVERIFY(w.dlg->isEnabled());
    QVERIFY(w.dlg->IsButtonChecked(kRgbImage));
    QCOMPARE(test::DisplayPixels(*w.dlg), test::GradientFrame(20, 10));
    for (int slot = 0; slot < 9; ++slot) {
        // One value per pixel of the frame: 20 x 10 = 200.
        QCOMPARE(w.dlg->Slots()[slot].PixelCount(), 200);
        QVERIFY(w.dlg->Slots()[slot].GetData());
    }
}

void FrameCommandsTest::frameChangeAfterCreateTableDisablesThem_data() {
    QTest::addColumn<int>("command");
    // A row's value must have exactly the type its column was declared with, hence the casts to
    // int.
    QTest::newRow("x 2") << int(kDouble);
    QTest::newRow("Reload Image") << int(kReloadImage);
    QTest::newRow("Load Image") << int(kLoadImage);
}

// The slots belong to the frame they were made from: 8 x 6 gives 48 values, while "x 2" makes the
// frame 16 x 12, or 192 pixels. The views that read them must therefore stay off until the table
// is made again.
void FrameCommandsTest::frameChangeAfterCreateTableDisablesThem() {
    QFETCH(int, command);
    test::WindowFixture w(8, 6);
    w.Load();
    test::Click(w.dlg->Button(kCreateTable));
    // Only "Load Image" asks for a name. Without a queued answer the click would count as
    // cancelled and leave the colour models enabled.
    if (command == kLoadImage) {
        w.services.chooserAnswers.push_back("again.jpg");
    }
    test::Click(w.dlg->Button(command));
    for (int id : kColourModels) {
        QVERIFY(!w.dlg->Control(id)->isEnabled());
    }
    QVERIFY(!w.dlg->Control(kColourModelsGroup)->isEnabled());
    QVERIFY(!w.dlg->Control(kNewVexel)->isEnabled());
    QVERIFY(w.dlg->IsButtonChecked(kRgbImage));
    QVERIFY(w.dlg->Control(kDouble)->isEnabled());
    QVERIFY(w.dlg->Control(kCreateTable)->isEnabled());
    // "Create table" brings them back.
    test::Click(w.dlg->Button(kCreateTable));
    for (int id : kColourModels) {
        QVERIFY(w.dlg->Control(id)->isEnabled());
    }
    QVERIFY(w.dlg->Control(kNewVexel)->isEnabled());
}

void FrameCommandsTest::intensityAndLightnessShowTheirSlots() {
    test::WindowFixture w(7, 5);
    w.Load();
    test::Click(w.dlg->Button(kCreateTable));
    // Builds the expected display of a slot: each of the 7 x 5 = 35 values repeated for three
    // equal colour channels. Slots are numbered from 1 here, but the array starts at 0.
    auto greyOf = [&](int slot) {
        const uint8_t* data = w.dlg->Slots()[slot - 1].GetData();
        std::vector<uint8_t> expected;
        for (int i = 0; i < 35; ++i) {
            expected.insert(expected.end(), {data[i], data[i], data[i]});
        }
        return expected;
    };
    test::Click(w.dlg->Button(kIntensity));
    QVERIFY(w.dlg->IsButtonChecked(kIntensity));
    QVERIFY(!w.dlg->IsButtonChecked(kRgbImage));
    const auto intensity = test::DisplayPixels(*w.dlg);
    QCOMPARE(intensity, greyOf(3));
    test::Click(w.dlg->Button(kLightness));
    QVERIFY(w.dlg->IsButtonChecked(kLightness));
    QVERIFY(!w.dlg->IsButtonChecked(kIntensity));
    const auto lightness = test::DisplayPixels(*w.dlg);
    QCOMPARE(lightness, greyOf(6));
    // Guards against both comparisons passing only because the two slots hold the same values.
    QVERIFY(intensity != lightness);
}

void FrameCommandsTest::attributeViewDisablesFrameCommands() {
    test::WindowFixture w(4, 4);
    w.Load();
    test::Click(w.dlg->Button(kCreateTable));
    test::Click(w.dlg->Button(kHsvHue));
    QVERIFY(!w.dlg->Control(kCreateTable)->isEnabled());
    QVERIFY(!w.dlg->Control(kDouble)->isEnabled());
    for (int id : kVexelControls) {
        QVERIFY(w.dlg->Control(id)->isEnabled());
    }
    // Picking an attribute isn't enough to enable the approximation controls.
    for (int id : kApproximation) {
        QVERIFY(!w.dlg->Control(id)->isEnabled());
    }
    test::Click(w.dlg->Button(kRgbImage));
    QVERIFY(w.dlg->Control(kCreateTable)->isEnabled());
    QVERIFY(w.dlg->Control(kDouble)->isEnabled());
    QVERIFY(!w.dlg->IsButtonChecked(kHsvHue));
}

void FrameCommandsTest::rgbImageGivesBackTheFrame() {
    test::WindowFixture w(9, 2);
    w.Load();
    test::Click(w.dlg->Button(kCreateTable));
    // The HSI intensity of the gradient (blue x, green y, red x + y): 2 (x + y) / 3, truncated.
    test::Click(w.dlg->Button(kIntensity));
    // Two rows of nine. At (8, 0) the sum 16 / 3 gives 5, at (1, 1) 4 / 3 gives 1, and at (8, 1)
    // 18 / 3 gives 6.
    QCOMPARE(test::DisplayGrey(*w.dlg),
             (std::vector<uint8_t>{0, 0, 1, 2, 2, 3, 4, 4, 5, 0, 1, 2, 2, 3, 4, 4, 5, 6}));
    test::Click(w.dlg->Button(kRgbImage));
    QVERIFY(w.dlg->IsButtonChecked(kRgbImage));
    // The grey view must not have overwritten the frame itself, or the colours couldn't come back.
    QCOMPARE(test::DisplayPixels(*w.dlg), test::GradientFrame(9, 2));
}

void FrameCommandsTest::doubleSizeDoublesTheDisplayedFrame() {
    test::WindowFixture w(3, 2);
    w.Load();
    test::Click(w.dlg->Button(kDouble));
    QCOMPARE(w.dlg->FrameSource()->Width(), 6);
    QCOMPARE(w.dlg->FrameSource()->Height(), 4);
    // Pixel (x, y) of the enlargement is pixel (x / 2, y / 2) of the frame.
    const std::vector<uint8_t> small = test::GradientFrame(3, 2);
    const std::vector<uint8_t> shown = test::DisplayPixels(*w.dlg);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 6; ++x) {
            for (int c = 0; c < 3; ++c) {
                // For (5, 3) the enlargement's bytes start at (3 * 6 + 5) * 3 = 69 and the frame's
                // at (1 * 3 + 2) * 3 = 15. Integer division repeats each source pixel in a 2 x 2
                // block.
                QCOMPARE(shown[(y * 6 + x) * 3 + c], small[((y / 2) * 3 + x / 2) * 3 + c]);
            }
        }
    }
    // The view widget grows with the frame, one widget pixel to a frame pixel.
    QCOMPARE(w.dlg->ImageView()->size(), QSize(6, 4));
}

void FrameCommandsTest::reloadRestoresTheDecodedSize() {
    test::WindowFixture w(3, 2);
    w.Load();
    // Doubling first gives the reload something to undo: the width goes from 3 to 6 and back.
    test::Click(w.dlg->Button(kDouble));
    test::Click(w.dlg->Button(kReloadImage));
    QCOMPARE(w.dlg->FrameSource()->Width(), 3);
    QCOMPARE(test::DisplayPixels(*w.dlg), test::GradientFrame(3, 2));
    QVERIFY(w.dlg->Control(kCreateTable)->isEnabled());
    QVERIFY(!w.dlg->Control(kNewVexel)->isEnabled());
}

void FrameCommandsTest::startFileLoadsAsIfChosen() {
    test::WindowFixture w(4, 3);
    w.dlg->LoadFile("/photos/start.JPG");
    QCOMPARE(w.dlg->FileName(), std::string("/photos/start.JPG"));
    QVERIFY(w.dlg->IsButtonChecked(kRgbImage));
    QVERIFY(w.dlg->Control(kReloadImage)->isEnabled());
    QCOMPARE(test::DisplayPixels(*w.dlg), test::GradientFrame(4, 3));
    // LoadFile takes the name directly, so the chooser must not have been asked.
    QVERIFY(w.services.chooserModes.empty());
}

void FrameCommandsTest::openChooserIsAsked() {
    test::WindowFixture w;
    // Starts non-empty, so that both the chosen name and the later clearing are visible as
    // changes.
    std::string buffer = "old";
    w.services.chooserAnswers.push_back("table.tab");
    // The flag picks the mode: false asks for a file to save, true for one to open.
    w.dlg->ChooseFile(buffer, false);
    QCOMPARE(buffer, std::string("table.tab"));
    QCOMPARE(w.services.chooserModes.back(), FileChooserMode::Save);
    w.dlg->ChooseFile(buffer, true);
    // The one queued answer is used up, so this request is cancelled and the buffer is emptied. A
    // caller that wants to keep its old name, as "Load Image" does, can't pass that name in
    // directly.
    QVERIFY(buffer.empty());
    QCOMPARE(w.services.chooserModes.back(), FileChooserMode::Open);
}

// Supplies a main with a QApplication, which widgets need. The moc output is included after it
// because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(FrameCommandsTest)
#include "FrameCommandsTest.moc"
