// Canvases and bitmaps: start image, exact one-pixel lines, 1:1 and scaled bitmap copies with
// clipping, held-back updates in batches, and bitmaps that keep what the canvas held.
#include "ui_test_helpers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPaintEvent>

#include <functional>
#include <set>
#include <utility>
#include <vector>

// Suites are named platform_* so that ctest -R platform selects them.
using platform_canvas = UiTest;

namespace {

const char* kCanvases = R"({"panels":[{"resource":1,"width":200,"height":120,"controls":[
  {"id":2,"kind":"canvas","x":0,"y":0,"width":40,"height":30,"background":"#102030","pen_color":"#ff0000"},
  {"id":3,"kind":"canvas","x":50,"y":0,"width":16,"height":12,"background":"#000000"},
  {"id":4,"kind":"button","label":"b","x":100,"y":0,"width":40,"height":20}]}]})";

constexpr int kBackground = 0x102030;

int Pixel(int panel, int control, int x, int y) {
    int c = -1;
    EXPECT_EQ(CanvasGetPixel(panel, control, MakePoint(x, y), &c), UI_OK) << x << "," << y;
    return c;
}

// Every pixel of the canvas with the given colour.
std::set<std::pair<int, int>> PixelsOf(int panel, int control, int colour) {
    std::set<std::pair<int, int>> found;
    const QImage* image = GetCanvasImage(panel, control);
    for (int y = 0; y < image->height(); ++y)
        for (int x = 0; x < image->width(); ++x)
            if (static_cast<int>(image->pixel(x, y) & 0xffffff) == colour) found.insert({x, y});
    return found;
}

// A bitmap whose pixel (x, y) is 0x00xxyy, taken from canvas 3 (16 x 12).
int PatternBitmap(int panel) {
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x) {
            SetCtrlAttribute(panel, 3, ATTR_PEN_COLOR, (x << 8) | y);
            CanvasDrawLine(panel, 3, MakePoint(x, y), MakePoint(x, y));
        }
    int bitmap = 0;
    EXPECT_EQ(GetCtrlBitmap(panel, 3, 0, &bitmap), UI_OK);
    return bitmap;
}

} // namespace

TEST_F(platform_canvas, StartsWithBackgroundAndPictureFromBesideTheResource) {
    std::string dir = TempDir();
    QImage picture(3, 2, QImage::Format_RGB32);
    picture.fill(QColor(0x11, 0x22, 0x33));
    picture.setPixel(2, 1, qRgb(0xaa, 0xbb, 0xcc));
    ASSERT_TRUE(picture.save(QString::fromStdString(dir + "/pic.png")));
    WriteText(dir, "panels.uir", R"({"panels":[{"resource":1,"width":20,"height":20,"controls":[
        {"id":2,"kind":"canvas","x":0,"y":0,"width":10,"height":10,"background":"#405060","image":"pic.png"}]}]})");
    int panel = LoadPanel(0, (dir + "/panels.uir").c_str(), 1);
    ASSERT_GT(panel, 0);
    EXPECT_EQ(Pixel(panel, 2, 0, 0), 0x112233);
    EXPECT_EQ(Pixel(panel, 2, 2, 1), 0xaabbcc);
    EXPECT_EQ(Pixel(panel, 2, 3, 0), 0x405060);
    EXPECT_EQ(Pixel(panel, 2, 9, 9), 0x405060);
    EXPECT_EQ(GetCanvasImage(panel, 2)->size(), QSize(10, 10));
    EXPECT_EQ(GetCanvasImage(panel, 2)->format(), QImage::Format_RGB32);
    int c = 0;
    EXPECT_EQ(CanvasGetPixel(panel, 2, MakePoint(10, 0), &c), UI_ERR_ATTRIBUTE);
    EXPECT_EQ(CanvasGetPixel(panel, 2, MakePoint(0, -1), &c), UI_ERR_ATTRIBUTE);
}

TEST_F(platform_canvas, APictureWithTransparencyIsPaintedOverTheBackground) {
    std::string dir = TempDir();
    QImage picture(4, 2, QImage::Format_ARGB32);
    picture.fill(qRgba(0x10, 0x20, 0x30, 0xff));
    picture.setPixel(1, 1, qRgba(0xf0, 0x00, 0x00, 0x80));
    picture.setPixel(3, 0, qRgba(0x00, 0x00, 0x00, 0x00));
    ASSERT_TRUE(picture.save(QString::fromStdString(dir + "/pic.png")));
    const std::string uir = WriteText(dir, "panels.uir", R"({"panels":[{"resource":1,"width":20,"height":20,"controls":[
        {"id":2,"kind":"canvas","x":0,"y":0,"width":6,"height":6,"background":"#405060","image":"pic.png"}]}]})");
    const int panel = LoadPanel(0, uir.c_str(), 1);
    ASSERT_GT(panel, 0);
    QImage expected(6, 6, QImage::Format_RGB32);
    expected.fill(QColor(0x40, 0x50, 0x60));
    {
        QPainter painter(&expected);
        painter.drawImage(0, 0, QImage(QString::fromStdString(dir + "/pic.png")));
    }
    EXPECT_EQ(*GetCanvasImage(panel, 2), expected);
    EXPECT_EQ(Pixel(panel, 2, 3, 0), 0x405060);
    EXPECT_EQ(Pixel(panel, 2, 0, 0), 0x102030);
}

