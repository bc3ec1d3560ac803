// The compiler driver: declarations, the three passes over every object's program lines, the
// translation of a statement into tokens, the trigger order and the run tables.
#include "engine/Compile.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <utility>

#include "model/Catalogue.h"
#include "model/Convert.h"
#include "model/DeviceModels.h"
#include "model/Globals.h"
#include "model/ListHelpers.h"
#include "model/ObjTypes.h"
#include "model/ProjectMaint.h"
#include "model/Text1252.h"
#include "model/UserPort.h"
#include "resources/StringTable.h"

namespace {

// The assignment statement that a line with ":=" becomes.
constexpr std::string_view kAssignPrefix = StatementRow(Stmt::Assign).Token();

// String-table texts, loaded once per id.
const QString& Str(int id) {
    // Node-based, so references handed out stay valid when later ids are added.
    static std::unordered_map<int, QString> cache;
    auto it = cache.find(id);
    if (it == cache.end()) it = cache.emplace(id, LoadStr(id)).first;
    return it->second;
}

// Prefix and suffix tests without a library call: they run for every line of every pass.
template <size_t N>
bool Begins(const QByteArray& text, const char (&prefix)[N]) {
    constexpr qsizetype n = N - 1;
    return text.size() >= n && std::memcmp(text.constData(), prefix, n) == 0;
}
template <size_t N>
bool Ends(const QByteArray& text, const char (&suffix)[N]) {
    constexpr qsizetype n = N - 1;
    return text.size() >= n && std::memcmp(text.constData() + text.size() - n, suffix, n) == 0;
}
bool IsDot(const QByteArray& text) {
    return text.size() == 1 && text[0] == '.';
}
// Whether the byte occurs in the text, by the C library's scan.
bool Has(const QByteArray& text, char c) {
    return std::memchr(text.constData(), c, static_cast<size_t>(text.size())) != nullptr;
}

// Sets `key` to "OWNER.NAME" in the room it has.
void JoinKey(QByteArray& key, QByteArrayView owner, QByteArrayView name) {
    key.resize(owner.size() + 1 + name.size());
    char* d = key.data();
    std::memcpy(d, owner.data(), static_cast<size_t>(owner.size()));
    d[owner.size()] = '.';
    std::memcpy(d + owner.size() + 1, name.data(), static_cast<size_t>(name.size()));
}

// Upper case outside string literals when the line has a literal: letters, "ü" and "ä".
void UpperOutsideLiterals(QByteArray& s) {
    bool inside = false;
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n;) {
        const char c = s[i];
        if (c == '"') {
            if (i + 1 < n && s[i + 1] == '"') {
                i += 2;
                continue;
            }
            if (i + 1 < n) inside = !inside;
            ++i;
            continue;
        }
        if (!inside) {
            if (c >= 'a' && c <= 'z')
                s[i] = static_cast<char>(c - 0x20);
            else if (c == '\xFC')
                s[i] = '\xDC';  // ü
            else if (c == '\xE4')
                s[i] = '\xC4';  // ä
        }
        ++i;
    }
}

// The seconds of a time of day (h*3600 + m*60 + s), through whole milliseconds.
int SecondsOf(TDateTime t) {
    return static_cast<int>(Round(t * kMSecsPerDay) / 1000);
}

uint8_t DayMask(const QString& day) {
    if (WeekdayNames[0].isEmpty()) InitStatementWords();
    for (int i = 0; i < 7; ++i)
        if (day == WeekdayNames[i]) return static_cast<uint8_t>(64 >> i);  // Sunday first
    if (day == Str(65039)) return 255;                                     // Täglich
    if (day == Str(65009)) return 65;                                      // Samstag/Sonntag
    if (day == Str(65008)) return 62;                                      // Montag-Freitag
    return kDayMaskNever;
}

// A time-table time: sunrise, sunset or a time of day.
bool TimeOfTable(const QString& text, TDateTime& out) {
    if (text == Str(64849)) {
        out = kTimeSunrise;
        return true;
    }
    if (text == Str(64850)) {
        out = kTimeSunset;
        return true;
    }
    return TryStrToTime(text, out);
}

// "Stufe n" as n.
bool StepValue(const QString& text, int& out) {
    const QString word = Str(64852);
    const int p = text.indexOf(word);
    if (p < 0) return false;
    return TryStrToInt(text.mid(p + word.size()).trimmed(), out);
}

// The value of an action of a state object; false when it is no state of the type.
bool StateActionValue(const TPSObj& obj, bool hasDevice, const QString& text, int& out) {
    if (hasDevice && obj.ObjTypO == 20) {
        if (text == Str(65220)) return out = 1, true;  // " schliessen"
        if (text == Str(65221)) return out = 0, true;  // " öffnen"
    } else if (hasDevice) {
        if (text == Str(65217)) return out = 1, true;  // " einschalten"
        if (text == Str(65216)) return out = 0, true;  // " ausschalten"
    }
    out = TypeStateIndex(obj.Typ, text);
    return out >= 0;
}

QString SeparatorsAsDecimal(QString text) {
    text.replace(QLatin1Char(','), FmtSettings.DecimalSeparator);
    text.replace(QLatin1Char('.'), FmtSettings.DecimalSeparator);
    return text;
}

// How a declaration's type name chooses the variable class.
enum class VarClass { State, Number, Text, Time, Level, Measured, Pseudo };

VarClass ClassOfType(const QString& typeName) {
    static const QHash<QString, VarClass> classes = [] {
        QHash<QString, VarClass> c;
        c.insert(Str(65012), VarClass::Number);  // Zahl
        c.insert(Str(65013), VarClass::Text);    // Zeichen
        for (int id : {64777, 64776, 64775}) c.insert(Str(id), VarClass::Time);
        for (int id : {65023, 64998}) c.insert(Str(id), VarClass::Level);
        for (int id : {64283, 64996, 65000, 64997, 64999, 65002, 65003})
            c.insert(Str(id), VarClass::Measured);
        for (const PseudoVarDef& p : kPseudoVars)
            c.insert(QString::fromLatin1(p.typeName), VarClass::Pseudo);
        for (int id : {64989, 64990}) c.insert(Str(id), VarClass::Pseudo);  // of no field
        return c;
    }();
    return classes.value(typeName, VarClass::State);
}

bool IsOneOf(const QString& type, std::initializer_list<int> ids) {
    for (int id : ids)
        if (type == Str(id)) return true;
    return false;
}

