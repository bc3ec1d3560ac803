// Values as texts by name or position during a run: object value texts, variable sub-values, and
// setting objects and variables from texts with the program's format settings.
#include "engine/ObjValues.h"

#include "engine/Symbols.h"
#include "engine/ValueSink.h"

#include "model/Convert.h"
#include "model/Globals.h"
#include "model/ListHelpers.h"
#include "model/ObjTypes.h"
#include "resources/StringTable.h"

namespace {
constexpr int kWordTemperature = 64847;
constexpr int kWordMode = 64846;
constexpr int kWordWindow = 64805;

// The type-info key of the 1-based state n: 3 gives "3Z:".
QString ObjStateKey(int n) {
    return QString::number(n) + QStringLiteral("Z:");
}

// The 0-based state whose text in the object's type info equals `text`, or -1.
int StateOfText(const QString& typeInfo, const QString& text) {
    // States are numbered from 1 without gaps, and the scan stops at the first empty key. With
    // "1Z:" Aus and "2Z:" Ein, the text "Ein" stops at n=2 and returns 1; an unknown text reaches
    // the empty "3Z:" and returns -1.
    for (int n = 1;; ++n) {
        const QString state = GetKeyValue(ObjStateKey(n), typeInfo);
        if (state.isEmpty()) return -1;
        if (state == text) return n - 1;
    }
}

QString NumberText(double value, int decimals, bool plain) {
    // Fixed writes no thousands separators, so the text reads back as a number; Number inserts
    // them.
    return FloatToStrF(value, plain ? TFloatFormat::Fixed : TFloatFormat::Number, 9, decimals);
}

bool ParseWhole(const QString& text, int& out) {
    return TryStrToInt(text.trimmed(), out);
}
}  // namespace

QString ObjectValueText(const TRunValues& run, int objIndex, bool plainNumbers) {
    const TPSObj* obj = run.RunObject(objIndex);
    // An object outside the list, or one whose own symbol is out of range, gives an empty text.
    if (!obj || !run.Symbols.InRange(obj->Run.OwnSym)) return {};
    const TVariable& var = run.Symbols.Objects(obj->Run.OwnSym);
    switch (obj->OArt) {
        case kArtText:
            if (auto* v = std::get_if<TVarStr>(&var)) return v->Value;
            return {};
        case kArtStates:
            // The variable keeps the state 0-based while the keys count from 1, hence the +1.
            if (auto* v = std::get_if<TVarUser>(&var))
                return GetKeyValue(ObjStateKey(v->State + 1), obj->OTypInfo);
            return {};
        case kArtNumber:
            if (auto* v = std::get_if<TVarReal>(&var))
                return NumberText(v->Value, v->Decimals, plainNumbers);
            if (auto* v = std::get_if<TVarInt>(&var)) return IntToStr(v->Value);
            return {};
        default:
            return {};
    }
}

int GetObjVal(const TRunValues& run, const QString& name, QString& value, bool plainNumbers) {
    // Names starting with '*' are not read: the result is 0 and `value` is left as it was.
    if (name.startsWith(u'*')) return 0;
    if (name.contains(u'.')) {
        int hdwTyp = 0;
        return GetSubValue(run, name, value, hdwTyp, plainNumbers);
    }
    const int index = run.RunObjectList.IndexOf(name);
    if (index < 0) {
        value = QStringLiteral("###");
        return -1;
    }
    // Outside a run, a known object still returns 1, with an empty text.
    value = ExecRunning ? ObjectValueText(run, index, plainNumbers) : QString();
    return 1;
}