TEST_F(platform_canvas, ADecodedPictureBesideThePngIsUsedOnlyWhileItMatchesIt) {
    std::string dir = TempDir();
    const QString png = QString::fromStdString(dir + "/pic.png");
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(QColor(0x11, 0x22, 0x33));
    ASSERT_TRUE(picture.save(png));
    ASSERT_TRUE(WriteDecodedPicture(png.toUtf8().constData()));
    const std::string uir = WriteText(dir, "panels.uir", R"({"panels":[{"resource":1,"width":20,"height":20,"controls":[
        {"id":2,"kind":"canvas","x":0,"y":0,"width":10,"height":10,"background":"#405060","image":"pic.png"}]}]})");
    int panel = LoadPanel(0, uir.c_str(), 1);
    ASSERT_GT(panel, 0);
    EXPECT_EQ(*GetCanvasImage(panel, 2), [&] {
        QImage expected(10, 10, QImage::Format_RGB32);
        expected.fill(QColor(0x40, 0x50, 0x60));
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x) expected.setPixel(x, y, qRgb(0x11, 0x22, 0x33));
        return expected;
    }());

    // The copy's pixels are what a panel shows while its header names the PNG's bytes: the run-time
    // copies them rather than decode. The copy is changed by hand to tell the two apart.
    const std::string decoded = dir + "/pic.png.pixels";
    std::string bytes = ReadText(decoded);
    ASSERT_GT(bytes.size(), 48u + 4);
    bytes[48] = '\x77'; // blue of the first pixel, in the machine's byte order of 0xAARRGGBB
    WriteText(dir, "pic.png.pixels", bytes);
    panel = LoadPanel(0, uir.c_str(), 1);
    EXPECT_EQ(Pixel(panel, 2, 0, 0), 0x112277);
    EXPECT_EQ(Pixel(panel, 2, 1, 0), 0x112233);

    // A PNG drawn anew wins over the copy made from the old one.
    picture.fill(QColor(0x99, 0x88, 0x77));
    ASSERT_TRUE(picture.save(png));
    panel = LoadPanel(0, uir.c_str(), 1);
    EXPECT_EQ(Pixel(panel, 2, 0, 0), 0x998877);

    // So does the PNG over a copy cut short.
    ASSERT_TRUE(WriteDecodedPicture(png.toUtf8().constData()));
    bytes = ReadText(decoded);
    bytes[48] = '\x00';
    WriteText(dir, "pic.png.pixels", bytes.substr(0, bytes.size() - 1));
    panel = LoadPanel(0, uir.c_str(), 1);
    EXPECT_EQ(Pixel(panel, 2, 0, 0), 0x998877);
    EXPECT_EQ(Pixel(panel, 2, 3, 2), 0x998877);
    EXPECT_FALSE(WriteDecodedPicture((dir + "/missing.png").c_str()));
}

TEST_F(platform_canvas, AnInstalledTreeTakesTheDecodedPictureFromTheArchitecturesDataFolder) {
    // The folder is lib/.../qobrista beside the executable's bin folder, never share/.
    const QDir exeDir(QCoreApplication::applicationDirPath());
    const QString folder = QString::fromStdString(DecodedPictureFolder());
    EXPECT_TRUE(QDir::isAbsolutePath(folder)) << folder.toStdString();
    const QString relative = exeDir.relativeFilePath(folder);
    EXPECT_TRUE(relative.startsWith(QStringLiteral("../lib/")) && relative.endsWith(QStringLiteral("/qobrista")))
        << relative.toStdString();

    // A PNG in the data folder with no copy beside it: the copy in that folder is what is shown
    // (changed by hand to tell it from the PNG). The name is the test folder's own, since the
    // build's folder is shared with the other tests.
    const std::string dir = TempDir();
    const QString name = QStringLiteral("pic-%1.png").arg(QFileInfo(QString::fromStdString(dir)).fileName());
    const QString png = QDir(QString::fromStdString(dir)).filePath(name);
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(QColor(0x11, 0x22, 0x33));
    ASSERT_TRUE(picture.save(png));
    ASSERT_TRUE(WriteDecodedPicture(png.toUtf8().constData()));
    std::string bytes = ReadText((png + QStringLiteral(".pixels")).toStdString());
    ASSERT_GT(bytes.size(), 48u + 4);
    ASSERT_TRUE(QFile::remove(png + QStringLiteral(".pixels")));
    bytes[48] = '\x77';
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString installed = QDir(folder).filePath(name + QStringLiteral(".pixels"));
    struct Remove {
        QString path;
        ~Remove() { QFile::remove(path); }
    } remove{installed};
    WriteText(folder.toStdString(), (name + QStringLiteral(".pixels")).toStdString(), bytes);
    const std::string uir = WriteText(dir, "panels.uir", R"({"panels":[{"resource":1,"width":20,"height":20,"controls":[
        {"id":2,"kind":"canvas","x":0,"y":0,"width":10,"height":10,"background":"#405060","image":")" +
        name.toStdString() + R"("}]}]})");
    int panel = LoadPanel(0, uir.c_str(), 1);
    ASSERT_GT(panel, 0);
    EXPECT_EQ(Pixel(panel, 2, 0, 0), 0x112277);
    EXPECT_EQ(Pixel(panel, 2, 1, 0), 0x112233);

    // A copy beside the PNG comes first, and a PNG drawn anew wins over both.
    ASSERT_TRUE(WriteDecodedPicture(png.toUtf8().constData()));
    panel = LoadPanel(0, uir.c_str(), 1);
    EXPECT_EQ(Pixel(panel, 2, 0, 0), 0x112233);
    ASSERT_TRUE(QFile::remove(png + QStringLiteral(".pixels")));
    picture.fill(QColor(0x99, 0x88, 0x77));
    ASSERT_TRUE(picture.save(png));
    panel = LoadPanel(0, uir.c_str(), 1);
    EXPECT_EQ(Pixel(panel, 2, 0, 0), 0x998877);
}