// A token line rewritten in one pass into the compiler's kept buffer, then copied back: what
// stands before the read position in a rewrite in place is what the buffer holds, so positions
// and the result are the same. A name or number of one byte or more becomes a reference of at
// most twelve, so the buffer, sized once, never grows on the way.
class TLineRewrite {
public:
    TLineRewrite(QByteArray& line, QByteArray& buffer) : line_(line) {
        const qsizetype room = line.size() * (1 + kMaxDigitsText) + 1;
        if (buffer.size() < room) buffer.resize(room);
        begin_ = buffer.data();
    }
    char* Begin() const { return begin_; }
    // The line from `from` on as it stands after what was written up to `o`, then the whole
    // rewrite back into the line.
    void Finish(char* o, qsizetype from) {
        const qsizetype rest = line_.size() - from;
        std::memcpy(o, line_.constData() + from, static_cast<size_t>(rest));
        o += rest;
        line_.resize(o - begin_);
        std::memcpy(line_.data(), begin_, static_cast<size_t>(o - begin_));
    }

private:
    QByteArray& line_;
    char* begin_;
};

}  // namespace

// --- current object and errors ----------------------------------------------------------------

namespace {
// The error trap's text of the object being compiled, written into the text's own room: the
// passes set it three times per object.
void SetErrorObject(QLatin1String pass, const QString& name) {
    ErrorObjectText.resize(0);
    ErrorObjectText.append(pass).append(name);
}
}  // namespace

void TMacroCompiler::SetCurrentObject(TPSObj* obj, int index) {
    cur_ = obj;
    curIndex_ = index;
    // The code names worked out when indexing serve every pass; a name still shared with the
    // indexed one is the same without reading its text.
    if (obj && index >= 0 && static_cast<size_t>(index) < objectNames_.size()) {
        const ObjectName& known = objectNames_[static_cast<size_t>(index)];
        if (known.object == obj &&
            (known.name.isSharedWith(obj->ObjName) || known.name == obj->ObjName)) {
            curName_ = known.key;
            return;
        }
    }
    ownName_ = obj ? StoredNameKey(obj->ObjName) : QByteArray();
    curName_ = ownName_;
}

void TMacroCompiler::IndexObjects() {
    const int count = ObjectList.Count();
    objectIndex_.Clear();
    objectIndex_.Reserve(count);
    objectNames_.assign(static_cast<size_t>(count), {});
    // The keys are kept in one store: thousands of objects take no key block each. The current
    // object's name outlives the store it may be in.
    ownName_ = curName_.toByteArray();
    curName_ = ownName_;
    objectKeys_.Clear();
    // A key has a byte for each character of its name: room for a list key and a code name of
    // every object, taken at once.
    qsizetype keyBytes = 0;
    for (int i = 0; i < count; ++i) {
        keyBytes += ObjectList.Strings(i).size() + 1;
        if (const TPSObj* obj = std::as_const(ObjectList).Objects(i).Get())
            keyBytes += obj->ObjName.size() + 1;
    }
    objectKeys_.Reserve(keyBytes);
    for (int i = 0; i < count; ++i) {
        const QByteArrayView key = objectKeys_.Add(StoredNameKey(ObjectList.Strings(i)));
        objectNames_[static_cast<size_t>(i)].key = key;
        // The first object of a name keeps it.
        if (int& slot = objectIndex_.Value(key); slot < 0) slot = i;
    }
    // A list key may still carry the blanks the object was created with, while macro text can
    // only name it by its code name ("Licht 1" is written Licht_1).
    for (int i = 0; i < count; ++i) {
        TPSObj* obj = ObjectList.Objects(i).Get();
        ObjectName& known = objectNames_[static_cast<size_t>(i)];
        if (!obj) {
            known.key = {};
            continue;
        }
        if (obj->ObjName != ObjectList.Strings(i))
            known.key = objectKeys_.Add(StoredNameKey(obj->ObjName));
        known.object = obj;
        known.name = obj->ObjName;
        if (int& slot = objectIndex_.Value(known.key); slot < 0) slot = i;
    }
}

int TMacroCompiler::ObjectIndexOf(QByteArrayView name) const {
    return objectIndex_.Find(SourceNameKey(name));
}

void TMacroCompiler::Fail(int code, int pos, int line) {
    ErrorCode = code;
    ErrorPos = static_cast<int16_t>(std::clamp(pos, -32768, 32767));
    ErrorLine = static_cast<int16_t>(std::clamp(line, -32768, 32767));
    ErrorObject = curIndex_;
}

void TMacroCompiler::General(QString what) {
    throw GeneralError{std::move(what)};
}

QString TMacroCompiler::CurrentObjectName() const {
    if (cur_) return cur_->ObjName;
    if (curIndex_ >= 0 && curIndex_ < ObjectList.Count())
        if (const TPSObj* obj = ObjectList.Objects(curIndex_).Get()) return obj->ObjName;
    return {};
}

void TMacroCompiler::SymbolTableFull(FullAt at) {
    // The user counts objects, the table counts entries: each object takes several (its value,
    // its variables, the constants of its macro), so the limit is told in entries, with what
    // filled them: the objects so far, or all objects and the constants of their macros.
    const int reached = std::max(curIndex_ + 1, 1);
    const int objects = ObjectList.Count();
    const QString where =
        at == FullAt::Constant && declaredSymbols_ >= 0
            ? QStringLiteral(
                  "bei einer Konstanten im Makro von Objekt %1: die %2 Objekte "
                  "belegen %3 Einträge, die Konstanten ihrer Makros %4")
                  .arg(CurrentObjectName(), QString::number(objects),
                       QString::number(declaredSymbols_),
                       QString::number(SymbolTable.Count() - declaredSymbols_))
            : QStringLiteral(
                  "bei Objekt %1, dem %2. von %3 Objekten (bisher %4 Einträge je "
                  "Objekt)")
                  .arg(CurrentObjectName(), QString::number(reached), QString::number(objects),
                       FormatFloat(QStringLiteral("0.0"),
                                   static_cast<double>(SymbolTable.Count()) / reached));
    General(QStringLiteral("Die Symboltabelle ist voll: sie fasst höchstens %1 Einträge, und "
                           "jedes Objekt belegt mehrere davon (seinen Wert, die Variablen und "
                           "die Konstanten seines Makros). Voll %2.")
                .arg(QString::number(kMaxSymbols), where));
}

void TMacroCompiler::CodeTooLong() {
    General(QStringLiteral("Der Code von Makro %1 ist zu lang: ein Makro fasst höchstens %2 "
                           "Bytes Code.")
                .arg(CurrentObjectName(), QString::number(kMaxCodeSize)));
}

// --- symbols ----------------------------------------------------------------------------------

TMacroCompiler::TypeFacts& TMacroCompiler::FactsOf(const QString& typeName) {
    for (TypeFacts& facts : typeFacts_)
        if (facts.varClass >= 0 && (facts.type.isSharedWith(typeName) || facts.type == typeName))
            return facts;
    TypeFacts& facts = typeFacts_[nextFacts_];
    nextFacts_ = (nextFacts_ + 1) % typeFacts_.size();
    facts.type = typeName;
    facts.varClass = static_cast<int>(ClassOfType(typeName));
    facts.maxState = kMaxStateUnknown;
    facts.states = &stateIndexes_[typeName];
    return facts;
}

