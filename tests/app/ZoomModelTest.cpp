// SPDX-License-Identifier: GPL-3.0-or-later
// The zoom's mapping between frame and screen pixels, its steps and fit, the pointer-anchored
// scroll, and the composition of the screen image at every zoom on any number of threads.
#include <QTest>
#include <algorithm>
#include <random>
#include <vector>

#include "app/ScreenCompose.h"
#include "app/ZoomModel.h"
#include "frame/BlockPool.h"

using namespace imbrica;

Q_DECLARE_METATYPE(imbrica::Zoom)

namespace {

std::vector<int> Ints(std::initializer_list<int> values) {
    return values;
}

// Zooms that do not divide evenly, both ways, and the ends of the range.
const Zoom kAwkwardZooms[] = {{1, 16}, {1, 3}, {2, 3}, {4, 15}, {674, 1080},
                              {1, 1},  {3, 2}, {7, 5}, {7, 1},  {32, 1}};

std::vector<uint8_t> Noise(size_t bytes, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<uint8_t> v(bytes);
    for (uint8_t& b : v) {
        b = uint8_t(random());
    }
    return v;
}

}  // namespace

class ZoomModelTest : public QObject {
    Q_OBJECT
private slots:
    void knownMappings_data();
    void knownMappings();
    void screenEdgesBoundThePixelsShown();
    void zoomStepsRunTheRange();
    void fitZoom_data();
    void fitZoom();
    void fitZoomWhole_data();
    void fitZoomWhole();
    void anchoredScrollKeepsThePixelUnderThePointer_data();
    void anchoredScrollKeepsThePixelUnderThePointer();
    void reducedPictureIsThePlainAreaMean_data();
    void reducedPictureIsThePlainAreaMean();
    void compositionAtOneHundredPercentKeepsEveryPixel();
};

void ZoomModelTest::knownMappings_data() {
    QTest::addColumn<Zoom>("zoom");
    QTest::addColumn<int>("frameLength");
    QTest::addColumn<int>("screenLength");
    // The frame pixel each screen pixel shows, and the screen pixel each frame pixel is
    // averaged into (reducing zooms only).
    QTest::addColumn<std::vector<int>>("shown");
    QTest::addColumn<std::vector<int>>("averagedInto");
    // 1/3: screen pixel c is centred on frame pixel 3c + 1; the last screen pixel also takes
    // frame pixel 9, whose centre lies past the picture's screen length.
    QTest::newRow("1/3 of 10") << Zoom{1, 3} << 10 << 3 << Ints({1, 4, 7})
                               << Ints({0, 0, 0, 1, 1, 1, 2, 2, 2, 2});
    QTest::newRow("2/3 of 5") << Zoom{2, 3} << 5 << 3 << Ints({0, 2, 3}) << Ints({0, 1, 1, 2, 2});
    // 1/16 of 5: one screen pixel, centred past the picture's end, on its last pixel.
    QTest::newRow("1/16 of 5: one pixel")
        << Zoom{1, 16} << 5 << 1 << Ints({4}) << Ints({0, 0, 0, 0, 0});
    QTest::newRow("7x of 2") << Zoom{7, 1} << 2 << 14
                             << Ints({0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1}) << Ints({});
    QTest::newRow("3/2 of 4") << Zoom{3, 2} << 4 << 6 << Ints({0, 1, 1, 2, 3, 3}) << Ints({});
}

void ZoomModelTest::knownMappings() {
    QFETCH(Zoom, zoom);
    QFETCH(int, frameLength);
    QFETCH(int, screenLength);
    QFETCH(std::vector<int>, shown);
    QFETCH(std::vector<int>, averagedInto);
    QCOMPARE(ScreenLength(frameLength, zoom), screenLength);
    std::vector<int> gotShown;
    for (int c = 0; c < screenLength; ++c) {
        gotShown.push_back(FramePixelAt(c, frameLength, zoom));
    }
    QCOMPARE(gotShown, shown);
    if (!averagedInto.empty()) {
        std::vector<int> gotInto;
        for (int x = 0; x < frameLength; ++x) {
            gotInto.push_back(ReducedPixelOf(x, frameLength, zoom));
        }
        QCOMPARE(gotInto, averagedInto);
    }
}