TEST_F(platform_canvas, StraightLinesCoverExactlyTheirPixelsIncludingBothEnds) {
    int panel = LoadJson(kCanvases);
    ASSERT_GT(panel, 0);
    using Pixels = std::set<std::pair<int, int>>;
    const struct {
        UiPoint from, to;
        Pixels expected;
    } cases[] = {
        {{3, 5}, {7, 5}, {{3, 5}, {4, 5}, {5, 5}, {6, 5}, {7, 5}}},
        {{7, 6}, {3, 6}, {{3, 6}, {4, 6}, {5, 6}, {6, 6}, {7, 6}}},
        {{2, 2}, {2, 5}, {{2, 2}, {2, 3}, {2, 4}, {2, 5}}},
        {{10, 10}, {13, 13}, {{10, 10}, {11, 11}, {12, 12}, {13, 13}}},
        {{13, 10}, {10, 13}, {{13, 10}, {12, 11}, {11, 12}, {10, 13}}},
        {{20, 20}, {20, 20}, {{20, 20}}},
        // Clipped at the edges: only what lies on the canvas.
        {{-3, 0}, {1, 0}, {{0, 0}, {1, 0}}},
        {{38, 29}, {45, 29}, {{38, 29}, {39, 29}}},
        {{39, -2}, {39, 1}, {{39, 0}, {39, 1}}},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(CanvasDrawLine(panel, 2, c.from, c.to), UI_OK);
        EXPECT_EQ(PixelsOf(panel, 2, 0xff0000), c.expected)
            << "(" << c.from.x << "," << c.from.y << ")-(" << c.to.x << "," << c.to.y << ")";
        QImage* image = const_cast<QImage*>(GetCanvasImage(panel, 2));
        image->fill(0xff000000u | kBackground);
    }
}

TEST_F(platform_canvas, SlopedLinesAreUnbrokenAndWithoutAntialiasing) {
    int panel = LoadJson(kCanvases);
    ASSERT_GT(panel, 0);
    const std::pair<UiPoint, UiPoint> lines[] = {
        {{1, 1}, {30, 9}}, {{30, 9}, {1, 1}}, {{5, 28}, {9, 2}}, {{0, 29}, {39, 0}}};
    for (const auto& [from, to] : lines) {
        ASSERT_EQ(CanvasDrawLine(panel, 2, from, to), UI_OK);
        auto pixels = PixelsOf(panel, 2, 0xff0000);
        const int dx = std::abs(to.x - from.x), dy = std::abs(to.y - from.y);
        EXPECT_EQ(static_cast<int>(pixels.size()), std::max(dx, dy) + 1);
        EXPECT_TRUE(pixels.count({from.x, from.y}));
        EXPECT_TRUE(pixels.count({to.x, to.y}));
        // One pixel per step along the longer axis, each touching the one before.
        std::set<int> majors;
        for (auto [x, y] : pixels) majors.insert(dx >= dy ? x : y);
        EXPECT_EQ(static_cast<int>(majors.size()), std::max(dx, dy) + 1);
        // Nothing but pen and background: no blended pixels.
        EXPECT_EQ(PixelsOf(panel, 2, kBackground).size() + pixels.size(), 40u * 30u);
        const_cast<QImage*>(GetCanvasImage(panel, 2))->fill(0xff000000u | kBackground);
    }
}

TEST_F(platform_canvas, PenColourIsAnAttributeOfTheCanvas) {
    int panel = LoadJson(kCanvases);
    ASSERT_GT(panel, 0);
    int pen = 0;
    ASSERT_EQ(GetCtrlAttribute(panel, 2, ATTR_PEN_COLOR, &pen), UI_OK);
    EXPECT_EQ(pen, 0xff0000);
    ASSERT_EQ(SetCtrlAttribute(panel, 2, ATTR_PEN_COLOR, 0x123456), UI_OK);
    ASSERT_EQ(CanvasDrawLine(panel, 2, MakePoint(4, 4), MakePoint(4, 4)), UI_OK);
    EXPECT_EQ(Pixel(panel, 2, 4, 4), 0x123456);
    EXPECT_EQ(CanvasDrawLine(panel, 4, MakePoint(0, 0), MakePoint(1, 1)), UI_ERR_ATTRIBUTE);
}