void TMacroCompiler::ForgetTypes() {
    stateIndexes_.clear();
    typeFacts_ = {};
    nextFacts_ = 0;
}

int TMacroCompiler::StateIndexOf(TypeFacts& facts, const QString& state) {
    // Declarations ask the same few types again and again, and the type lists do not change
    // while they are made. An empty text names no state of any type.
    if (state.isEmpty()) return -1;
    QHash<QString, int>& states = *facts.states;
    auto it = states.constFind(state);
    if (it == states.constEnd()) it = states.insert(state, TypeStateIndex(facts.type, state));
    return *it;
}

int TMacroCompiler::DeclareSymbol(int objIndex, const QString& name, uint8_t changeMode,
                                  const QString& initial, const QString& typeName) {
    // The stored name key and the full name, made in kept buffers: the table keeps its own copy.
    QByteArray& upperName = declName_;
    ToAnsiInto(name, upperName);
    UpperAnsiInPlace(upperName);
    QByteArray& full = declFullName_;
    JoinKey(full, curName_, upperName);
    const int16_t owner = static_cast<int16_t>(objIndex);
    TypeFacts& facts = FactsOf(typeName);
    const auto cls = static_cast<VarClass>(facts.varClass);
    TVariable var;
    if (cls == VarClass::Number) {  // Zahl
        const QString text = SeparatorsAsDecimal(initial);
        const int sep = text.indexOf(FmtSettings.DecimalSeparator);
        if (sep < 0) {
            TVarInt v{StrToIntZero(text), 0, -1, owner, changeMode};
            var = v;
        } else {
            TVarReal v;
            v.Decimals = static_cast<int32_t>(text.size() - sep - 1);
            v.Value = StrToFloatDef(text, 0);
            v.ObjIdx = -1;
            v.OwnerIdx = owner;
            v.Notify = changeMode;
            var = v;
        }
    } else if (cls == VarClass::Text) {  // Zeichen
        TVarStr v;
        v.Value = initial;
        v.ObjIdx = -1;
        v.OwnerIdx = owner;
        v.Notify = changeMode;
        var = v;
    } else if (cls == VarClass::Time) {  // Zeit, Uhr, Datum
        TVarTime v;
        v.TypeName = typeName;
        v.OwnerIdx = owner;
        v.Notify = changeMode;
        if (!initial.trimmed().isEmpty()) {
            TDateTime t = 0;
            bool ok = false;
            if (typeName == Str(64777))
                ok = TryStrToDateTime(initial, t);
            else if (typeName == Str(64776))
                ok = TryStrToTime(initial, t);
            else
                ok = TryStrToDate(initial, t);
            v.Value = ok ? t : 0;
        }
        var = v;
    } else if (cls == VarClass::Level) {  // Dimmer, AnalogOut
        TVarInt v{StrToIntZero(initial), 0, -1, owner, changeMode};
        var = v;
    } else if (cls == VarClass::Measured) {  // room controller and sensors
        TVarReal v;
        v.Decimals = 1;
        v.Value = StrToFloatDef(SeparatorsAsDecimal(initial), 0);
        v.ObjIdx = -1;
        v.OwnerIdx = owner;
        v.Notify = changeMode;
        var = v;
    } else if (cls == VarClass::Pseudo) {  // thermostat pseudo values
        TVarSpz v;
        v.TypeName = typeName;
        v.ObjIdx = static_cast<int16_t>(curIndex_);
        if (const PseudoVarDef* def = FindPseudoVar(typeName)) v.Field = def->field;
        var = v;
    } else {
        if (name == QLatin1String("*INIT") || name == QLatin1String("*END")) return -1;
        TVarUser v;
        v.TypeName = typeName;
        v.State = std::max(0, StateIndexOf(facts, initial));
        if (facts.maxState == kMaxStateUnknown)
            facts.maxState = StateIndexOf(facts, QStringLiteral("*max"));
        v.MaxState = facts.maxState - 1;
        if (v.MaxState < 0 && objIndex >= 0 && objIndex < ObjectList.Count()) {
            const TPSObj* owned = ObjectList.Objects(objIndex).Get();
            if (owned && !owned->OTypInfo.isEmpty()) {
                // A state whose text is empty still counts: presence of the key is what matters.
                int n = 0;
                while (owned->OTypInfo.contains(QString::number(n + 1) + QStringLiteral("Z:"))) ++n;
                v.MaxState = n - 1;
            }
        }
        v.ObjIdx = (QByteArrayView(upperName) == curName_) ? owner : int16_t(-1);
        v.OwnerIdx = owner;
        v.Notify = changeMode;
        var = v;
    }
    // Indexes from 16385 on name system values: a larger table would collide with them.
    if (SymbolTable.Count() >= kMaxSymbols) SymbolTableFull(FullAt::Declaration);
    return SymbolTable.AddObjectUpper(full, std::move(var));
}

void TMacroCompiler::DeclareSysVars(TPSObj& obj, int index) {
    for (int n = 1; n <= FieldCount(obj.OSysVars) + 1; ++n) {
        QString field = GetField(n, obj.OSysVars);
        if (field.isEmpty()) break;
        field.replace(QLatin1Char(','), QLatin1Char(';'));
        const QString name = GetField(1, field);
        int mode = 0;
        if (!TryStrToInt(GetField(2, field), mode))
            General(QStringLiteral("Die Systemvariable %1 von Objekt %2 hat keine gültige "
                                   "Änderungsart: \"%3\".")
                        .arg(name, CurrentObjectName(), GetField(2, field)));
        const QString type = GetField(3, field);
        const auto changeMode = static_cast<uint8_t>(mode);
        if (!type.startsWith(QLatin1Char('*'))) {
            DeclareSymbol(index, name, changeMode, QString(), type);
            continue;
        }
        const QString sep = FmtSettings.TimeSeparator;
        switch (type.size() > 1 ? type[1].unicode() : 0) {
            case '1':
                DeclareSymbol(index, name, changeMode, "0", Str(65012));
                break;
            case '2':
                DeclareSymbol(index, name, changeMode, "0.0", Str(65012));
                break;
            case '6':
                DeclareSymbol(index, name, changeMode, QString(), Str(65013));
                break;
            case '7':
                DeclareSymbol(index, name, changeMode, "00" + sep + "00" + sep + "00", Str(64777));
                break;
            default:
                break;
        }
    }
}

