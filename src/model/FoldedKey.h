// Keys for sets and maps of texts compared under a folding rule (object names, list keys) that
// need not build the folded text of every key: a text of ASCII characters is folded on the fly,
// character by character, any other through the rule's own fold. Two keys are equal exactly when
// the folded texts are, and then their hashes are equal too.
#pragma once

#include <QHash>
#include <QString>
#include <QVarLengthArray>

// `Rule` gives `static QString Fold(const QString&)`, the rule itself, and
// `static char16_t FoldAscii(char16_t)`, what Fold does to each ASCII character.
template <typename Rule>
class TFoldedKey {
public:
    TFoldedKey() : TFoldedKey(QString()) {}
    // The hash is that of the folded text in either case: a text outside ASCII may fold to
    // ASCII ("Straße" names "STRASSE"). It is seeded per process, as Qt's own hashes of texts
    // are, so that the texts of a file cannot be chosen to collide.
    explicit TFoldedKey(const QString& text) : text_(text), ascii_(isAscii(text)) {
        if (!ascii_) {
            hash_ = qHash(Rule::Fold(text), QHashSeed::globalSeed());
            return;
        }
        QVarLengthArray<char16_t, 64> folded(text.size());
        for (qsizetype i = 0; i < text.size(); ++i)
            folded[i] = Rule::FoldAscii(text.at(i).unicode());
        hash_ = qHash(QStringView(folded.data(), folded.size()), QHashSeed::globalSeed());
    }

    const QString& Text() const { return text_; }

    friend bool operator==(const TFoldedKey& a, const TFoldedKey& b) {
        if (a.hash_ != b.hash_) return false;
        if (!a.ascii_ || !b.ascii_) return Rule::Fold(a.text_) == Rule::Fold(b.text_);
        if (a.text_.size() != b.text_.size()) return false;
        for (qsizetype i = 0; i < a.text_.size(); ++i)
            if (Rule::FoldAscii(a.text_.at(i).unicode()) !=
                Rule::FoldAscii(b.text_.at(i).unicode()))
                return false;
        return true;
    }
    friend size_t qHash(const TFoldedKey& key, size_t seed = 0) { return key.hash_ ^ seed; }

private:
    static bool isAscii(QStringView text) {
        for (QChar c : text)
            if (c.unicode() >= 0x80) return false;
        return true;
    }

    QString text_;  // as given: it shares the caller's text
    size_t hash_;
    bool ascii_;
};
