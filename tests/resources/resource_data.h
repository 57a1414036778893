// Helpers shared by the resource tests: the panel resource as JSON and the palette table as read
// from the source tree, without the run-time, so the files are checked as they ship.
#pragma once

#include <QColor>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRect>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace resource_data {

// The whole resource; an empty object (and a test failure at the first caller) if it does not parse.
QJsonObject Resource();

// The panel with the given resource number, nullopt if absent.
std::optional<QJsonObject> Panel(int resource);

// The control with the given id on a panel, nullopt if absent.
std::optional<QJsonObject> Control(const QJsonObject& panel, int id);

QRect Rect(const QJsonObject& control);

bool Visible(const QJsonObject& control);

// Smallest and largest value a control can hold: its items for a ring, min/max otherwise.
std::pair<int, int> Range(const QJsonObject& control);

struct PaletteRow {
    int number = -1;
    QString name;
    std::array<QColor, 7> colours; // pen colours 1..7
};

// tools/palettes.txt in file order; error holds a message when a line cannot be read.
struct PaletteTable {
    std::vector<PaletteRow> rows;
    QString error;
};
PaletteTable ReadPaletteTable();

} // namespace resource_data