TEST_F(platform_canvas, BitmapsCopyOneToOneAndClipToBothImages) {
    int panel = LoadJson(kCanvases);
    ASSERT_GT(panel, 0);
    int bitmap = PatternBitmap(panel);
    ASSERT_GT(bitmap, 0);
    const struct {
        const char* what;
        UiRect source, destination;
    } cases[] = {
        {"inside", MakeRect(3, 2, 5, 4), MakeRect(10, 20, 5, 4)},
        {"past the canvas's right and bottom", MakeRect(0, 0, 12, 16), MakeRect(25, 30, 12, 16)},
        {"before the canvas's left and top", MakeRect(2, 2, 6, 6), MakeRect(-3, -2, 6, 6)},
        {"past the bitmap's edges", MakeRect(8, 12, 10, 10), MakeRect(1, 1, 10, 10)},
        {"before the bitmap's corner", MakeRect(-2, -3, 5, 6), MakeRect(10, 10, 5, 6)},
    };
    const QImage& pattern = *GetBitmapImage(bitmap);
    for (const auto& c : cases) {
        QImage* canvas = const_cast<QImage*>(GetCanvasImage(panel, 2));
        canvas->fill(0xff000000u | kBackground);
        ASSERT_EQ(CanvasDrawBitmap(panel, 2, bitmap, c.source, c.destination), UI_OK) << c.what;
        // Each canvas pixel either comes from the matching bitmap pixel or is untouched.
        for (int y = 0; y < canvas->height(); ++y)
            for (int x = 0; x < canvas->width(); ++x) {
                const int sx = x - c.destination.left + c.source.left;
                const int sy = y - c.destination.top + c.source.top;
                const bool inDestination = x >= c.destination.left && x < c.destination.left + c.destination.width &&
                                           y >= c.destination.top && y < c.destination.top + c.destination.height;
                const bool inBitmap = sx >= 0 && sy >= 0 && sx < pattern.width() && sy < pattern.height();
                const int expected = inDestination && inBitmap ? static_cast<int>(pattern.pixel(sx, sy) & 0xffffff)
                                                               : kBackground;
                ASSERT_EQ(Pixel(panel, 2, x, y), expected) << c.what << " at " << x << "," << y;
            }
    }
}

TEST_F(platform_canvas, BitmapsOfAnotherSizeAreScaled) {
    int panel = LoadJson(kCanvases);
    ASSERT_GT(panel, 0);
    int bitmap = PatternBitmap(panel);
    // 2 x 2 source pixels become 4 x 4 blocks of 2 x 2.
    ASSERT_EQ(CanvasDrawBitmap(panel, 2, bitmap, MakeRect(5, 6, 2, 2), MakeRect(10, 20, 4, 4)), UI_OK);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(Pixel(panel, 2, 20 + x, 10 + y), ((6 + x / 2) << 8) | (5 + y / 2)) << x << "," << y;
    EXPECT_EQ(Pixel(panel, 2, 19, 10), kBackground);
    EXPECT_EQ(Pixel(panel, 2, 24, 10), kBackground);
    EXPECT_EQ(Pixel(panel, 2, 20, 14), kBackground);
}

TEST_F(platform_canvas, DrawingBitmapsChecksItsHandles) {
    int panel = LoadJson(kCanvases);
    ASSERT_GT(panel, 0);
    const UiRect r = MakeRect(0, 0, 2, 2);
    EXPECT_EQ(CanvasDrawBitmap(panel, 2, 0, r, r), UI_ERR_BITMAP);
    EXPECT_EQ(CanvasDrawBitmap(panel, 2, GetBitmapCount() + 1, r, r), UI_ERR_BITMAP);
    int bitmap = 0;
    ASSERT_EQ(GetCtrlBitmap(panel, 2, 0, &bitmap), UI_OK);
    EXPECT_EQ(CanvasDrawBitmap(panel, 4, bitmap, r, r), UI_ERR_ATTRIBUTE);
    EXPECT_EQ(CanvasDrawBitmap(panel, 99, bitmap, r, r), UI_ERR_CONTROL);
    EXPECT_EQ(CanvasDrawBitmap(panel + 50, 2, bitmap, r, r), UI_ERR_PANEL);
}

TEST_F(platform_canvas, ControlBitmapsAreCopiesThatLaterDrawingLeavesAlone) {
    int panel = LoadJson(kCanvases);
    ASSERT_GT(panel, 0);
    const int before = GetBitmapCount();
    int first = 0, second = 0;
    ASSERT_EQ(GetCtrlBitmap(panel, 2, 0, &first), UI_OK);
    ASSERT_EQ(CanvasDrawLine(panel, 2, MakePoint(0, 0), MakePoint(39, 0)), UI_OK);
    ASSERT_EQ(GetCtrlBitmap(panel, 2, 0, &second), UI_OK);
    ASSERT_EQ(CanvasDrawLine(panel, 2, MakePoint(0, 1), MakePoint(39, 1)), UI_OK);
    EXPECT_GT(first, 0);
    EXPECT_NE(first, second);
    EXPECT_EQ(GetBitmapCount(), before + 2);

    const QImage* a = GetBitmapImage(first);
    const QImage* b = GetBitmapImage(second);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->size(), QSize(40, 30));
    EXPECT_EQ(a->pixel(5, 0) & 0xffffff, static_cast<QRgb>(kBackground));
    EXPECT_EQ(b->pixel(5, 0) & 0xffffff, 0xff0000u);
    EXPECT_EQ(b->pixel(5, 1) & 0xffffff, static_cast<QRgb>(kBackground));

    // Drawing a bitmap back gives the canvas its old content.
    ASSERT_EQ(CanvasDrawBitmap(panel, 2, first, MakeRect(0, 0, 30, 40), MakeRect(0, 0, 30, 40)), UI_OK);
    EXPECT_EQ(Pixel(panel, 2, 5, 0), kBackground);
    EXPECT_EQ(Pixel(panel, 2, 5, 1), kBackground);

    // Other controls are grabbed as they look.
    int button = 0;
    ASSERT_EQ(GetCtrlBitmap(panel, 4, 0, &button), UI_OK);
    EXPECT_EQ(GetBitmapImage(button)->size(), GetCtrlWidget(panel, 4)->size());
}

