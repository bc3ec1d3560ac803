// The items of a saved project file for the tests that damage one and compare the rest.
#pragma once

#include <QHash>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include "model/ProjectFormat.h"
#include "model/Text1252.h"

// The lines of a saved file with the scrambling undone, without the header.
inline QStringList plainLines(const QByteArray& file) {
    QList<QByteArray> lines = ProjectFormat::SplitLines(file);
    const ProjectFormat::Header h = ProjectFormat::ParseHeader(lines.value(0));
    QStringList out;
    for (int i = 1; i < lines.size(); ++i) {
        ProjectFormat::UnscrambleProjectLine(lines[i], h);
        out << FromAnsi(lines[i]);
    }
    return out;
}

// The items of a plain file by kind and name with their lines; each item also owns the lines of
// what goes with it (a device its module's and its object's), so damage to one of those spares
// none of them.
struct SavedItem {
    QStringList lines;
    QSet<int> owners;
};

inline QMap<QString, SavedItem> savedItems(const QStringList& lines) {
    QMap<QString, SavedItem> items;
    QString current;
    QString module;
    QHash<QString, QString> objectOf;  // device -> the object its "DONam=" names
    QHash<QString, QString> moduleOf;  // device -> its module
    bool views = false;
    for (int i = 0; i < lines.size(); ++i) {
        const QString& l = lines.at(i);
        if (l == "@InitSt") {
            views = true;
            current.clear();
            continue;
        }
        if (l.startsWith('@') && !current.startsWith("Objekt ")) {
            if (l.startsWith("@Object=")) {
                current = "Objekt " + l.mid(8);
                items[current] = {{l}, {i}};
            } else if (l.startsWith("@XT")) {
                items["Kennwort " + l.left(5)] = {{l}, {i}};
                current.clear();
            } else if (l == "@C" || l == "@E") {
                current.clear();
            }
            if (l != "@InitSt") views = views && l.startsWith("@XT");
            continue;
        }
        // Inside an object every line up to its "@C" is its own (macro lines hold any text).
        if (current.startsWith("Objekt ")) {
            if (l == "@C") {
                current.clear();
                continue;
            }
            items[current].lines << l;
            items[current].owners << i;
            continue;
        }
        if (views && l.startsWith(" View=")) {
            items["Ansicht " + l.mid(6).section(';', 0, 0)] = {{l}, {i}};
            continue;
        }
        if (l.startsWith(" MName=")) {
            module = current = "Modul " + l.mid(7);
            items[current] = {{l}, {i}};
            continue;
        }
        if (l.startsWith(" DNam=")) {
            current = "Gerät " + l.mid(6);
            items[current] = {{l}, {i}};
            moduleOf[current] = module;
            continue;
        }
        if (current.isEmpty()) {
            items["Zeile " + l] = {{l}, {i}};
            continue;
        }
        items[current].lines << l;
        items[current].owners << i;
        if (l.startsWith(" DONam=")) objectOf[current] = "Objekt " + l.mid(7);
    }
    for (auto it = moduleOf.cbegin(); it != moduleOf.cend(); ++it)
        items[it.key()].owners += items.value(*it).owners;
    for (auto it = objectOf.cbegin(); it != objectOf.cend(); ++it)
        items[it.key()].owners += items.value(*it).owners;
    return items;
}

