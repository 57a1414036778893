// Reading the panel resource and the palette table for the resource tests.
#include "resources/resource_data.h"

#include "support/support.h"

#include <gtest/gtest.h>

namespace resource_data {

QJsonObject Resource() {
    // Read and parsed once, on the first call. A failure is kept too: later callers get the same
    // empty object without another reported failure.
    static const QJsonObject resource = [] {
        QFile file(QString::fromStdString(SourcePath("resources/QOBrista.uir")));
        if (!file.open(QIODevice::ReadOnly)) {
            ADD_FAILURE() << "cannot open resources/QOBrista.uir";
            return QJsonObject();
        }
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
        if (error.error != QJsonParseError::NoError || !doc.isObject()) {
            ADD_FAILURE() << "resources/QOBrista.uir is not a JSON object: " << error.errorString().toStdString()
                          << " at offset " << error.offset;
            return QJsonObject();
        }
        return doc.object();
    }();
    return resource;
}

std::optional<QJsonObject> Panel(int resource) {
    // An empty resource has no "panels", which reads as an empty array, so the search falls
    // through to nullopt.
    for (const QJsonValue& panel : Resource()["panels"].toArray()) {
        // The -1 default keeps a panel without a numeric "resource" from matching a request for 0.
        if (panel["resource"].toInt(-1) == resource) return panel.toObject();
    }
    return std::nullopt;
}

std::optional<QJsonObject> Control(const QJsonObject& panel, int id) {
    for (const QJsonValue& control : panel["controls"].toArray()) {
        // Unlike the panel search, this also checks that "id" is present, so asking for -1 does
        // not match a control without one.
        if (control.toObject().contains("id") && control["id"].toInt(-1) == id) return control.toObject();
    }
    return std::nullopt;
}

QRect Rect(const QJsonObject& control) {
    return QRect(control["x"].toInt(), control["y"].toInt(), control["width"].toInt(), control["height"].toInt());
}

// A control that does not state "visible" counts as visible.
bool Visible(const QJsonObject& control) { return control["visible"].toBool(true); }

std::pair<int, int> Range(const QJsonObject& control) {
    if (control["kind"].toString() == "ring") {
        const QJsonArray items = control["items"].toArray();
        // A ring without items gives a high below its low, so a loop from low to high runs zero
        // times.
        if (items.isEmpty()) return {0, -1};
        // Starting from the first item rather than 0 keeps 0 out of the result: values 3, 5, 4
        // give {3, 5}.
        int low = items[0]["value"].toInt(), high = low;
        for (const QJsonValue& item : items) {
            low = std::min(low, item["value"].toInt());
            high = std::max(high, item["value"].toInt());
        }
        return {low, high};
    }
    return {control["min"].toInt(), control["max"].toInt()};
}

PaletteTable ReadPaletteTable() {
    PaletteTable table;
    QFile file(QString::fromStdString(SourcePath("tools/palettes.txt")));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        table.error = "cannot open tools/palettes.txt";
        return table;
    }
    static const QRegularExpression colourPattern("^#[0-9A-Fa-f]{6}$");
    QTextStream in(&file);
    int lineNumber = 0;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        ++lineNumber;
        // Only a '#' in the first column marks a comment; an indented one goes on to the field
        // check. Skipped lines are already counted, so errors give the line's real position in the
        // file.
        if (line.trimmed().isEmpty() || line.startsWith('#')) continue;
        const QStringList fields = line.trimmed().split(QRegularExpression("\\s+"));
        // Number, name and seven colours, split at whitespace, so a name must be one word.
        bool ok = fields.size() == 9;
        PaletteRow row;
        if (ok) row.number = fields[0].toInt(&ok);
        // Testing ok first keeps a short line from being indexed; c from 0 to 6 reads fields 2 to
        // 8.
        for (int c = 0; ok && c < 7; ++c) {
            ok = colourPattern.match(fields[2 + c]).hasMatch();
            row.colours[c] = QColor::fromString(fields[2 + c]);
        }
        if (!ok) {
            table.error = QString("tools/palettes.txt line %1 unreadable: %2").arg(lineNumber).arg(line);
            // Rows read before the bad line stay in the table, so callers must check error, not
            // just whether rows is empty.
            return table;
        }
        row.name = fields[1];
        table.rows.push_back(row);
    }
    return table;
}

} // namespace resource_data