void TMacroCompiler::DeclareVarDefs(TPSObj& obj, int index) {
    for (const QString& line : obj.VarDef) {
        const QString name = line.mid(0, 20).trimmed();
        const QString type = line.mid(20, 20).trimmed();
        const QString initial = line.mid(40, 20).trimmed();
        const int sym = DeclareSymbol(index, name, 0, initial, type);
        const bool timeTable = name.compare(Str(65052), Qt::CaseInsensitive) == 0 &&
                               type.compare(Str(64992), Qt::CaseInsensitive) == 0;
        if (!timeTable || sym < 0) continue;
        if (obj.HdwTyp >= 2 && obj.OArt != kArtStates &&
            !IsOneOf(obj.Typ, {64774, 65023, 64283}))  // Makro, Dimmer, room controller
            continue;
        obj.Run.TimeTableSym = static_cast<int16_t>(sym);
        if (initial.isEmpty())
            if (auto* v = SymbolTable.As<TVarUser>(sym)) v->State = 1;
    }
}

void TMacroCompiler::DeclareObject(int index) {
    TPSObj& obj = *ObjectList.Objects(index);
    SetCurrentObject(&obj, index);
    obj.Run.TimeTableSym = -1;
    obj.Run.ObjIndex = static_cast<int16_t>(index);
    if (!obj.OTypInfo.isEmpty()) {
        QString info = obj.OTypInfo;
        if (info.endsWith(QLatin1Char(';'))) info.chop(1);
        obj.Run.StateCount = static_cast<int16_t>(FieldCount(info) / 2);
    }
    if (obj.TimT && !obj.TimT->isEmpty()) BuildObjectTimers(obj.Handle);
    if (obj.ObjIDNr >= 1 && obj.ObjIDNr <= 9999)
        obj.Run.ExchangeId =
            static_cast<uint16_t>(QString::number(obj.ObjIDNr).toUInt(nullptr, 16));
    else
        obj.Run.ExchangeId = static_cast<uint16_t>(0xA000 + index);

    const bool initOrEnd =
        obj.ObjName == QLatin1String("*INIT") || obj.ObjName == QLatin1String("*END");
    if (obj.Typ != QLatin1String("Undefiniert") && !initOrEnd) {
        obj.Run.CtSym = static_cast<int16_t>(
            DeclareSymbol(index, QStringLiteral("CT"), 0, QString(), Str(64777)));
        obj.Run.OwnSym = static_cast<int16_t>(DeclareSymbol(
            index, obj.ObjName, static_cast<uint8_t>(obj.HdwTyp & 0xFF), obj.StartVal, obj.Typ));
        obj.Run.HashSym = static_cast<int16_t>(
            DeclareSymbol(index, QStringLiteral("#"), 0, obj.StartVal, obj.Typ));
        DeclareSysVars(obj, index);
        if (obj.Typ == Str(64283)) {  // a room controller
            for (const PseudoVarDef& p : kPseudoVars)
                DeclareSymbol(index, Str(p.nameId), 0, QString::fromLatin1(p.initial),
                              QString::fromLatin1(p.typeName));
        }
    }
    DeclareVarDefs(obj, index);
}

// --- translation ------------------------------------------------------------------------------

int TMacroCompiler::TranslateStatement(int mode, int lineIndex, int& errorPos, QByteArray& s) {
    errorPos = 0;
    // The driver's script statement: nothing else is done to it.
    if (Begins(s, "SCRIPT;")) {
        for (int p = IndexOfNoCase(s, "SCRIPT"); p >= 0; p = IndexOfNoCase(s, "SCRIPT", p + 2))
            s.replace(p, 6, StatementRow(Stmt::Script).token, 2);
        return 0;
    }
    NormalizeWait(s);
    // Room for the blanks and the longer operands that follow, taken once.
    s.reserve(s.size() + 32);
    if (!Has(s, '"'))
        UpperAnsiInPlace(s);
    else
        UpperOutsideLiterals(s);
    s.append(' ');

    // String literals become constants.
    for (qsizetype p = s.indexOf('"'); p >= 0; p = s.indexOf('"')) {
        QByteArray literal;
        qsizetype j = p + 1;
        for (;; ++j) {
            if (j >= s.size()) {
                errorPos = static_cast<int>(p);
                return CompileError::Literal;
            }
            if (s[j] != '"') {
                literal.append(s[j]);
                continue;
            }
            if (j + 1 < s.size() && s[j + 1] == '"') {
                literal.append('"');
                s.remove(j + 1, 1);
                continue;
            }
            break;
        }
        int index = SymbolTable.FindStringConst(literal);
        if (index < 0) {
            if (mode != 1) {
                errorPos = static_cast<int>(p);
                return CompileError::Literal;
            }
            if (SymbolTable.Count() >= kMaxSymbols) SymbolTableFull(FullAt::Constant);
            index = SymbolTable.AddStringConst(literal);
        }
        QByteArray operand(1, '&');
        AppendFiveDigits(operand, index);
        s.replace(p, j - p + 1, operand);
    }
    s.append(' ');

    NormalizePhrases(s);
    if (FindExact(s, " SCHALTEN ") >= 0) {
        s.replace(" SCHALTEN", QByteArray(" WIE ").append(curName_));
        objectBound_ = true;
    }
    ReplacePhrases(s);
    ReplaceAllKeywords(s);
    ReplaceOperators(s);
    s.removeIf([](char c) { return c == ' '; });

    const qsizetype assign = FindExact(s, ":=");
    if (assign >= 0) {
        s[assign] = Tok::AssignMark;
        s.remove(assign + 1, 1);
        if (!s.startsWith(Tok::Statement)) s.prepend(kAssignPrefix.data(), kAssignPrefix.size());
    }

    if (s.endsWith(':')) return 1;  // a label
    int rc = ResolveNames(s, errorPos);
    if (rc < 0) return rc;
    rc = ResolveNumbers(mode, s, errorPos);
    if (rc < 0) return rc;

    const qsizetype mark = s.indexOf(Tok::AssignMark);
    if (mark >= 0 && !Has(s, Tok::Expression) &&
        (Has(s, '+') || Has(s, '-') || Has(s, '*') || Has(s, '/'))) {
        s = s.left(mark + 1) + '|' + Tok::Expression + '(' + s.mid(mark + 1) + ")";
    }
    s.removeIf([](char c) { return c == Tok::AssignMark || c == ' '; });
    Q_UNUSED(lineIndex);
    return 0;
}