int GetSubValue(const TRunValues& run, const QString& name, QString& value, int& hdwTyp,
                bool plainNumbers) {
    value.clear();
    hdwTyp = 0;
    if (!ExecRunning) return 0;
    const int sym = run.Symbols.IndexOf(name);
    if (sym < 0) {
        value = QStringLiteral("###");
        return -1;
    }
    double real = 0;
    int32_t whole = 0;
    // `GetVarValue` fills both the real and the whole value; `kind` is used only to pick the
    // integer branch below.
    const int kind = run.Macros->GetVarValue(sym, real, whole);
    // Everything after the first dot: "Raum.Temp.x" gives "Temp.x".
    const QString sub = name.section(u'.', 1);
    const TVariable& var = run.Symbols.Objects(sym);
    if (sub == LoadStr(kWordTemperature)) {
        // Values below -98 are shown as "---".
        value = real < -98 ? QStringLiteral("---") : FloatToStrF(real, TFloatFormat::Number, 3, 1);
    } else if (sub == LoadStr(kWordMode)) {
        hdwTyp = 1;
        switch (whole) {
            case 0:
                value = QStringLiteral("Automatik");
                break;
            case 1:
                value = QStringLiteral("Manuell");
                break;
            case -1:
                value = QStringLiteral("---");
                break;
            // Other mode values leave the text empty but still return 1.
            default:
                // Absence dates and times live in the room controller's record; they are not
                // values a store or a script carries.
                break;
        }
    } else if (sub == LoadStr(kWordWindow)) {
        // Only 1 means closed; every other value, -1 included, is shown as open.
        value = whole == 1 ? QStringLiteral("geschlossen") : QStringLiteral("geöffnet");
    } else if (auto* v = std::get_if<TVarReal>(&var)) {
        value = FloatToStr(v->Value);
    } else if (kind == VarKind::Integer) {
        value = IntToStr(whole);
    } else if (auto* v = std::get_if<TVarUser>(&var)) {
        const TPSObj* own = v->ObjIdx >= 0 ? run.RunObject(v->ObjIdx) : nullptr;
        // A variable still bound to its object takes the state texts from that object. Otherwise
        // they come from its type definition, and without one the raw state number is shown.
        if (own && own->Run.OwnSym == sym) {
            value = GetKeyValue(ObjStateKey(v->State + 1), own->OTypInfo);
        } else {
            const QString info = TypDefInfo(v->TypeName);
            value =
                info.isEmpty() ? IntToStr(v->State) : GetKeyValue(ObjStateKey(v->State + 1), info);
        }
    } else {
        value = run.Macros->GetVarText(sym);
    }
    return 1;
}

int SetObjValIdx(const TRunValues& run, int objIndex, const QString& text, TSetFlags flags) {
    TPSObj* obj = run.RunObject(objIndex);
    // Outside a run, or for an index outside the list, nothing is set.
    if (!ExecRunning || !obj) return 0;
    // A sensor that runs its macro on receipt also runs it when a value is set from outside,
    // changed or not.
    auto queueRule = [&] {
        // Nothing is queued unless the caller's flags ask for it.
        if (flags.queue && obj->HdwTyp == 2 && obj->ExeRec) run.Macros->QueueObjectRun(objIndex);
    };
    switch (obj->OArt) {
        case kArtText:
            run.Macros->SetVarString(obj->Run.OwnSym, text, flags);
            queueRule();
            return 1;
        case kArtStates: {
            // State texts are tried before numbers. With `GgeFrom` 0 and `GgeTo` 10, "7" sets
            // state 7, while "12" returns 0 and changes nothing.
            const int state = StateOfText(obj->OTypInfo, text);
            if (state >= 0) {
                run.Macros->SetVarValue(obj->Run.OwnSym, state, state, flags);
                // A state set by its text also queues objects marked `InputExec`; the whole-number
                // path below queues only through `queueRule`.
                if (flags.queue && ((obj->HdwTyp == 2 && obj->ExeRec) || obj->InputExec))
                    run.Macros->QueueObjectRun(objIndex);
                return 1;
            }
            int n = 0;
            if (ParseWhole(text, n) && n >= obj->GgeFrom && n <= obj->GgeTo) {
                run.Macros->SetVarValue(obj->Run.OwnSym, n, n, flags);
                queueRule();
                return 1;
            }
            return 0;
        }
        case kArtNumber: {
            double value = 0;
            if (!TryStrToFloat(text.trimmed(), value)) return 0;
            // Both the rounded integer and the real are stored: 2.6 gives 3 and 2.6.
            run.Macros->SetVarValue(obj->Run.OwnSym, RoundToInt32(value), value, flags);
            queueRule();
            return 1;
        }
        default:
            return 0;
    }
}

