// Checks the palette table (tools/palettes.txt) and the picture drawn from it
// (resources/palettes.png): layout, sample pixels, colours the modules can show.
#include "resources/resource_data.h"
#include "platform/ui/ui_qt.h"
#include "support/support.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QProcess>

#include <set>

using namespace resource_data;

namespace {

constexpr int kPalettes = 64;

QImage Picture() { return QImage(QString::fromStdString(SourcePath("resources/palettes.png"))); }

// Where the editor reads pen colour c (1..7) of palette p.
QPoint SamplePoint(int p, int c) { return QPoint(128 * (p / 32) + 64 + 8 * c, 16 * (p % 32) + 8); }

// Pen colour c lights colour plane p for each bit p: bit 0 red, bit 1 green, bit 2 blue.
QColor PlaneColour(int c) { return QColor(c & 1 ? 255 : 0, c & 2 ? 255 : 0, c & 4 ? 255 : 0); }

std::vector<PaletteRow> Rows() {
    const PaletteTable table = ReadPaletteTable();
    EXPECT_TRUE(table.error.isEmpty()) << table.error.toStdString();
    return table.rows;
}

} // namespace

TEST(PaletteTable, HoldsEveryPaletteNumberOnceInOrder) {
    const std::vector<PaletteRow> rows = Rows();
    ASSERT_EQ(rows.size(), size_t(kPalettes));
    for (int p = 0; p < kPalettes; ++p) {
        EXPECT_EQ(rows[p].number, p);
        EXPECT_FALSE(rows[p].name.isEmpty());
    }
}

TEST(PaletteTable, PaletteZeroIsTheColourPlanes) {
    const std::vector<PaletteRow> rows = Rows();
    ASSERT_FALSE(rows.empty());
    for (int c = 1; c <= 7; ++c) EXPECT_EQ(rows[0].colours[c - 1], PlaneColour(c)) << "pen colour " << c;
}

TEST(PaletteTable, ColoursSuitTheModules) {
    for (const PaletteRow& row : Rows()) {
        SCOPED_TRACE(row.number);
        std::set<QRgb> distinct;
        for (const QColor& colour : row.colours) {
            // 4 bits per channel on the modules: anything else would show differently there.
            EXPECT_EQ(colour.red() % 0x11, 0) << colour.name().toStdString();
            EXPECT_EQ(colour.green() % 0x11, 0) << colour.name().toStdString();
            EXPECT_EQ(colour.blue() % 0x11, 0) << colour.name().toStdString();
            // Black is pen colour 0, the unlit pixel.
            EXPECT_NE(colour.rgb() & 0xFFFFFF, 0u);
            distinct.insert(colour.rgb());
        }
        EXPECT_GE(distinct.size(), 6u) << "pen colours of a palette should be told apart";
    }
}

TEST(PaletteTable, PalettesArePairwiseDifferent) {
    const std::vector<PaletteRow> rows = Rows();
    std::set<std::vector<QRgb>> seen;
    std::set<QString> names;
    for (const PaletteRow& row : rows) {
        std::vector<QRgb> key;
        for (const QColor& colour : row.colours) key.push_back(colour.rgb());
        EXPECT_TRUE(seen.insert(key).second) << "palette " << row.number << " repeats an earlier one";
        EXPECT_TRUE(names.insert(row.name).second) << "name " << row.name.toStdString() << " used twice";
    }
}

TEST(PalettePicture, IsTwoColumnsOfThirtyTwoStrips) {
    const QImage picture = Picture();
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), QSize(256, 512));
}

TEST(PalettePicture, SamplePixelsCarryTheTable) {
    const QImage picture = Picture();
    ASSERT_EQ(picture.size(), QSize(256, 512));
    const std::vector<PaletteRow> rows = Rows();
    ASSERT_EQ(rows.size(), size_t(kPalettes));
    for (const PaletteRow& row : rows) {
        for (int c = 1; c <= 7; ++c) {
            const QPoint at = SamplePoint(row.number, c);
            EXPECT_EQ(picture.pixelColor(at).rgb(), row.colours[c - 1].rgb())
                << "palette " << row.number << " pen colour " << c << " at " << at.x() << "," << at.y();
        }
    }
}

