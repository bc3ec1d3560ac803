// The list keys of sets and maps beside the string lists: hashed and compared under the lists'
// rule without a folded copy of each key.
#include "model/StrList.h"

#include <QHash>
#include <QVarLengthArray>

namespace {
bool isAscii(QStringView text) {
    for (QChar c : text)
        if (c.unicode() >= 0x80) return false;
    return true;
}

char16_t foldedAscii(char16_t c) {
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + (u'a' - u'A')) : c;
}
}  // namespace

// An ASCII text folds letter by letter to its lower case, exactly as ListKey folds it; the hash
// is that of the folded text in either case, seeded per process as Qt's own hashes of texts are.
TListKey::TListKey(const QString& key) : text_(key), ascii_(isAscii(key)) {
    if (!ascii_) {
        hash_ = qHash(ListKey(key), QHashSeed::globalSeed());
        return;
    }
    QVarLengthArray<char16_t, 64> folded(key.size());
    for (qsizetype i = 0; i < key.size(); ++i) folded[i] = foldedAscii(key.at(i).unicode());
    hash_ = qHash(QStringView(folded.data(), folded.size()), QHashSeed::globalSeed());
}

bool operator==(const TListKey& a, const TListKey& b) {
    if (a.hash_ != b.hash_) return false;
    if (!a.ascii_ || !b.ascii_) return ListKey(a.text_) == ListKey(b.text_);
    if (a.text_.size() != b.text_.size()) return false;
    for (qsizetype i = 0; i < a.text_.size(); ++i)
        if (foldedAscii(a.text_.at(i).unicode()) != foldedAscii(b.text_.at(i).unicode()))
            return false;
    return true;
}