int SetObjValName(const TRunValues& run, const QString& givenName, const QString& text,
                  TSetFlags flags) {
    if (givenName.startsWith(u'*') || !ExecRunning) return 0;
    QString name = givenName;
    // A leading '!' marks the change as silent for this call only. `Restore` puts the previous
    // `SilentSet` back on every return path, including the nested `SetObjValIdx`.
    const bool silent = name.startsWith(u'!');
    if (silent) name.remove(0, 1);
    const bool wasSilent = run.SilentSet;
    run.SilentSet = silent;
    struct Restore {
        bool& silent;
        bool was;
        ~Restore() { silent = was; }
    } restore{run.SilentSet, wasSilent};

    if (!name.contains(u'.')) {
        const int index = run.RunObjectList.IndexOf(name);
        // An unknown object returns -1, while an unknown variable (below) returns 0.
        if (index < 0) return -1;
        return SetObjValIdx(run, index, text, flags);
    }
    const int sym = run.Symbols.IndexOf(name);
    if (sym < 0) return 0;
    const QString sub = name.section(u'.', 1);
    TVariable& var = run.Symbols.Objects(sym);
    if (sub == LoadStr(kWordMode)) {
        // Any other mode text is ignored, yet the call still returns 1.
        if (text == QLatin1String("Automatik")) run.Macros->SetVarValue(sym, 0, 0, flags);
        if (text == QLatin1String("Manuell")) run.Macros->SetVarValue(sym, 1, 1.0, flags);
        return 1;
    }
    if (std::holds_alternative<TVarStr>(var)) {
        run.Macros->SetVarString(sym, text, flags);
        return 1;
    }
    if (auto* v = std::get_if<TVarTime>(&var)) {
        TDateTime t = 0;
        bool ok = false;
        // The variable's type name chooses the parser: a time, a date, or otherwise a date with
        // time.
        if (v->TypeName == QLatin1String("Uhr"))
            ok = TryStrToTime(text, t);
        else if (v->TypeName == QLatin1String("Datum"))
            ok = TryStrToDate(text, t);
        else
            ok = TryStrToDateTime(text, t);
        // Only a failed time or date conversion returns -2.
        if (!ok) return -2;
        run.Macros->SetVarTimeStamp(sym, t);
        return 1;
    }
    if (auto* v = std::get_if<TVarUser>(&var)) {
        const QString info = TypDefInfo(v->TypeName);
        // States of the type definition come first, then those of the owning object, then a whole
        // number. A text matching none of them changes nothing, yet still returns 1.
        const int state = info.isEmpty() ? -1 : StateOfText(info, text);
        if (state >= 0) {
            run.Macros->SetVarValue(sym, state, state, flags);
            return 1;
        }
        // A state object's own value also knows the states of its own type info.
        const TPSObj* own = v->ObjIdx >= 0 ? run.RunObject(v->ObjIdx) : nullptr;
        const int ownState = own ? StateOfText(own->OTypInfo, text) : -1;
        if (ownState >= 0) {
            run.Macros->SetVarValue(sym, ownState, ownState, flags);
            return 1;
        }
        int n = 0;
        if (ParseWhole(text, n)) run.Macros->SetVarValue(sym, n, n, flags);
        return 1;
    }
    QString number = text.trimmed();
    // A '.' decimal point is accepted under another separator: with ',' set, "21.5" becomes "21,5"
    // before parsing.
    if (FmtSettings.DecimalSeparator != u'.') number.replace(u'.', FmtSettings.DecimalSeparator);
    double value = 0;
    // An unparseable number sets nothing, yet the call still returns 1.
    if (TryStrToFloat(number, value))
        run.Macros->SetVarValue(sym, RoundToInt32(value), value, flags);
    return 1;
}