namespace {

// Counts the paint events that reach a widget.
class PaintCounter : public QObject {
  public:
    int paints = 0;
    QRegion region;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
            region += static_cast<QPaintEvent*>(event)->region();
        }
        return false;
    }
};

} // namespace

TEST_F(platform_canvas, BatchesHoldBackScreenUpdatesUntilTheOutermostEnd) {
    int panel = LoadJson(kCanvases);
    ASSERT_GT(panel, 0);
    ShowAndWait(panel);
    int bitmap = 0;
    ASSERT_EQ(GetCtrlBitmap(panel, 3, 0, &bitmap), UI_OK);
    PaintCounter counter;
    QWidget* canvas = GetCtrlWidget(panel, 2);
    canvas->installEventFilter(&counter);
    ProcessDrawEvents();
    counter.paints = 0;
    counter.region = QRegion();

    // Outside a batch every drawing call asks for its own update.
    int updates = GetCanvasUpdateCount(panel, 2);
    ASSERT_EQ(CanvasDrawLine(panel, 2, MakePoint(0, 0), MakePoint(3, 0)), UI_OK);
    EXPECT_EQ(GetCanvasUpdateCount(panel, 2), updates + 1);
    ProcessDrawEvents();
    EXPECT_GE(counter.paints, 1);

    counter.paints = 0;
    counter.region = QRegion();
    updates = GetCanvasUpdateCount(panel, 2);
    ASSERT_EQ(CanvasStartBatchDraw(panel, 2), UI_OK);
    ASSERT_EQ(CanvasStartBatchDraw(panel, 2), UI_OK);
    ASSERT_EQ(CanvasDrawLine(panel, 2, MakePoint(5, 5), MakePoint(8, 5)), UI_OK);
    ASSERT_EQ(CanvasDrawBitmap(panel, 2, bitmap, MakeRect(0, 0, 4, 4), MakeRect(20, 30, 4, 4)), UI_OK);
    ASSERT_EQ(CanvasEndBatchDraw(panel, 2), UI_OK);
    ASSERT_EQ(CanvasDrawLine(panel, 2, MakePoint(1, 25), MakePoint(1, 28)), UI_OK);
    ProcessDrawEvents();
    EXPECT_EQ(GetCanvasUpdateCount(panel, 2), updates);
    EXPECT_EQ(counter.paints, 0);
    // The image itself is already drawn; only the screen waits.
    EXPECT_EQ(Pixel(panel, 2, 8, 5), 0xff0000);

    ASSERT_EQ(CanvasEndBatchDraw(panel, 2), UI_OK);
    EXPECT_EQ(GetCanvasUpdateCount(panel, 2), updates + 1);
    ProcessDrawEvents();
    EXPECT_GE(counter.paints, 1);
    // The one update covers everything drawn in the batch.
    for (QPoint p : {QPoint(5, 5), QPoint(8, 5), QPoint(30, 20), QPoint(33, 23), QPoint(1, 25), QPoint(1, 28)})
        EXPECT_TRUE(counter.region.contains(p)) << p.x() << "," << p.y();

    // An end without a start changes nothing.
    ASSERT_EQ(CanvasEndBatchDraw(panel, 2), UI_OK);
    EXPECT_EQ(GetCanvasUpdateCount(panel, 2), updates + 1);
    EXPECT_EQ(CanvasStartBatchDraw(panel, 4), UI_ERR_ATTRIBUTE);
    canvas->removeEventFilter(&counter);
}