void ZoomModelTest::screenEdgesBoundThePixelsShown() {
    // Screen pixels [ScreenEdge(x), ScreenEdge(x + 1)) are exactly those that show frame pixel x,
    // and at zooms of 100% or more the pointer's frame edge at a drawn edge is that edge.
    for (const Zoom& zoom : kAwkwardZooms) {
        for (int length : {1, 7, 100}) {
            const int screenLength = ScreenLength(length, zoom);
            QCOMPARE(ScreenEdge(0, length, zoom), 0);
            QCOMPARE(ScreenEdge(length, length, zoom), screenLength);
            for (int x = 0; x < length; ++x) {
                for (int c = 0; c < screenLength; ++c) {
                    const bool inside =
                        ScreenEdge(x, length, zoom) <= c && c < ScreenEdge(x + 1, length, zoom);
                    QVERIFY2(inside == (FramePixelAt(c, length, zoom) == x),
                             qPrintable(QString("zoom %1/%2 length %3 x %4 c %5")
                                            .arg(zoom.num)
                                            .arg(zoom.den)
                                            .arg(length)
                                            .arg(x)
                                            .arg(c)));
                }
                if (!zoom.Reduces()) {
                    QCOMPARE(FrameEdgeAt(ScreenEdge(x, length, zoom), length, zoom), x);
                }
            }
        }
    }
}

void ZoomModelTest::zoomStepsRunTheRange() {
    // Zoom In from the smallest zoom passes 100% and stops at 32x; Zoom Out walks back the same
    // steps; a zoom between steps (one from Fit) goes to its neighbours.
    std::vector<Zoom> up{kMinZoom};
    while (up.back() < kMaxZoom) {
        const Zoom next = ZoomInStep(up.back());
        QVERIFY(up.back() < next);
        up.push_back(next);
    }
    QVERIFY(std::find(up.begin(), up.end(), Zoom{1, 1}) != up.end());
    QCOMPARE(ZoomInStep(kMaxZoom), kMaxZoom);
    QCOMPARE(ZoomOutStep(kMinZoom), kMinZoom);
    for (size_t i = up.size() - 1; i > 0; --i) {
        QCOMPARE(ZoomOutStep(up[i]), up[i - 1]);
    }
    const Zoom fit{4, 15};  // between 1/4 and 1/3
    QCOMPARE(ZoomInStep(fit), (Zoom{1, 3}));
    QCOMPARE(ZoomOutStep(fit), (Zoom{1, 4}));
}

void ZoomModelTest::fitZoom_data() {
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<QSize>("area");
    QTest::addColumn<Zoom>("zoom");
    QTest::newRow("12 MP in 1200 x 800: the height limits")
        << QSize(4000, 3000) << QSize(1200, 800) << Zoom{4, 15};
    QTest::newRow("wide: the width limits") << QSize(3000, 500) << QSize(1000, 800) << Zoom{1, 3};
    QTest::newRow("smaller than the area: 100%")
        << QSize(300, 200) << QSize(1000, 800) << Zoom{1, 1};
    QTest::newRow("exactly the area") << QSize(1000, 800) << QSize(1000, 800) << Zoom{1, 1};
    QTest::newRow("huge: never below 1/16")
        << QSize(100000, 100) << QSize(1000, 800) << Zoom{1, 16};
}

void ZoomModelTest::fitZoomWhole_data() {
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<QSize>("area");
    QTest::addColumn<Zoom>("zoom");
    QTest::newRow("16 x 12 in 1000 x 500: the height limits, 41x rounds down to 32x")
        << QSize(16, 12) << QSize(1000, 500) << Zoom{32, 1};
    QTest::newRow("300 x 200 in 1000 x 800: 3x, not 3.33x")
        << QSize(300, 200) << QSize(1000, 800) << Zoom{3, 1};
    QTest::newRow("wide: the width limits") << QSize(400, 10) << QSize(1000, 800) << Zoom{2, 1};
    QTest::newRow("under twice the area: 100%")
        << QSize(600, 500) << QSize(1000, 800) << Zoom{1, 1};
    QTest::newRow("larger than the area: reduced as Fit reduces")
        << QSize(4000, 3000) << QSize(1200, 800) << Zoom{4, 15};
}

