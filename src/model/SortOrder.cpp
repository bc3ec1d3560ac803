// The German order of sorted lists: the sort key of a text and the sorts built on it. Fixed
// here rather than taken from the machine's locale, so every list sorts alike on every machine.
#include "model/SortOrder.h"

QString GermanSortKey(const QString& text) {
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString key;
    key.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() == QChar::Mark_NonSpacing) continue;
        if (c == u'ß' || c == QChar(0x1E9E)) {
            key += QStringLiteral("ss");
            continue;
        }
        key += c.toCaseFolded();
    }
    return key;
}

int CompareGerman(const QString& a, const QString& b) {
    return GermanSortKey(a).compare(GermanSortKey(b));
}

void SortGerman(QStringList& texts) {
    std::vector<QString> rows(texts.begin(), texts.end());
    SortGermanBy(rows, [](const QString& t) { return t; });
    texts = QStringList(rows.begin(), rows.end());
}
