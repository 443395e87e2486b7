// SPDX-License-Identifier: GPL-3.0-or-later
// The control rules alone, row by row: for a state of the window, which controls and menu
// entries are enabled and which buttons are checked. Each row names every control it expects
// enabled and every button it expects checked; all others must be off.
#include <QTest>
#include <set>
#include <vector>

#include "app/ControlIds.h"
#include "app/ControlRules.h"
#include "app/DialogTemplate.h"

using namespace imbrica;

Q_DECLARE_METATYPE(imbrica::WindowState)

namespace {

using Ids = std::vector<int>;
using Entries = std::vector<MenuEntry>;

const Ids kColourModels = {kHsiHue,    kHsiSaturation, kIntensity,     kHslHue, kHslSaturation,
                           kLightness, kHsvHue,        kHsvSaturation, kValue};
// The vexel controls but "Vexel" and the aggregates.
const Ids kVexelGrid = {kVexelGroup,     kBlockHeightSlider, kBlockHeightEdit, kBlockWidthSlider,
                        kBlockWidthEdit, kShiftYSlider,      kShiftYEdit,      kShiftXSlider,
                        kShiftXEdit,     kShiftGroup,        kSizeGroup,       kNewVexelGroup};
const Ids kAggregates = {kAverageRadio, kMinRadio, kMaxRadio, kMedianRadio};
const Ids kApproximationControls = {kApproximationGroup, kThresholdLabel, kThresholdEdit,
                                    kThresholdSlider,    kUpperRadio,     kLowerRadio,
                                    kBorderRadio};
const Ids kNewVexelGroupControls = {kBinsSlider, kBinsEdit,  kNewUpper,   kNewLower,
                                    kDecision,   kSaveTable, kKMeansBins, kEntropy};

Ids Join(std::initializer_list<Ids> parts) {
    Ids all;
    for (const Ids& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

Ids RowBoxes() {
    Ids ids;
    for (int row = 1; row <= kAttributeRowCount; ++row) {
        ids.push_back(AttributeRow(row).checkBox);
    }
    return ids;
}

Ids RowRanges(std::initializer_list<int> rows) {
    Ids ids;
    for (int row : rows) {
        const AttributeRowIds& r = AttributeRow(row);
        ids.insert(ids.end(), {r.centreSlider, r.centreEdit, r.widthSlider, r.widthEdit});
    }
    return ids;
}

// The window open, before any load.
WindowState Opened() {
    WindowState s;
    s.ready = true;
    return s;
}

// A file loaded: the colour frame on view.
WindowState Loaded() {
    WindowState s = Opened();
    s.loaded = true;
    ChangeFrame(s);
    return s;
}

// "Create table" done on the loaded frame.
WindowState Tabled() {
    WindowState s = Loaded();
    s.tableStarted = true;
    s.slotsMade = 9;
    s.tableFresh = true;
    return s;
}

WindowState AttributeView(int slot) {
    WindowState s = Tabled();
    s.view = ViewKind::Attribute;
    s.slot = slot;
    s.frameCommands = false;
    return s;
}

WindowState AttributeMosaic(int slot) {
    WindowState s = AttributeView(slot);
    s.mosaic = true;
    return s;
}

WindowState Approximated(ApproximationChoice choice, bool allShifts) {
    WindowState s = AttributeMosaic(3);
    s.approximation = choice;
    s.aggregatesOpen = false;
    s.allShifts = allShifts;
    return s;
}

WindowState NewVexel(WindowState from, std::initializer_list<int> picked) {
    from.view = ViewKind::NewVexel;
    from.slot = 0;
    from.mosaic = false;
    from.aggregatesOpen = false;
    LeaveApproximation(from);
    for (int row : picked) {
        from.picked[size_t(row - 1)] = true;
    }
    return from;
}

// Entries that are always on: the block grid and the panel's places.
Entries AlwaysOn(Entries more) {
    more.insert(more.end(),
                {MenuEntry::BlockGrid, MenuEntry::ControlsAtTop, MenuEntry::ControlsAtLeft,
                 MenuEntry::ControlsAtRight, MenuEntry::ControlsFloating});
    return more;
}

// Enabled in every view of a loaded frame.
const Ids kLoadedOn = Join({{kImageArea, kLoadImage, kReloadImage, kRgbImage}, kVexelGrid});
const Entries kLoadedEntries = AlwaysOn({MenuEntry::Open, MenuEntry::Reload, MenuEntry::SaveViewAs,
                                         MenuEntry::ZoomFit, MenuEntry::ZoomActual});

}  // namespace

class ControlRulesTest : public QObject {
    Q_OBJECT
private slots:
    void everyTemplateControlHasOneRule();
    void menuEntriesAreInTheirOrder();
    void rules_data();
    void rules();
    void entries_data();
    void entries();
};

// A control of the template without a rule would keep its template state for ever.
void ControlRulesTest::everyTemplateControlHasOneRule() {
    std::multiset<int> ruled;
    for (const ControlRule& rule : ControlRules()) {
        ruled.insert(rule.id);
    }
    for (const ControlTemplate& control : MainWindowTemplate().controls) {
        QVERIFY2(ruled.count(control.id) == 1, qPrintable(QString::number(control.id)));
    }
    QCOMPARE(ruled.size(), MainWindowTemplate().controls.size());
}

void ControlRulesTest::menuEntriesAreInTheirOrder() {
    for (size_t i = 0; i < EntryRules().size(); ++i) {
        QCOMPARE(int(EntryRules()[i].entry), int(i));
        QCOMPARE(int(FindEntryRule(MenuEntry(i)).entry), int(i));
    }
}

void ControlRulesTest::rules_data() {
    QTest::addColumn<WindowState>("state");
    QTest::addColumn<Ids>("enabled");
    QTest::addColumn<Ids>("checked");

    // Before the first load only "Load Image" is usable; the template's start checks stand.
    QTest::newRow("opened") << Opened() << Ids{kImageArea, kLoadImage}
                            << Ids{kAverageRadio, kDecision};
    // Without a frame source nothing can be loaded, and the start checks were never made.
    QTest::newRow("no frame source") << WindowState{} << Ids{kImageArea} << Ids{};

    const Ids colourFrameOn = Join({kLoadedOn, {kCreateTable, kDouble, kVexel}, kAggregates});
    QTest::newRow("loaded") << Loaded() << colourFrameOn
                            << Ids{kRgbImage, kAverageRadio, kDecision};
    {
        // "Create table" half done: the group and the slots made so far.
        WindowState s = Loaded();
        s.tableStarted = true;
        s.slotsMade = 4;
        QTest::newRow("table being made")
            << s
            << Join({colourFrameOn,
                     {kColourModelsGroup, kHsiHue, kHsiSaturation, kIntensity, kHslHue}})
            << Ids{kRgbImage, kAverageRadio, kDecision};
    }
    const Ids tabledOn = Join({{kColourModelsGroup, kNewVexel}, kColourModels});
    QTest::newRow("table made") << Tabled() << Join({colourFrameOn, tabledOn})
                                << Ids{kRgbImage, kAverageRadio, kDecision};
    {
        WindowState s = Tabled();
        s.mosaic = true;
        s.aggregate = kMedian;
        QTest::newRow("colour mosaic") << s << Join({colourFrameOn, tabledOn})
                                       << Ids{kRgbImage, kVexel, kMedianRadio, kDecision};
    }
    // An attribute image leaves "Create table" and "x 2" off.
    const Ids attributeOn = Join({kLoadedOn, {kVexel}, kAggregates, tabledOn});
    QTest::newRow("attribute image")
        << AttributeView(6) << attributeOn << Ids{kLightness, kAverageRadio, kDecision};
    QTest::newRow("attribute mosaic")
        << AttributeMosaic(3) << Join({attributeOn, kApproximationControls})
        << Ids{kIntensity, kVexel, kAverageRadio, kDecision};
    // An approximation closes the aggregates and opens "All shifts".
    const Ids approximationOn =
        Join({kLoadedOn, {kVexel, kAllShifts}, tabledOn, kApproximationControls});
    QTest::newRow("lower approximation")
        << Approximated(ApproximationChoice::Lower, false) << approximationOn
        << Ids{kIntensity, kVexel, kLowerRadio, kAverageRadio, kDecision};
    QTest::newRow("border over all shifts")
        << Approximated(ApproximationChoice::Border, true) << approximationOn
        << Ids{kIntensity, kVexel, kBorderRadio, kAllShifts, kAverageRadio, kDecision};

    // The new vexel: its group on, the ranges of the picked rows only, "Vexel" and the
    // aggregates off; "Create table" and "x 2" as in the view it was entered from.
    const Ids newVexelOn =
        Join({kLoadedOn, tabledOn, RowBoxes(), kNewVexelGroupControls, RowRanges({2, 5})});
    QTest::newRow("new vexel from the colour frame")
        << NewVexel(Tabled(), {2, 5}) << Join({newVexelOn, {kCreateTable, kDouble}})
        << Ids{kNewVexel, kAverageRadio, kDecision, AttributeRow(2).checkBox,
               AttributeRow(5).checkBox};
    {
        WindowState s = NewVexel(AttributeMosaic(4), {2, 5});
        s.newMode = NewVexelMode::Upper;
        s.kmeans = true;
        s.entropy = true;
        s.aggregate = kMax;
        QTest::newRow("new vexel from an attribute mosaic") << s << newVexelOn
                                                            << Ids{kNewVexel,
                                                                   kMaxRadio,
                                                                   kNewUpper,
                                                                   kKMeansBins,
                                                                   kEntropy,
                                                                   AttributeRow(2).checkBox,
                                                                   AttributeRow(5).checkBox};
    }
    {
        // The picked rows and the group's choices keep their checks outside the new vexel.
        WindowState s = Tabled();
        s.picked[8] = true;
        s.newMode = NewVexelMode::Lower;
        QTest::newRow("rows picked, colour frame")
            << s << Join({colourFrameOn, tabledOn})
            << Ids{kRgbImage, kAverageRadio, kNewLower, AttributeRow(9).checkBox};
    }
    {
        // A frame change after all that: the colour frame, no attribute images for it.
        WindowState s = Approximated(ApproximationChoice::Upper, true);
        ChangeFrame(s);
        QTest::newRow("frame changed")
            << s << colourFrameOn << Ids{kRgbImage, kAverageRadio, kDecision};
    }
}

void ControlRulesTest::rules() {
    QFETCH(WindowState, state);
    QFETCH(Ids, enabled);
    QFETCH(Ids, checked);
    const std::set<int> on(enabled.begin(), enabled.end());
    const std::set<int> ticked(checked.begin(), checked.end());
    QCOMPARE(on.size(), enabled.size());
    for (const ControlRule& rule : ControlRules()) {
        QVERIFY2(rule.enabled(state, rule.arg) == (on.count(rule.id) == 1),
                 qPrintable(QStringLiteral("enabled %1").arg(rule.id)));
        const bool isChecked = rule.checked && rule.checked(state, rule.arg);
        QVERIFY2(isChecked == (ticked.count(rule.id) == 1),
                 qPrintable(QStringLiteral("checked %1").arg(rule.id)));
    }
    for (int id : Join({enabled, checked})) {
        QVERIFY2(FindControlRule(id), qPrintable(QStringLiteral("no rule for %1").arg(id)));
    }
}

void ControlRulesTest::entries_data() {
    QTest::addColumn<WindowState>("state");
    QTest::addColumn<Entries>("enabled");

    QTest::newRow("opened") << Opened() << AlwaysOn({MenuEntry::Open});
    {
        WindowState s = Opened();
        s.recentFiles = true;
        QTest::newRow("recent files") << s << AlwaysOn({MenuEntry::Open, MenuEntry::OpenRecent});
        s.ready = false;
        QTest::newRow("recent files, no frame source") << s << AlwaysOn({});
    }
    {
        WindowState s = Loaded();
        s.zoomInRoom = true;
        s.croppable = true;
        s.selecting = true;
        Entries on = kLoadedEntries;
        on.insert(on.end(), {MenuEntry::CreateTable, MenuEntry::Enlarge, MenuEntry::ZoomIn,
                             MenuEntry::Crop, MenuEntry::DiscardSelection});
        QTest::newRow("colour frame, a selection to crop") << s << on;
    }
    {
        // A clip on its first frame, at the smallest zoom.
        WindowState s = AttributeView(1);
        s.clip = true;
        s.firstFrame = true;
        s.zoomOutRoom = false;
        s.zoomInRoom = true;
        Entries on = kLoadedEntries;
        on.insert(on.end(), {MenuEntry::ZoomIn, MenuEntry::NextFrame, MenuEntry::LastFrame,
                             MenuEntry::GoToFrame, MenuEntry::PlayPause});
        QTest::newRow("clip, first frame") << s << on;
        s.firstFrame = false;
        s.lastFrame = true;
        s.zoomInRoom = false;
        s.zoomOutRoom = true;
        on = kLoadedEntries;
        on.insert(on.end(), {MenuEntry::ZoomOut, MenuEntry::PreviousFrame, MenuEntry::FirstFrame,
                             MenuEntry::GoToFrame, MenuEntry::PlayPause});
        QTest::newRow("clip, last frame") << s << on;
    }
    {
        // The curves belong to an approximation of an attribute image.
        Entries on = kLoadedEntries;
        on.insert(on.end(), {MenuEntry::GoToBestThreshold, MenuEntry::SaveCurve});
        QTest::newRow("approximation") << Approximated(ApproximationChoice::Upper, false) << on;
        WindowState s = NewVexel(Tabled(), {1});
        on = kLoadedEntries;
        on.insert(on.end(), {MenuEntry::SaveTable, MenuEntry::CreateTable, MenuEntry::Enlarge});
        QTest::newRow("new vexel") << s << on;
    }
}

void ControlRulesTest::entries() {
    QFETCH(WindowState, state);
    QFETCH(Entries, enabled);
    for (const EntryRule& rule : EntryRules()) {
        const bool expected =
            std::find(enabled.begin(), enabled.end(), rule.entry) != enabled.end();
        QVERIFY2(rule.enabled(state, 0) == expected,
                 qPrintable(QStringLiteral("entry %1").arg(int(rule.entry))));
    }
    // The block grid's entry is checked exactly while the grid is drawn.
    const EntryRule& grid = FindEntryRule(MenuEntry::BlockGrid);
    QVERIFY(!grid.checked(state, 0));
    state.blockGrid = true;
    QVERIFY(grid.checked(state, 0));
    // Exactly the panel's place is checked.
    const MenuEntry places[] = {MenuEntry::ControlsAtTop, MenuEntry::ControlsAtLeft,
                                MenuEntry::ControlsAtRight, MenuEntry::ControlsFloating};
    for (int place = 0; place < 4; ++place) {
        state.controlPlace = place;
        for (int entry = 0; entry < 4; ++entry) {
            QCOMPARE(FindEntryRule(places[entry]).checked(state, 0), entry == place);
        }
    }
}

QTEST_MAIN(ControlRulesTest)
#include "ControlRulesTest.moc"