TEST_F(platform_canvas, CopiesOfPixelsAlreadyThereAskForNoRepaint) {
    int panel = LoadJson(kCanvases);
    ASSERT_GT(panel, 0);
    ShowAndWait(panel);
    const int bitmap = PatternBitmap(panel);
    ASSERT_EQ(CanvasDrawBitmap(panel, 2, bitmap, MakeRect(0, 0, 12, 12), MakeRect(4, 4, 12, 12)), UI_OK);
    PaintCounter counter;
    GetCtrlWidget(panel, 2)->installEventFilter(&counter);
    ProcessDrawEvents();
    counter.paints = 0;

    // The same copy again, alone and in a batch: nothing to show anew.
    const int updates = GetCanvasUpdateCount(panel, 2);
    ASSERT_EQ(CanvasDrawBitmap(panel, 2, bitmap, MakeRect(0, 0, 12, 12), MakeRect(4, 4, 12, 12)), UI_OK);
    ASSERT_EQ(CanvasStartBatchDraw(panel, 2), UI_OK);
    ASSERT_EQ(CanvasDrawBitmap(panel, 2, bitmap, MakeRect(0, 0, 12, 12), MakeRect(4, 4, 12, 12)), UI_OK);
    ASSERT_EQ(CanvasEndBatchDraw(panel, 2), UI_OK);
    ProcessDrawEvents();
    EXPECT_EQ(GetCanvasUpdateCount(panel, 2), updates);
    EXPECT_EQ(counter.paints, 0);

    // One pixel that differs in the last row of the rectangle is copied and repainted.
    SetCtrlAttribute(panel, 2, ATTR_PEN_COLOR, 0x00ff00);
    ASSERT_EQ(CanvasStartBatchDraw(panel, 2), UI_OK);
    ASSERT_EQ(CanvasDrawLine(panel, 2, MakePoint(15, 15), MakePoint(15, 15)), UI_OK);
    ASSERT_EQ(CanvasEndBatchDraw(panel, 2), UI_OK);
    ProcessDrawEvents();
    counter.paints = 0;
    counter.region = QRegion();
    ASSERT_EQ(CanvasDrawBitmap(panel, 2, bitmap, MakeRect(0, 0, 12, 12), MakeRect(4, 4, 12, 12)), UI_OK);
    EXPECT_EQ(Pixel(panel, 2, 15, 15), (11 << 8) | 11);
    EXPECT_EQ(GetCanvasUpdateCount(panel, 2), updates + 2);
    ProcessDrawEvents();
    EXPECT_GE(counter.paints, 1);
    EXPECT_TRUE(counter.region.contains(QPoint(15, 15)));
    GetCtrlWidget(panel, 2)->removeEventFilter(&counter);
}

namespace {

// An LED on a group box's frame, and a button beside it.
const char* kLedOnGroup = R"({"panels":[{"resource":1,"width":240,"height":120,"controls":[
  {"kind":"group","x":4,"y":4,"width":232,"height":112,"label":"Group"},
  {"id":2,"kind":"led","x":12,"y":40,"width":160,"height":24,"label":"Lamp","value":1,
   "on_color":"#00ff00","off_color":"#400000"}]}]})";

} // namespace

TEST_F(platform_canvas, AnLedRepaintsAloneAndOnlyWhenItsColourChanges) {
    int panel = LoadJson(kLedOnGroup);
    ASSERT_GT(panel, 0);
    ShowAndWait(panel);
    QWidget* led = GetCtrlWidget(panel, 2);
    QWidget* client = GetPanelClientWidget(panel);
    QWidget* group = nullptr;
    for (QObject* o : client->children())
        if (o != led && o->isWidgetType()) group = static_cast<QWidget*>(o);
    ASSERT_NE(group, nullptr);
    EXPECT_TRUE(led->testAttribute(Qt::WA_OpaquePaintEvent));
    ProcessDrawEvents();
    const QImage first = client->grab().toImage();

    PaintCounter ledPaints, groupPaints;
    led->installEventFilter(&ledPaints);
    group->installEventFilter(&groupPaints);
    // The colours it already has, and the off colour while it is lit: nothing to repaint.
    ASSERT_EQ(SetCtrlAttribute(panel, 2, ATTR_ON_COLOR, 0x00ff00), UI_OK);
    ASSERT_EQ(SetCtrlAttribute(panel, 2, ATTR_OFF_COLOR, 0x000040), UI_OK);
    ASSERT_EQ(SetCtrlAttribute(panel, 2, ATTR_LABEL_TEXT, "Lamp"), UI_OK);
    ProcessDrawEvents();
    EXPECT_EQ(ledPaints.paints, 0);

    // A new on colour repaints the lamp, and nothing beneath it.
    ASSERT_EQ(SetCtrlAttribute(panel, 2, ATTR_ON_COLOR, 0x0000ff), UI_OK);
    ProcessDrawEvents();
    EXPECT_GE(ledPaints.paints, 1);
    EXPECT_EQ(groupPaints.paints, 0);
    // Around the lamp the screen shows the group box as before; the lamp itself shows the new colour.
    const QImage second = client->grab().toImage();
    const QRect lamp = led->geometry();
    int changed = 0;
    for (int y = 0; y < first.height(); ++y)
        for (int x = 0; x < first.width(); ++x)
            if (first.pixel(x, y) != second.pixel(x, y)) {
                ++changed;
                EXPECT_TRUE(lamp.contains(x, y)) << x << "," << y;
            }
    EXPECT_GT(changed, 0);
    EXPECT_EQ(second.pixel(lamp.left() + 12, lamp.center().y()) & 0xffffff, 0x0000ffu);
    // The lamp stands on what the group box draws there, not on a plain window colour.
    const QImage bare = group->grab().toImage();
    const QPoint corner = lamp.topLeft() - group->pos() + QPoint(lamp.width() - 2, 1);
    EXPECT_EQ(second.pixel(lamp.topLeft() + QPoint(lamp.width() - 2, 1)), bare.pixel(corner));
    led->removeEventFilter(&ledPaints);
    group->removeEventFilter(&groupPaints);
}