void ZoomModelTest::fitZoomWhole() {
    QFETCH(QSize, frame);
    QFETCH(QSize, area);
    QFETCH(Zoom, zoom);
    QCOMPARE(FitZoomWhole(frame.width(), frame.height(), area.width(), area.height()), zoom);
    QVERIFY(ScreenLength(frame.width(), zoom) <= area.width());
    QVERIFY(ScreenLength(frame.height(), zoom) <= area.height());
}

void ZoomModelTest::fitZoom() {
    QFETCH(QSize, frame);
    QFETCH(QSize, area);
    QFETCH(Zoom, zoom);
    QCOMPARE(FitZoom(frame.width(), frame.height(), area.width(), area.height()), zoom);
    if (kMinZoom < zoom) {
        // The fitted picture fills the area along one side and stays inside it along both.
        const int w = ScreenLength(frame.width(), zoom);
        const int h = ScreenLength(frame.height(), zoom);
        QVERIFY(w <= area.width() && h <= area.height());
        QVERIFY(w == std::min(area.width(), frame.width()) ||
                h == std::min(area.height(), frame.height()));
    }
}

void ZoomModelTest::anchoredScrollKeepsThePixelUnderThePointer_data() {
    QTest::addColumn<Zoom>("from");
    QTest::addColumn<Zoom>("to");
    QTest::newRow("100% to 7x") << Zoom{1, 1} << Zoom{7, 1};
    QTest::newRow("7x to 3/2") << Zoom{7, 1} << Zoom{3, 2};
    QTest::newRow("3/2 to 32x") << Zoom{3, 2} << Zoom{32, 1};
    QTest::newRow("1/3 to 7x") << Zoom{1, 3} << Zoom{7, 1};
    QTest::newRow("7x to 1/3") << Zoom{7, 1} << Zoom{1, 3};
    QTest::newRow("2/3 to 1/16") << Zoom{2, 3} << Zoom{1, 16};
}

void ZoomModelTest::anchoredScrollKeepsThePixelUnderThePointer() {
    QFETCH(Zoom, from);
    QFETCH(Zoom, to);
    const int length = 20000;  // long enough that no scroll is clamped
    const int viewport = 600;
    for (int pointer : {0, 1, 299, 599}) {
        const int scroll = ScreenLength(length, from) / 2 - 300;
        const int x = FramePixelAt(scroll + pointer, length, from);
        const int after = AnchoredScroll(scroll, pointer, viewport, length, from, to);
        const int c = after + pointer;
        if (to.Reduces()) {
            QCOMPARE(c, ReducedPixelOf(x, length, to));
        } else {
            QCOMPARE(FramePixelAt(c, length, to), x);
        }
    }
    // Near the ends the scroll stays within its range.
    const int end = std::max(0, ScreenLength(length, to) - viewport);
    for (int scroll : {0, ScreenLength(length, from) - viewport}) {
        for (int pointer : {0, viewport - 1}) {
            const int after = AnchoredScroll(scroll, pointer, viewport, length, from, to);
            QVERIFY(0 <= after && after <= end);
        }
    }
    // A short picture does not scroll at all.
    QCOMPARE(AnchoredScroll(0, 10, viewport, 10, from, to), 0);
}

void ZoomModelTest::reducedPictureIsThePlainAreaMean_data() {
    QTest::addColumn<Zoom>("zoom");
    QTest::addColumn<bool>("grey");
    for (const Zoom& zoom : kAwkwardZooms) {
        if (!zoom.Reduces()) {
            continue;
        }
        for (bool grey : {false, true}) {
            QTest::addRow("%d/%d %s", zoom.num, zoom.den, grey ? "grey" : "colour") << zoom << grey;
        }
    }
}