TEST(PalettePicture, PaletteZeroSamplesAreTheColourPlanes) {
    const QImage picture = Picture();
    ASSERT_EQ(picture.size(), QSize(256, 512));
    for (int c = 1; c <= 7; ++c) EXPECT_EQ(picture.pixelColor(SamplePoint(0, c)), PlaneColour(c)) << c;
}

TEST(PalettePicture, SamplesArePairwiseDifferentPalettes) {
    // Read from the picture itself, so a picture drawn from a stale table is caught too.
    const QImage picture = Picture();
    ASSERT_EQ(picture.size(), QSize(256, 512));
    std::set<std::vector<QRgb>> seen;
    for (int p = 0; p < kPalettes; ++p) {
        std::vector<QRgb> key;
        for (int c = 1; c <= 7; ++c) {
            const QColor colour = picture.pixelColor(SamplePoint(p, c));
            EXPECT_EQ(colour.red() % 0x11 + colour.green() % 0x11 + colour.blue() % 0x11, 0)
                << "palette " << p << " pen colour " << c;
            key.push_back(colour.rgb());
        }
        EXPECT_TRUE(seen.insert(key).second) << "palette " << p;
    }
}

TEST(PalettePicture, TheBuildLeavesItsDecodedPixelsBesideIt) {
    // What the build left next to the executable is what decoding the shipped picture gives now.
    const std::string dir = TempDir();
    const std::string copy = dir + "/palettes.png";
    ASSERT_TRUE(QFile::copy(QString::fromStdString(SourcePath("resources/palettes.png")), QString::fromStdString(copy)));
    ASSERT_TRUE(WriteDecodedPicture(copy.c_str()));
    auto bytesOf = [](const std::string& path) {
        QFile f(QString::fromStdString(path));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray shipped = bytesOf(BinDir() + "/palettes.png.pixels");
    ASSERT_FALSE(shipped.isEmpty()) << "no decoded picture beside the executable";
    EXPECT_TRUE(shipped == bytesOf(copy + ".pixels"));
    EXPECT_EQ(shipped.size(), 48 + 256 * 512 * 4);
}

// The shipped picture is the one the tool draws from the table now, and the tool draws no name
// cut short: it refuses a table whose name does not fit its strip.
TEST(PalettePicture, IsDrawnFromTheTableWithEveryNameWhole) {
    const QString tool = QString::fromStdString(BinDir()) + "/make_palette_picture";
    const QString drawn = QString::fromStdString(TempDir()) + "/palettes.png";
    QProcess run;
    run.start(tool, {QString::fromStdString(SourcePath("tools/palettes.txt")), drawn});
    ASSERT_TRUE(run.waitForFinished(60000));
    ASSERT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
    const QImage fresh(drawn);
    const QImage shipped = Picture();
    ASSERT_EQ(fresh.size(), shipped.size());
    EXPECT_TRUE(fresh.convertToFormat(QImage::Format_RGB32) == shipped.convertToFormat(QImage::Format_RGB32))
        << "run: make_palette_picture tools/palettes.txt resources/palettes.png";

    // A name wider than its room is refused, with the line it stands on.
    QFile table(QString::fromStdString(SourcePath("tools/palettes.txt")));
    ASSERT_TRUE(table.open(QIODevice::ReadOnly));
    QByteArray text = table.readAll();
    text.replace("63  candle      ", "63  warm-white  ");
    const QString edited = QString::fromStdString(TempDir()) + "/palettes.txt";
    QFile out(edited);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(text);
    out.close();
    run.start(tool, {edited, drawn + ".2.png"});
    ASSERT_TRUE(run.waitForFinished(60000));
    EXPECT_NE(run.exitCode(), 0);
    // With the font that it was measured in named, since another font found in its place measures otherwise.
    const QByteArray err = run.readAllStandardError();
    EXPECT_TRUE(err.contains("name 'warm-white' is")) << "the tool let a cut name through";
    EXPECT_TRUE(err.contains(" px wide in DejaVu Sans Condensed; at most 45 px fit")) << err.toStdString();
}