int TMacroCompiler::ResolveNames(QByteArray& s, int& errorPos) {
    TLineRewrite rewrite(s, resolved_);
    const qsizetype n = s.size();
    const char* d = s.constData();
    char* o = rewrite.Begin();
    QByteArray& key = nameKey_;
    for (qsizetype i = 0; i < n;) {
        const char c = d[i];
        if (c == Tok::GeheZu) {
            objectBound_ = true;  // labels are the object's
            const int line = LabelTable.LineOf(QByteArrayView(s).sliced(i + 1));
            if (line < 0) {
                rewrite.Finish(o, i);
                return 0;
            }
            *o++ = c;
            o = PutFiveDigits(o, line);
            rewrite.Finish(o, n);
            return 0;
        }
        if (!IsAlphaChar(c)) {
            *o++ = c;
            ++i;
            continue;
        }
        qsizetype j = i;
        while (j < n && IsIdentChar(d[j])) ++j;
        const QByteArrayView name(d + i, j - i);
        if (i > 0 && d[i - 1] == '%') {
            UpperAnsiInto(key, name);
            const int obj = objectIndex_.Find(key);
            if (obj >= 0) {
                o = PutFiveDigits(o, obj);
                i = j;
                continue;
            }
        } else {
            int sym = -1;
            // The line is upper case outside literals already.
            if (name.contains('.')) {
                sym = SymbolTable.IndexOfUpper(name);
            } else {
                objectBound_ = true;  // first looked up among the object's own variables
                JoinKey(key, curName_, name);
                sym = SymbolTable.IndexOfUpper(key);
                if (sym < 0) {
                    JoinKey(key, name, name);
                    sym = SymbolTable.IndexOfUpper(key);
                }
            }
            if (sym >= 0) {
                *o++ = '&';
                o = PutFiveDigits(o, sym);
                i = j;
                continue;
            }
        }
        UnknownIdentifier =
            FromAnsi(name.first(std::min<qsizetype>(name.size(), 64)).toByteArray());
        errorPos = static_cast<int>(o - rewrite.Begin());
        rewrite.Finish(o, i);
        return CompileError::UnknownName;
    }
    rewrite.Finish(o, n);
    return 0;
}

