// make_palette_picture: draws the palette picture (resources/palettes.png) from the palette table
// (tools/palettes.txt), refusing a name too wide for its strip rather than cutting it.
// Usage: make_palette_picture tools/palettes.txt resources/palettes.png
//
// The editor reads only one sample pixel per pen colour; everything else in a strip is drawn so
// that a user sees which palette a click picks.
#include <QColor>
#include <QFile>
#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <array>
#include <cstdio>
#include <optional>

namespace {

constexpr int kPalettes = 64;
constexpr int kPens = 7; // pen colours 1..7; pen colour 0 is black and has no sample
constexpr int kStripWidth = 128;
constexpr int kStripHeight = 16;
constexpr int kStripsPerColumn = 32;

struct Palette {
    bool present = false;
    QString name;
    std::array<QColor, kPens> colours;
};

// The name sits between the number and the first colour block (x offset 69 of the strip).
constexpr int kNameLeft = 23;
constexpr int kNameWidth = 45;

// The widths below hold in this font (Debian: fonts-dejavu-extra); another one found in its place
// draws other widths, so a refusal names the font that was used.
constexpr const char* kNameFamily = "DejaVu Sans Condensed";

QFont NameFont() {
    QFont font(kNameFamily);
    font.setPixelSize(9);
    return font;
}

QString Font_Used(const QFont& font) {
    const QFontInfo used(font);
    QString name = used.family();
    if (!used.styleName().isEmpty() && !name.endsWith(used.styleName())) name += " " + used.styleName();
    if (used.family() != kNameFamily) name += QString(", found for \"%1\" (Debian: fonts-dejavu-extra)").arg(kNameFamily);
    return name;
}

void Fail(const QString& message) { std::fprintf(stderr, "make_palette_picture: %s\n", qPrintable(message)); }

// Reads the table; nullopt (after a message) if any line is malformed or a palette is missing.
std::optional<std::array<Palette, kPalettes>> ReadTable(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        Fail("cannot read " + path);
        return std::nullopt;
    }
    std::array<Palette, kPalettes> table;
    static const QRegularExpression colourPattern("^#[0-9A-Fa-f]{6}$");
    QTextStream in(&file);
    int lineNumber = 0;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        ++lineNumber;
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || line.startsWith('#')) continue;
        const QStringList fields = trimmed.split(QRegularExpression("\\s+"));
        const QString where = QString("%1:%2: ").arg(path).arg(lineNumber);
        if (fields.size() != 2 + kPens) {
            Fail(where + "expected a number, a name and seven colours");
            return std::nullopt;
        }
        bool ok = false;
        const int number = fields[0].toInt(&ok);
        if (!ok || number < 0 || number >= kPalettes) {
            Fail(where + "palette number must be 0..63");
            return std::nullopt;
        }
        Palette& palette = table[number];
        if (palette.present) {
            Fail(where + QString("palette %1 given twice").arg(number));
            return std::nullopt;
        }
        palette.present = true;
        palette.name = fields[1];
        // A name cut short would leave the user guessing; the table must hold names that fit.
        const int width = QFontMetrics(NameFont()).horizontalAdvance(palette.name);
        if (width > kNameWidth) {
            Fail(where + QString("name '%1' is %2 px wide in %3; at most %4 px fit")
                             .arg(palette.name)
                             .arg(width)
                             .arg(Font_Used(NameFont()))
                             .arg(kNameWidth));
            return std::nullopt;
        }
        for (int c = 0; c < kPens; ++c) {
            const QString& text = fields[2 + c];
            if (!colourPattern.match(text).hasMatch()) {
                Fail(where + "bad colour " + text);
                return std::nullopt;
            }
            const QColor colour = QColor::fromString(text);
            // The modules keep 4 bits per channel; a colour they cannot show would mislead.
            if (colour.red() % 0x11 || colour.green() % 0x11 || colour.blue() % 0x11) {
                Fail(where + "every channel must be a multiple of 0x11: " + text);
                return std::nullopt;
            }
            palette.colours[c] = colour;
        }
    }
    for (int p = 0; p < kPalettes; ++p) {
        if (!table[p].present) {
            Fail(QString("%1: palette %2 missing").arg(path).arg(p));
            return std::nullopt;
        }
    }
    return table;
}

void DrawStrip(QPainter& painter, int number, const Palette& palette) {
    const int left = kStripWidth * (number / kStripsPerColumn);
    const int top = kStripHeight * (number % kStripsPerColumn);
    painter.fillRect(left, top, kStripWidth, kStripHeight, QColor(0x20, 0x20, 0x20));
    // Separator on the strip's last row, so neighbouring strips read as separate click targets.
    painter.fillRect(left, top + kStripHeight - 1, kStripWidth, 1, QColor(0x50, 0x50, 0x50));

    QFont numberFont("DejaVu Sans");
    numberFont.setPixelSize(11);
    numberFont.setBold(true);
    painter.setFont(numberFont);
    painter.setPen(QColor(0xF0, 0xF0, 0xF0));
    painter.drawText(QRect(left + 2, top, 18, kStripHeight - 1), Qt::AlignRight | Qt::AlignVCenter,
                     QString::number(number));

    painter.setFont(NameFont());
    painter.setPen(QColor(0xB0, 0xB0, 0xB0));
    painter.drawText(QRect(left + kNameLeft, top, kNameWidth, kStripHeight - 1), Qt::AlignLeft | Qt::AlignVCenter,
                     palette.name);

    // Pen colour c is sampled at x offset 64 + 8c, row 8: a 7-px block around it, 1-px gaps.
    for (int c = 1; c <= kPens; ++c) {
        const int sampleX = left + 64 + 8 * c;
        painter.fillRect(sampleX - 3, top + 2, 7, 12, palette.colours[c - 1]);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv); // text drawing needs the font database
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_palette_picture TABLE.txt PICTURE.png\n");
        return 2;
    }
    const auto table = ReadTable(QString::fromLocal8Bit(argv[1]));
    if (!table) return 1;

    QImage picture(2 * kStripWidth, kStripsPerColumn * kStripHeight, QImage::Format_RGB32);
    picture.fill(Qt::black);
    {
        QPainter painter(&picture);
        for (int p = 0; p < kPalettes; ++p) DrawStrip(painter, p, (*table)[p]);
        // Divides the two columns of strips.
        painter.fillRect(kStripWidth - 1, 0, 1, picture.height(), QColor(0x50, 0x50, 0x50));
    }

    // Text and separators must not have touched a sample point; check before writing.
    for (int p = 0; p < kPalettes; ++p) {
        for (int c = 1; c <= kPens; ++c) {
            const int x = kStripWidth * (p / kStripsPerColumn) + 64 + 8 * c;
            const int y = kStripHeight * (p % kStripsPerColumn) + 8;
            if (picture.pixelColor(x, y) != (*table)[p].colours[c - 1]) {
                Fail(QString("sample of palette %1 pen colour %2 was overdrawn").arg(p).arg(c));
                return 1;
            }
        }
    }
    if (!picture.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        Fail(QString("cannot write %1").arg(argv[2]));
        return 1;
    }
    return 0;
}
