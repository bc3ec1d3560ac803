// The installation's definitions changed by name: the user's types and their pictures, and the
// LAN central units, each list written only here once the program has read it.
#include "model/DefinitionEdits.h"

#include "model/Globals.h"
#include "model/ListHelpers.h"

namespace {
// The kind of a type the user defined (the built-in ones are 1).
constexpr uint8_t kUserTypeKind = 2;
}  // namespace

void TakeUserTypesOut() {
    for (int i = TypDefList.Count() - 1; i >= 0; --i) {
        const std::shared_ptr<TStrObj>& type = TypDefList.Objects(i);
        if (type && type->Kind == kUserTypeKind) TypDefList.Delete(i);
    }
}

void GiveUserTypesBack(const std::vector<TTypeRow>& types) {
    for (const TTypeRow& row : types) TypDefList.AddObject(row.first, row.second);
}

void RegisterApplianceType(const QString& typeName, const QString& typeInfo,
                           const QString& pictureInfo) {
    if (TypDefList.IndexOf(typeName) >= 0) return;
    TypDefList.AddObject(typeName, std::make_shared<TStrObj>(TStrObj{typeInfo, kUserTypeKind}));
    TypDefBList.AddObject(typeName, std::make_shared<TStrObj>(TStrObj{pictureInfo, kUserTypeKind}));
}

void DeleteTypePictures(const QString& typeName) {
    const int b = TypDefBList.IndexOf(typeName);
    if (b >= 0) TypDefBList.Delete(b);
}

void SetTypePicturesText(const QString& typeName, const QString& text) {
    const int b = TypDefBList.IndexOf(typeName);
    if (b >= 0 && TypDefBList.Objects(b)) TypDefBList.Objects(b)->Text = text;
}

void SetTypeStatePicture(const QString& typeName, const QString& stateKey, const QString& ref) {
    const int b = TypDefBList.IndexOf(typeName);
    if (b < 0 || !TypDefBList.Objects(b)) {
        // An entry without its string reads as none: it makes way for the new one.
        if (b >= 0) TypDefBList.Delete(b);
        TypDefBList.AddObject(typeName, std::make_shared<TStrObj>(TStrObj{
                                            typeName + u';' + stateKey + ref, kUserTypeKind}));
        return;
    }
    QString& text = TypDefBList.Objects(b)->Text;
    if (!GetKeyValue(stateKey, text).isEmpty())
        SetKeyValue(stateKey, ref, text);
    else
        text += u';' + stateKey + ref;
}

void DeleteTypeStatePicture(const QString& typeName, const QString& stateKey) {
    const int b = TypDefBList.IndexOf(typeName);
    if (b < 0 || !TypDefBList.Objects(b)) return;
    QString& text = TypDefBList.Objects(b)->Text;
    DeleteKey(stateKey, text);
    if (!text.contains(QStringLiteral("B:"))) TypDefBList.Delete(b);
}

void SetLanUnits(const std::vector<std::pair<QString, std::shared_ptr<TSimpleClient>>>& units) {
    WLIFList.Clear();
    for (const auto& [key, unit] : units) WLIFList.AddObject(key, unit);
}