int TMacroCompiler::ResolveNumbers(int mode, QByteArray& s, int& errorPos) {
    const bool wennLine = s.size() > 1 && s[1] == Tok::Wenn;
    TLineRewrite rewrite(s, resolved_);
    const qsizetype n = s.size();
    const char* d = s.constData();
    char* o = rewrite.Begin();
    qsizetype i = 0;
    while (i < n) {
        const char c = d[i];
        if (c == '%' || c == '&') {
            const qsizetype end = std::min(n, i + 6);
            std::memcpy(o, d + i, static_cast<size_t>(end - i));
            o += end - i;
            i = end;
            continue;
        }
        if (c == Tok::Statement && i + 1 < n && d[i + 1] == Tok::GeheZu) break;
        const qsizetype at = o - rewrite.Begin();  // `i` in the rewrite in place
        const bool sign =
            (c == '-' || c == '+') && at >= 3 && (o[-1] == Tok::AssignMark || wennLine);
        if (!IsDigitChar(c) && !sign) {
            *o++ = c;
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        bool real = false;
        while (j < n && (IsDigitChar(d[j]) || d[j] == ',' || d[j] == '.')) {
            real = real || !IsDigitChar(d[j]);
            ++j;
        }
        int index = -1;
        if (real) {
            QByteArray number(d + i, j - i);
            number.replace('.', ',');
            const QString text = QString::fromLatin1(number);
            double value = 0;
            if (!TryStrToFloat(text, value) && !TryStrToFloat(SeparatorsAsDecimal(text), value)) {
                errorPos = static_cast<int>(at + (j - i)) - 4;
                rewrite.Finish(o, i);
                return CompileError::Number;
            }
            index = SymbolTable.FindRealConst(value);
            if (index < 0 && mode == 1) {
                if (SymbolTable.Count() >= kMaxSymbols) SymbolTableFull(FullAt::Constant);
                index = SymbolTable.AddRealConst(value);
            }
        } else {
            // An optional sign and decimal digits, read as TryStrToInt reads them.
            qsizetype k = i;
            const bool negative = d[k] == '-';
            if (d[k] == '-' || d[k] == '+') ++k;
            const uint64_t limit = negative ? uint64_t(1) << 31 : (uint64_t(1) << 31) - 1;
            uint64_t v = 0;
            bool ok = k < j;
            for (; ok && k < j; ++k) {
                const int digit = d[k] - '0';
                if (v > (limit - digit) / 10) ok = false;
                v = v * 10 + digit;
            }
            if (!ok) {
                errorPos = static_cast<int>(at + (j - i)) - 4;
                rewrite.Finish(o, i);
                return CompileError::Number;
            }
            const int32_t value =
                negative ? static_cast<int32_t>(-static_cast<int64_t>(v)) : static_cast<int32_t>(v);
            index = SymbolTable.FindIntConst(value);
            if (index < 0 && mode == 1) {
                if (SymbolTable.Count() >= kMaxSymbols) SymbolTableFull(FullAt::Constant);
                index = SymbolTable.AddIntConst(value);
            }
        }
        if (index < 0) {
            errorPos = static_cast<int>(at);
            rewrite.Finish(o, i);
            return CompileError::Literal;
        }
        *o++ = '&';
        o = PutFiveDigits(o, index);
        i = j;
    }
    rewrite.Finish(o, i);  // the rest after a jump statement stays as it is
    return 0;
}

bool TMacroCompiler::EmitCode(QByteArrayView tokens, int mode) {
    Q_UNUSED(mode);
    if (!cur_) return false;
    QByteArray& code = cur_->Code;
    // Grown by halves and more, so that a long macro is not copied again for every line.
    if (code.size() < writePos_ + 100)
        code.resize(std::max<qsizetype>(writePos_ + 256, code.size() + code.size() / 2));
    const TagSeparators sep{FmtSettings.TimeSeparator.toLatin1(),
                            FmtSettings.DateSeparator.toLatin1()};
    if (!EmitTokens(tokens, code, writePos_, SymbolTable, sep)) return false;
    if (writePos_ > kMaxCodeSize) CodeTooLong();
    return true;
}

bool TMacroCompiler::MeasureCode(QByteArrayView tokens) {
    if (!cur_) return false;
    const int size = EmittedSize(tokens);
    if (size < 0) return false;
    writePos_ += size;
    if (writePos_ > kMaxCodeSize) CodeTooLong();
    return true;
}

// --- PHP blocks -------------------------------------------------------------------------------

QByteArray TMacroCompiler::CollectPhpScript() {
    QStringList bindings;
    for (const QByteArray& gathered : PhpLines) {
        const QByteArray line = gathered + ' ';
        for (qsizetype p = line.indexOf('$'); p >= 0; p = line.indexOf('$', p + 1)) {
            qsizetype j = p + 1;
            while (j < line.size() && IsIdentChar(line[j])) ++j;
            QByteArray written = line.mid(p + 1, j - p - 1);
            while (written.endsWith('.')) written.chop(1);  // `$Lampe."x"` names Lampe
            if (written.isEmpty()) continue;
            QByteArray symbol = written;
            if (symbol.startsWith("V_")) {
                const qsizetype last = symbol.lastIndexOf('_');
                if (last >= 3) symbol[last] = '.';
                symbol.remove(0, 2);
            }
            if (!symbol.contains('.')) symbol = symbol + '.' + symbol;
            if (SymbolTable.IndexOfAnsi(symbol) < 0) continue;
            const QString binding = "!" + FromAnsi(written) + ";" + FromAnsi(symbol);
            if (!bindings.contains(binding)) bindings << binding;
        }
    }
    const int first = ScriptList.Count();
    for (const QString& b : bindings) ScriptList.Add(b);
    for (const QByteArray& code : PhpLines) ScriptList.Add(FromAnsi(code));
    const int last = ScriptList.Count() - 1;
    return "SCRIPT;1;" + QByteArray::number(first) + ";" + QByteArray::number(last) + ";";
}

// --- passes -----------------------------------------------------------------------------------

int TMacroCompiler::TranslateCached(int pass, int index, int line, const QByteArray& text,
                                    QByteArrayView& tokens, int& errorPos) {
    // Passes 2 and 3 translate the same text with the same symbols as pass 1 did, so they take
    // its result; only the statements made at the end of a PHP block differ per pass.
    const int row = firstLine_[static_cast<size_t>(index)] + line;
    Cached& slot = cache_[static_cast<size_t>(row)];
    if (pass > 1 && slot.valid && !Begins(text, "SCRIPT;")) {
        tokens = slot.Tokens();
        return slot.result;
    }
    // A text translated before gives the same tokens again: its names resolve to the same
    // entries and its constants exist since then. Pass 1 translates the stored texts only.
    Memo* memo = nullptr;
    if (pass == 1) {
        memo = &memo_[ByteKeyHash(text) & (memo_.size() - 1)];
        if (memo->row > 0 && (memo->object < 0 || memo->object == index)) {
            const auto known = static_cast<size_t>(memo->row - 1);
            if (texts_[known] == QByteArrayView(text)) {
                slot = cache_[known];
                tokens = slot.Tokens();
                return slot.result;
            }
        }
    }
    // Copied into the kept buffer with room for what the translation adds, so that most
    // lines are translated without an allocation.
    const qsizetype n = text.size();
    if (work_.capacity() < n + 64) work_.reserve(std::max<qsizetype>(256, n + 64));
    work_.resize(n);
    std::memcpy(work_.data(), text.constData(), static_cast<size_t>(n));
    objectBound_ = false;
    const int rc = TranslateStatement(pass == 1 ? 1 : 2, line, errorPos, work_);
    tokens = work_;
    if (pass == 1 && rc >= 0) {
        tokens = tokenStore_.Add(work_);
        slot = {tokens.data(), static_cast<int32_t>(tokens.size()), static_cast<int8_t>(rc), true};
        *memo = {row + 1, objectBound_ ? index : -1};
    }
    return rc;
}

bool TMacroCompiler::ObjectPass(int pass, int index) {
    TPSObj& obj = *ObjectList.Objects(index);
    SetCurrentObject(&obj, index);
    const std::span<const QByteArrayView> texts = TextsOf(index);
    // The second pass measures the tokens of the first and translates only the statements of
    // PHP blocks, which name no label: it needs no labels.
    if (pass != 2) CollectLabels(texts, LabelTable);
    bool inBlock = false;
    bool emitted = false;
    charCount_ = 0;
    // The object's rows are the last ones of the line table: the structure check reads them
    // there instead of from a list of its own.
    const int firstRow = LineTable.Count();
    const int lastLine = static_cast<int>(texts.size()) - 1;
    for (int i = 0; i <= lastLine; ++i) {
        const QByteArray text = QByteArray::fromRawData(texts[i].data(), texts[i].size());
        QByteArray statement;
        bool translate = false;
        if (!inBlock) {
            if (Begins(text, "<?") || IsDot(text)) {
                inBlock = true;
                if (pass == 3) {
                    PhpLines.clear();
                    if (text.size() > 2 && !text.contains("PHP")) {
                        const QByteArray rest = text.mid(2).trimmed();
                        PhpLines << rest;
                    }
                }
            } else if (!text.isEmpty() && !Begins(text, "**")) {
                translate = true;
                statement = text;
            }
        } else if (Ends(text, "?>") || IsDot(text) || i == lastLine) {
            inBlock = false;
            if (pass == 1) {
                if (obj.Run.ScriptOutSym < 0)
                    obj.Run.ScriptOutSym = static_cast<int16_t>(
                        DeclareSymbol(-1, "SCRIPTOUTPUT", 0, QString(), Str(65013)));
            } else if (pass == 2) {
                translate = true;
                statement = "SCRIPT;1;0;0;";
            } else {
                QByteArray end = text.endsWith("?>") ? text.chopped(2) : text;
                if (end == ".") end = " ";
                if (!end.trimmed().isEmpty()) PhpLines << end.trimmed();
                translate = true;
                statement = CollectPhpScript();
            }
        } else if (pass == 3) {
            PhpLines << (text.startsWith('\xA7') ? "#" + text.mid(1) : text);
        }

        if (translate) {
            QByteArrayView tokens;
            int errorPos = 0;
            const int rc = TranslateCached(pass, index, i, statement, tokens, errorPos);
            if (rc < 0) {
                Fail(rc, errorPos + charCount_, i);
                return false;
            }
            if (rc == 0 && pass >= 2) {
                if (pass == 3) {
                    LineTable.Add({index, writePos_ + 1, i});
                }
                if (pass == 2 ? !MeasureCode(tokens) : !EmitCode(tokens, 2))
                    General(QStringLiteral("Zeile %1 von Objekt %2 ergibt keinen gültigen Code.")
                                .arg(QString::number(i + 1), obj.ObjName));
                emitted = true;
            }
        }
        charCount_ += static_cast<int>(text.size()) + 3;
    }
    if (pass != 3 || !emitted) return true;

    if (obj.Code.size() < writePos_ + 2) obj.Code.resize(writePos_ + 2);
    obj.Code[writePos_++] = Tok::Statement;
    obj.Code[writePos_++] = Tok::Verlassen;
    if (writePos_ > kMaxCodeSize) CodeTooLong();
    obj.Run.CodeLen = static_cast<uint16_t>(writePos_);
    const StructureResult check =
        CheckStructure(obj.Code, obj.Run.CodeLen, LabelTable, LineTable.RowsFrom(firstRow));
    if (check.error == CompileError::Syntax) {
        Fail(check.error, charCount_, 0);
        return false;
    }
    if (check.error < 0) {
        Fail(check.error, check.position, 0);
        return false;
    }
    return true;
}

void TMacroCompiler::PassOne(int index) {
    TPSObj& obj = *ObjectList.Objects(index);
    SetErrorObject(QLatin1String("Run 1 "), obj.ObjName);
    obj.Run.ScriptOutSym = -1;
    if (obj.ObjIDNr == 0 || obj.ObjIDNr > 9999) obj.ObjIDNr = static_cast<uint16_t>(10000 + index);
    if (obj.OArt == kArtStates && !obj.OTypInfo.isEmpty()) {
        const QString type = GetField(1, obj.OTypInfo);
        if (TypDefList.IndexOf(type) < 0)
            TypDefList.AddObject(type, std::make_shared<TStrObj>(TStrObj{obj.OTypInfo, 1}));
    }
}

void TMacroCompiler::BuildTriggerOrder() {
    // Each object goes in after every earlier object whose class is not greater: a stable
    // order by `ACode` (as unsigned bytes), closed by -1.
    const int count = ObjectList.Count();
    std::vector<std::pair<uint8_t, int16_t>> order;
    order.reserve(count);
    for (int j = 0; j < count; ++j) order.emplace_back(ObjectList.Objects(j)->ACode, int16_t(j));
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    TriggerOrder.assign(count + 1, -1);
    for (int k = 0; k < count; ++k) TriggerOrder[k] = order[k].second;
}

void TMacroCompiler::CompileMacros(int mode) {
    Q_UNUSED(mode);
    auto progress = [this](const QString& text) {
        if (OnProgress) OnProgress(text);
    };
    ErrorCode = 0;
    ErrorPos = 0;
    ErrorLine = 0;
    ErrorObject = 0;
    PhpLines.clear();
    SymbolTable.Clear();
    LineTable.Clear();
    ScriptList.Clear();
    FreeRunTables();
    cur_ = nullptr;
    curIndex_ = -1;
    declaredSymbols_ = -1;
    try {
        IndexObjects();
        ZeitKontoIdx = ObjectList.IndexOf(Str(64620));
        BatteryWarningIdx = ObjectList.IndexOf(Str(65050));
        TimeoutIdx = ObjectList.IndexOf(Str(65049));
        MailEmpfangIdx = ObjectList.IndexOf(Str(65051));

        const int count = ObjectList.Count();
        // Every object declares three symbols or more: no growing of the table on the way. The
        // room for constants follows the project's size, as does the name index: a table's
        // memory is touched when it is taken, and a small first compile pays for every page.
        SymbolTable.Reserve(count * 3 + std::clamp(count, 16, 256), count * 3 + 16);
        ForgetTypes();
        codeSizes_.assign(count, 0);
        // A statement text has no more bytes than its line has characters: one block of the
        // store takes every text, and the tables by line are sized before anything is kept.
        int lines = 0;
        qsizetype textBytes = 0;
        for (int i = 0; i < count; ++i) {
            const QStringList& pgm = ObjectList.Objects(i)->Pgm;
            lines += static_cast<int>(pgm.size());
            for (const QString& line : pgm) textBytes += line.size() + 1;
        }
        texts_.Assign(static_cast<size_t>(lines));
        textStore_.Reserve(textBytes);
        tokenStore_.Reserve(textBytes);
        firstLine_.assign(static_cast<size_t>(count) + 1, 0);
        QByteArray converted;
        int at = 0;
        for (int i = 0; i < count; ++i) {
            DeclareObject(i);
            firstLine_[static_cast<size_t>(i)] = at;
            for (const QString& line : ObjectList.Objects(i)->Pgm) {
                // One conversion per line for all passes, kept in the store.
                if (at >= lines)  // the program changed while it was declared
                    General(QStringLiteral("Das Programm von Objekt %1 wurde während der "
                                           "Übersetzung geändert.")
                                .arg(ObjectList.Objects(i)->ObjName));
                ToAnsiInto(line, converted);
                texts_[static_cast<size_t>(at++)] = textStore_.Add(StatementTextOf(converted));
            }
        }
        lines = at;
        declaredSymbols_ = SymbolTable.Count();
        firstLine_[static_cast<size_t>(count)] = lines;
        cache_.Assign(static_cast<size_t>(lines));
        // A slot per line up to a few thousand: repeated lines stay found, the table in cache.
        memo_.Assign(std::bit_ceil(static_cast<size_t>(std::clamp(lines, 256, 4096))));
        LineTable.Reserve(lines);

        ForgetTypes();
        for (int i = 0; i < count; ++i) {
            PassOne(i);
            if (TextsOf(i).empty()) continue;
            progress(ObjectList.Objects(i)->ObjName);
            if (!ObjectPass(1, i)) return;
        }
        for (int i = 0; i < count; ++i) {
            TPSObj& obj = *ObjectList.Objects(i);
            if (TextsOf(i).empty()) continue;
            SetErrorObject(QLatin1String("Run 2 "), obj.ObjName);
            progress(obj.ObjName);
            obj.Run.CodeLen = 0;
            writePos_ = 0;
            if (!ObjectPass(2, i)) return;
            codeSizes_[i] = writePos_;
        }
        progress(Str(64767));
        for (int i = 0; i < count; ++i) {
            TPSObj& obj = *ObjectList.Objects(i);
            SetErrorObject(QLatin1String("Run 3 "), obj.ObjName);
            progress(obj.ObjName);
            obj.Run.CodeLen = 0;
            obj.Run.CodeStart = 0;
            writePos_ = 0;
            // The object's code is written into the compiler's kept buffer and then copied out
            // at its exact size: room to spare in a block of each object's own, given back
            // afterwards, would leave a gap behind every object's code, and in a fresh process
            // the gaps are pages touched for nothing. A failing object keeps the buffer.
            obj.Code.swap(codeBuffer_);
            // Room for all of it: the emitter grows the code only when less than this is left.
            obj.Code.resize(0);
            if (!TextsOf(i).empty()) obj.Code.resize(codeSizes_[i] + 256);
            if (!ObjectPass(3, i)) return;
            BindObjectAddress(obj);
            if (obj.OArt == kArtStates)
                if (const auto* own = SymbolTable.As<TVarUser>(obj.Run.OwnSym))
                    obj.GgeTo = own->MaxState;
            if (i == count - 1 && writePos_ > 0) {
                // The last object keeps the buffer, given back in place down to its code: no
                // object's code follows that its spare room would push onto another page.
                obj.Code.resize(writePos_);
                obj.Code.squeeze();
            } else {
                codeBuffer_.swap(obj.Code);
                obj.Code = QByteArray(codeBuffer_.constData(), writePos_);
            }
            obj.Run.CodeLen = static_cast<uint16_t>(writePos_);
        }
        cur_ = nullptr;
        BuildTriggerOrder();
        ErrorObjectText = QStringLiteral("Init Tables");
        progress(Str(64604));
        BuildPresenceTable();
        progress(Str(64605));
        BuildTimeCallTable();
    } catch (const GeneralError& e) {
        Fail(CompileError::General, 0, 0);
        // What is too big or wrong, so that the user knows where to look.
        ShowInfoBox(Str(64907) + " - 911" + (e.what.isEmpty() ? QString() : u'\r' + e.what));
    } catch (const std::exception&) {
        Fail(CompileError::General, 0, 0);
        ShowInfoBox(Str(64907) + " - 911");
    }
    PhpLines.clear();
    texts_.Clear();
    cache_.Clear();
    memo_.Clear();
    firstLine_.clear();
    textStore_.Clear();
    tokenStore_.Clear();
    codeBuffer_ = QByteArray();
}

// --- run tables -------------------------------------------------------------------------------

void TMacroCompiler::BuildObjectTimers(const PPSObj& handle) {
    TPSObj* obj = handle.Get();
    if (!obj || !obj->TimT) return;
    const TDevice* device = obj->DevHandle.Get();
    for (const QString& line : *obj->TimT) {
        TObjTimerEntry e;
        e.DayMask = DayMask(GetField(2, line).left(64));
        if (!TimeOfTable(GetField(3, line), e.Time)) continue;
        const QString duration = GetField(4, line);
        if (!duration.isEmpty() && !TryStrToTime(duration, e.Duration)) continue;
        const QString value = GetField(1, line);
        if (obj->OArt == kArtStates) {
            int state = 0;
            if (!StateActionValue(*obj, device != nullptr, value, state)) continue;
            e.IntValue = static_cast<int16_t>(state);
        } else if (obj->OArt == kArtNumber) {
            double real = 0;
            int level = 0;
            if (!device || IsRoomController(device->DID)) {
                // A file written under the other number format holds the other decimal
                // separator; the editors show such a value as the number it is.
                if (!TryStrToFloatEitherSep(value, real)) continue;
                e.IntValue = static_cast<int16_t>(Round(real));
            } else if (HasDeviceTrait(device->DID, DeviceTrait::DataWordsBoth)) {
                if (value == Str(64712))
                    real = device->Data0 / 10.0;
                else if (value == Str(64711))
                    real = device->Data1 / 10.0;
                else if (!TryStrToFloat(value, real))
                    continue;
                e.IntValue = static_cast<int16_t>(Round(real));
            } else {
                if (value == Str(64711))
                    level = 0;
                else if (value == Str(64712))
                    level = 16;
                else if (!StepValue(value, level) && !TryStrToInt(value, level))
                    continue;
                e.IntValue = static_cast<int16_t>(level);
                real = level;
            }
            e.RealValue = static_cast<float>(real);
        }
        e.Object = handle;
        ObjectTimerTable.push_back(e);
    }
}

void TMacroCompiler::BuildPresenceTable() {
    for (const QString& line : AnwSimList.Keys()) {
        // By list key or code name, like every object name in macro text.
        const int objIndex = ObjectIndexOf(ToAnsi(GetField(4, line)));
        if (objIndex < 0) continue;
        if (TrimTrailingBlanks(GetField(1, line)).isEmpty()) continue;
        const PPSObj handle = ObjectList.Objects(objIndex);
        const TPSObj* obj = handle.Get();
        if (!obj) continue;
        TPresenceEntry e;
        e.DayMask = DayMask(GetField(1, line));
        if (!TryStrToTime(GetField(2, line), e.WindowStart)) continue;
        e.WindowLength = 5;
        const QString to = GetField(3, line);
        if (!to.isEmpty()) {
            TDateTime end = 0;
            if (!TryStrToTime(to, end)) continue;
            // An end before the start is not wrapped at midnight: the window is the length
            // between the two times, counted from the start.
            e.WindowLength =
                static_cast<int32_t>(std::abs(Round((end - e.WindowStart) * kMSecsPerDay)) / 1000);
        }
        const QString minText = GetField(6, line);
        if (!minText.isEmpty()) {
            TDateTime t = 0;
            if (!TryStrToTime(minText, t)) continue;
            e.MinDuration = SecondsOf(t);
        }
        if (e.MinDuration > 0) {
            e.DurationSpread = 1;
            const QString maxText = GetField(7, line);
            if (!maxText.isEmpty()) {
                TDateTime t = 0;
                if (!TryStrToTime(maxText, t)) continue;
                e.DurationSpread = SecondsOf(t) - e.MinDuration;
            }
        }
        const QString action = GetField(5, line);
        int value = 0;
        if (obj->OArt == kArtStates) {
            const bool shutter = obj->ObjTypO == 20;
            if (shutter && action == Str(65220))
                value = 1;
            else if (shutter && action == Str(65221))
                value = 0;
            else if (!shutter && action == Str(65216))
                value = 0;
            else if (!shutter && action == Str(65217))
                value = 1;
            else if ((value = TypeStateIndex(obj->Typ, action)) < 0)
                continue;
        } else if (obj->OArt == kArtNumber) {
            if (action == Str(64711))
                value = 0;
            else if (action == Str(64712))
                value = 16;
            else if (!StepValue(action, value) && !TryStrToInt(action, value))
                continue;
        } else {
            continue;
        }
        e.Value = value;
        e.Object = handle;
        PresenceTable.push_back(e);
    }
}

void TMacroCompiler::BuildTimeCallTable() {
    for (const QString& original : MakroTimeList.Keys()) {
        const QString line = BlanksToUnderscores(original);
        const int objIndex = ObjectIndexOf(ToAnsi(GetField(3, line)));
        if (objIndex < 0) continue;
        if (GetField(1, original).trimmed().isEmpty()) continue;
        TMacroTimeEntry e;
        e.DayMask = DayMask(GetField(1, line));
        if (!TimeOfTable(GetField(2, line), e.Time)) continue;
        e.Object = ObjectList.Objects(objIndex);
        MacroTimeTable.push_back(e);
    }
}

// --- texts for the object editor --------------------------------------------------------------

QString CompileErrorText(int code) {
    switch (code) {
        case CompileError::Syntax:
        case -20:
            return Str(64755);
        case CompileError::EndeWennMissing:
            return Str(64762);
        case CompileError::EndeWennWithoutWenn:
            return Str(64761);
        case CompileError::DannWithoutWenn:
            return Str(64760);
        case CompileError::SonstWithoutWenn:
            return Str(64759);
        case CompileError::SonstWithoutDann:
            return QStringLiteral("SONST ohne zugehörige DANN-Anweisung");
        case CompileError::DannMissing:
            return Str(64757);
        case CompileError::TooManyWenn:
            return Str(64756);
        case CompileError::Number:
            return Str(64754);
        case CompileError::UnknownName:
            return Str(64753) + UnknownIdentifier;
        case CompileError::Literal:
            return Str(64752);
        case CompileError::General:
            return Str(64907) + " - 911";
        default:
            return {};
    }
}

int StructureErrorLine(int objIndex, int codeOffset) {
    int line = -1;
    for (int i = 0; i < LineTable.Count(); ++i) {
        const TLineRow& row = LineTable.Row(i);
        if (row.object != objIndex) continue;
        if (row.offset1 - 1 <= codeOffset) line = row.line;
    }
    return line;
}