void ZoomModelTest::reducedPictureIsThePlainAreaMean() {
    QFETCH(Zoom, zoom);
    QFETCH(bool, grey);
    // Odd sizes, so the last screen pixels take the leftover frame pixels and rows are padded.
    const int width = 101, height = 53;
    const ptrdiff_t stride = 3 * width + width % 4;
    const std::vector<uint8_t> pixels = Noise(size_t(width) * height * (grey ? 1 : 3), 77);
    const int sw = ScreenLength(width, zoom), sh = ScreenLength(height, zoom);

    // The oracle: screen pixel (c, r) is the mean, rounded half up, of the frame pixels whose
    // centres fall in it, floor((x + 1/2) s), the last screen pixel taking any past the end.
    const auto into = [&](int x, int screenLength) {
        return std::min<int>(int((2 * int64_t(x) + 1) * zoom.num / (2 * int64_t(zoom.den))),
                             screenLength - 1);
    };
    std::vector<uint32_t> sum(size_t(sw) * sh * 3), count(size_t(sw) * sh);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const size_t s = size_t(into(y, sh)) * sw + size_t(into(x, sw));
            ++count[s];
            for (int k = 0; k < 3; ++k) {
                sum[3 * s + k] +=
                    grey ? pixels[size_t(y) * width + x] : pixels[(size_t(y) * width + x) * 3 + k];
            }
        }
    }
    std::vector<uint32_t> expected(size_t(sw) * sh);
    for (size_t s = 0; s < expected.size(); ++s) {
        const uint32_t n = count[s];
        QVERIFY(n > 0);
        const auto mean = [&](int k) { return (sum[3 * s + k] + n / 2) / n; };
        expected[s] = 0xff000000u | mean(2) << 16 | mean(1) << 8 | mean(0);
    }

    // Every thread count gives the oracle's picture, and the display rows the fill's bytes.
    for (int threads : {1, 2, 3, 8}) {
        CBlockPool pool;
        pool.SetThreadCount(threads);
        std::vector<uint8_t> display(size_t(stride) * height, 0xEE);
        std::vector<uint32_t> screen(size_t(sw) * sh, 0);
        ComposeScreen({display.data(), stride, width, height}, pixels.data(), grey, zoom,
                      {screen.data(), sw}, pool);
        QVERIFY2(screen == expected, qPrintable(QString("threads %1").arg(threads)));
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                for (int k = 0; k < 3; ++k) {
                    const uint8_t want = grey ? pixels[size_t(y) * width + x]
                                              : pixels[(size_t(y) * width + x) * 3 + k];
                    QCOMPARE(display[size_t(y) * stride + 3 * x + k], want);
                }
            }
            QCOMPARE(display[size_t(y) * stride + 3 * width], uint8_t(0xEE));
        }
        // The plain reduction of the filled display rows agrees.
        std::vector<uint32_t> plain(screen.size(), 0);
        ReduceDisplayRows({display.data(), stride, width, height}, zoom, {plain.data(), sw}, 0, sh);
        QVERIFY(plain == expected);
    }
}

void ZoomModelTest::compositionAtOneHundredPercentKeepsEveryPixel() {
    // At 100% and when magnifying the screen image is the picture itself, pixel for pixel.
    const int width = 37, height = 70;
    const ptrdiff_t stride = 3 * width + width % 4;
    const std::vector<uint8_t> pixels = Noise(size_t(width) * height * 3, 5);
    for (const Zoom& zoom : {Zoom{1, 1}, Zoom{7, 1}}) {
        QCOMPARE(ScreenImageLength(width, zoom), width);
        for (int threads : {1, 4}) {
            CBlockPool pool;
            pool.SetThreadCount(threads);
            std::vector<uint8_t> display(size_t(stride) * height);
            std::vector<uint32_t> screen(size_t(width) * height);
            ComposeScreen({display.data(), stride, width, height}, pixels.data(), false, zoom,
                          {screen.data(), width}, pool);
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    const uint8_t* p = &pixels[(size_t(y) * width + x) * 3];
                    QCOMPARE(screen[size_t(y) * width + x],
                             0xff000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]);
                }
            }
        }
    }
}

QTEST_APPLESS_MAIN(ZoomModelTest)
#include "ZoomModelTest.moc"
