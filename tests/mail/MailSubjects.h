// Subjects that must arrive as written: blanks at either end, two blanks together, and long
// subjects whose blanks fall on every point where a header line may be folded.
#pragma once

#include <QString>
#include <QStringList>

inline QStringList BlankSubjects() {
    QStringList subjects = {
        "Licht an ",
        " Licht an",
        "  Licht  an  ",
        "Tür auf ",
        " Grüße  aus dem Kühlraum ",
        "=?UTF-8?B?TGljaHQ=?=",  // looks like an encoded word, is none
        "a =?x?q?y?= b",
    };
    // Words of every length before a long sentence move its fold points across every blank.
    const QString sentence = QStringLiteral(
        "Licht an im Wohnzimmer und im Flur bitte sofort einschalten weil es dunkel wird heute "
        "Abend und die Rollladen auch gleich schliessen");
    for (int shift = 1; shift <= 12; ++shift) {
        const QString words = QString(shift, u'W') + u' ' + sentence;
        subjects << words;
        // Two blanks at one place of the first line's end in turn, and blanks at the ends.
        const qsizetype blank = words.indexOf(u' ', 60 + shift);
        subjects << words.left(blank) + u' ' + words.mid(blank);
        subjects << u' ' + words + u' ';
    }
    return subjects;
}