// Where the lamp does not draw, an LED shows exactly what lies beneath it: a group box's inside, its
// frame line, its title, or plain window, whichever it stands on.
TEST_F(platform_canvas, AnLedShowsWhatLiesBeneathItExactly) {
    struct Case {
        const char* name;
        int x, y, width, height;
    };
    const Case cases[] = {
        {"inside the box", 12, 40, 160, 24},
        {"across the frame line", 0, 60, 40, 24},
        {"over the title", 8, 0, 120, 24},
        {"beside the box", 238, 40, 40, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string json = std::string(R"({"panels":[{"resource":1,"width":300,"height":120,"controls":[
          {"kind":"group","x":4,"y":4,"width":232,"height":112,"label":"Group title"},
          {"id":2,"kind":"led","x":)") + std::to_string(c.x) + R"(,"y":)" + std::to_string(c.y) +
                                 R"(,"width":)" + std::to_string(c.width) + R"(,"height":)" +
                                 std::to_string(c.height) + R"(,"value":1}]}]})";
        const int panel = LoadJson(json.c_str());
        ASSERT_GT(panel, 0);
        ShowAndWait(panel);
        ProcessDrawEvents();
        QWidget* led = GetCtrlWidget(panel, 2);
        QWidget* client = GetPanelClientWidget(panel);
        const QImage shown = client->grab().toImage();
        ASSERT_EQ(SetCtrlAttribute(panel, 2, ATTR_VISIBLE, 0), UI_OK);
        ProcessDrawEvents();
        const QImage beneath = client->grab().toImage();
        // The lamp is a circle at the left as high as the LED; the rest of the LED is backdrop.
        const QRect area = led->geometry();
        int compared = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left() + area.height() + 2; x <= area.right(); ++x, ++compared)
                ASSERT_EQ(shown.pixel(x, y), beneath.pixel(x, y)) << x << "," << y;
        EXPECT_GT(compared, 0);
        DiscardPanel(panel);
    }
}

TEST_F(platform_canvas, AGridOfCellsDrawsWhatOneFillPerCellDraws) {
    // Two identical canvases: one gets a fill per cell, the other the grid in one call.
    const char* twin = R"({"panels":[{"resource":1,"width":100,"height":40,"controls":[
      {"id":2,"kind":"canvas","x":0,"y":0,"width":40,"height":30,"background":"#102030"},
      {"id":3,"kind":"canvas","x":50,"y":0,"width":40,"height":30,"background":"#102030"}]}]})";
    struct Case {
        const char* what;
        int left, top, cellWidth, cellHeight, columns, rows;
    };
    const Case cases[] = {
        {"inside, square cells", 2, 3, 2, 2, 8, 5},
        {"inside, wide cells", 0, 0, 5, 1, 8, 30},
        {"over the right and bottom edges", 30, 22, 3, 3, 6, 4},
        {"over the left and top edges", -5, -4, 4, 2, 5, 6},
        {"wholly outside", 41, 0, 2, 2, 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int panel = LoadJson(twin);
        ASSERT_GT(panel, 0);
        std::vector<int> colours(static_cast<std::size_t>(c.columns * c.rows));
        for (std::size_t i = 0; i < colours.size(); ++i) colours[i] = static_cast<int>((i * 0x2468ac + 0x13579b) & 0xffffff);
        for (int r = 0; r < c.rows; ++r)
            for (int k = 0; k < c.columns; ++k)
                ASSERT_EQ(CanvasFillRect(panel, 2,
                                         MakeRect(c.top + r * c.cellHeight, c.left + k * c.cellWidth, c.cellHeight,
                                                  c.cellWidth),
                                         colours[static_cast<std::size_t>(r * c.columns + k)]),
                          UI_OK);
        ASSERT_EQ(CanvasFillCells(panel, 3, MakePoint(c.left, c.top), c.cellWidth, c.cellHeight, c.columns, c.rows,
                                  colours.data()),
                  UI_OK);
        EXPECT_EQ(*GetCanvasImage(panel, 3), *GetCanvasImage(panel, 2));
    }
    const int panel = LoadJson(twin);
    const int one = 0xffffff;
    EXPECT_EQ(CanvasFillCells(panel, 4, MakePoint(0, 0), 1, 1, 1, 1, &one), UI_ERR_CONTROL);
    EXPECT_EQ(CanvasFillCells(panel + 100, 2, MakePoint(0, 0), 1, 1, 1, 1, &one), UI_ERR_PANEL);
    EXPECT_EQ(CanvasFillCells(panel, 2, MakePoint(0, 0), 1, 1, 1, 1, nullptr), UI_ERR_ATTRIBUTE);
}

TEST_F(platform_canvas, AGridOfTilesDrawsWhatOneCopyPerTileDraws) {
    // Canvas 2 gets one CanvasDrawBitmap per tile, canvas 3 the grids; both get every other drawing.
    // The grids remember what they drew, so the steps mix them with drawings that cover some tiles.
    const char* twin = R"({"panels":[{"resource":1,"width":200,"height":60,"controls":[
      {"id":2,"kind":"canvas","x":0,"y":0,"width":60,"height":50,"background":"#102030","pen_color":"#00ff00"},
      {"id":3,"kind":"canvas","x":70,"y":0,"width":60,"height":50,"background":"#102030","pen_color":"#00ff00"},
      {"id":5,"kind":"canvas","x":140,"y":0,"width":32,"height":24,"background":"#000000"}]}]})";
    const int panel = LoadJson(twin);
    ASSERT_GT(panel, 0);
    // Two bitmaps that agree on their left half: a new source there changes nothing on the canvas.
    int bitmaps[2] = {};
    for (int b = 0; b < 2; ++b) {
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 32; ++x) {
                SetCtrlAttribute(panel, 5, ATTR_PEN_COLOR, x < 16 ? (x << 16 | y << 8) : (x << 16 | y << 8 | (b + 1) * 60));
                CanvasDrawLine(panel, 5, MakePoint(x, y), MakePoint(x, y));
            }
        ASSERT_EQ(GetCtrlBitmap(panel, 5, 0, &bitmaps[b]), UI_OK);
    }
    struct Grid {
        int bitmap, left, top, pitchX, pitchY, w, h, columns, rows;
        unsigned seed;
    };
    auto drawGrid = [&](const Grid& g) {
        std::vector<UiPoint> sources;
        unsigned seed = g.seed;
        for (int i = 0; i < g.columns * g.rows; ++i) {
            seed = seed * 1103515245u + 12345u;
            // Mostly inside the bitmap, some over its edges.
            sources.push_back(MakePoint(static_cast<int>((seed >> 8) % 36) - 2, static_cast<int>((seed >> 20) % 24) - 2));
        }
        for (int r = 0; r < g.rows; ++r)
            for (int c = 0; c < g.columns; ++c) {
                const UiPoint s = sources[static_cast<std::size_t>(r * g.columns + c)];
                ASSERT_EQ(CanvasDrawBitmap(panel, 2, g.bitmap, MakeRect(s.y, s.x, g.h, g.w),
                                           MakeRect(g.top + r * g.pitchY, g.left + c * g.pitchX, g.h, g.w)),
                          UI_OK);
            }
        ASSERT_EQ(CanvasDrawTiles(panel, 3, g.bitmap, MakePoint(g.left, g.top), g.pitchX, g.pitchY, g.w, g.h,
                                  g.columns, g.rows, sources.data()),
                  UI_OK);
    };
    auto both = [&](const std::function<void(int)>& draw) {
        draw(2);
        draw(3);
    };
    const Grid lit{bitmaps[0], 2, 2, 8, 7, 6, 5, 7, 6, 1};
    struct Step {
        const char* what;
        std::function<void()> run;
    };
    const Step steps[] = {
        {"a first grid", [&] { drawGrid(lit); }},
        {"the same grid again", [&] { drawGrid(lit); }},
        {"other sources", [&] { drawGrid({bitmaps[0], 2, 2, 8, 7, 6, 5, 7, 6, 2}); }},
        {"the same sources from the other bitmap", [&] { drawGrid({bitmaps[1], 2, 2, 8, 7, 6, 5, 7, 6, 2}); }},
        {"a fill over some tiles", [&] { both([&](int c) { CanvasFillRect(panel, c, MakeRect(9, 10, 12, 15), 0xabcdef); }); }},
        {"the grid after the fill", [&] { drawGrid({bitmaps[1], 2, 2, 8, 7, 6, 5, 7, 6, 2}); }},
        {"a line and a copy over tiles", [&] {
             both([&](int c) {
                 CanvasDrawLine(panel, c, MakePoint(0, 49), MakePoint(59, 0));
                 CanvasDrawBitmap(panel, c, bitmaps[0], MakeRect(3, 3, 9, 9), MakeRect(30, 40, 9, 9));
             });
         }},
        {"a grid of cells over tiles", [&] {
             const int colours[4] = {0x111111, 0x222222, 0x333333, 0x444444};
             both([&](int c) { CanvasFillCells(panel, c, MakePoint(17, 15), 3, 3, 2, 2, colours); });
         }},
        {"the grid after them", [&] { drawGrid({bitmaps[1], 2, 2, 8, 7, 6, 5, 7, 6, 2}); }},
        {"the first grid inside a batch", [&] {
             CanvasStartBatchDraw(panel, 2);
             CanvasStartBatchDraw(panel, 3);
             both([&](int c) { CanvasFillRect(panel, c, MakeRect(40, 50, 8, 8), 0x00ff00); });
             drawGrid(lit);
             CanvasEndBatchDraw(panel, 2);
             CanvasEndBatchDraw(panel, 3);
         }},
        {"a grid of another pitch", [&] { drawGrid({bitmaps[0], 1, 3, 7, 6, 7, 6, 8, 7, 3}); }},
        {"a grid over the canvas's edges", [&] { drawGrid({bitmaps[1], -3, -2, 9, 9, 8, 8, 8, 7, 4}); }},
        {"the first grid once more", [&] { drawGrid(lit); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.run();
        ASSERT_EQ(*GetCanvasImage(panel, 3), *GetCanvasImage(panel, 2));
    }

    // A grid that shows already asks no repaint.
    const int updates = GetCanvasUpdateCount(panel, 3);
    drawGrid(lit);
    EXPECT_EQ(GetCanvasUpdateCount(panel, 3), updates);
    const UiPoint one = MakePoint(0, 0);
    EXPECT_EQ(CanvasDrawTiles(panel, 3, GetBitmapCount() + 1, one, 1, 1, 1, 1, 1, 1, &one), UI_ERR_BITMAP);
    EXPECT_EQ(CanvasDrawTiles(panel, 3, bitmaps[0], one, 1, 1, 1, 1, 1, 1, nullptr), UI_ERR_ATTRIBUTE);
    EXPECT_EQ(CanvasDrawTiles(panel, 99, bitmaps[0], one, 1, 1, 1, 1, 1, 1, &one), UI_ERR_CONTROL);
}
