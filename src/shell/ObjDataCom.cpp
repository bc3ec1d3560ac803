// The automation object on the session bus: the method table with its arguments, the dispatch of
// each call to the back end, error replies, the change signal and the service name.
#include "shell/ObjDataCom.h"

#include <QApplication>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <exception>

#include "model/StartupDefs.h"

namespace {
// The arguments of one call, read in order; the signature has been checked before.
class TArgs {
public:
    // Keeps a reference, so the list must outlive the reader; each getter consumes the next
    // element, so a handler must read in the order of its `in` signature.
    explicit TArgs(const QVariantList& list) : list_(list) {}
    int32_t Int() { return list_.at(next_++).toInt(); }
    // A D-Bus `n` argument arrives as a 16-bit integer; it is widened through toInt and narrowed
    // back.
    int16_t Short() { return static_cast<int16_t>(list_.at(next_++).toInt()); }
    QString Text() { return list_.at(next_++).toString(); }

private:
    const QVariantList& list_;
    int next_ = 0;
};

// Wrapping in qint16 makes the reply carry the value as D-Bus `n`, as the out signatures declare,
// where a plain int would go out as `i`.
QVariant Short(int16_t v) {
    return QVariant::fromValue<qint16>(v);
}

// Reads the `sssssnii` tail shared by GetObjValIdx and GetObjValName: five texts, one short, two
// ints.
TObjDescription ReadObjDescription(TArgs& a) {
    TObjDescription d;
    d.ObjNam = a.Text();
    d.ObjTyp = a.Text();
    d.ObjBez = a.Text();
    d.ObjVal = a.Text();
    d.ObjAusw = a.Text();
    d.ObjArt = a.Short();
    d.HdwTyp = a.Int();
    d.ObjTypO = a.Int();
    return d;
}

// Builds the `isssssnii` reply: the back end's result first, then the description as the back end
// left it.
QVariantList Reply(int value, const TObjDescription& d) {
    return {value,     d.ObjNam,        d.ObjTyp, d.ObjBez, d.ObjVal,
            d.ObjAusw, Short(d.ObjArt), d.HdwTyp, d.ObjTypO};
}

using Handler = QVariantList (*)(TAutomation& b, TArgs& a);

// One row per method; each comma-separated name pairs with the signature character at the same
// position, so signatures use single-character types only.
struct TMethodDef {
    const char* name;
    const char* in;  // D-Bus signature of the in arguments
    const char* inNames;
    const char* out;  // D-Bus signature of the out arguments, `Value` first
    const char* outNames;
    Handler handler;
};

// clang-format off
constexpr TMethodDef kMethods[] = {
    {"GetObjCnt", "", "", "n", "Value",
     [](TAutomation& b, TArgs&) -> QVariantList { return {Short(b.GetObjCnt())}; }},
    {"SetObjValIdx", "is", "Idx,ObjVal", "i", "Value",
     [](TAutomation& b, TArgs& a) -> QVariantList {
         // The index is read into a local first because C++ leaves the evaluation order of
         // function arguments unspecified, and a.Int() and a.Text() inside one call could consume
         // the list in either order.
         const int32_t idx = a.Int();
         return {b.SetObjValIdx(idx, a.Text())};
     }},
    {"SetObjValName", "ss", "ObjNam,ObjVal", "i", "Value",
     [](TAutomation& b, TArgs& a) -> QVariantList {
         // Read first for the same reason: the name must take the first argument and the value the
         // second.
         const QString name = a.Text();
         return {b.SetObjValName(name, a.Text())};
     }},
    {"GetObjValIdx", "isssssnii", "Idx,ObjNam,ObjTyp,ObjBez,ObjVal,ObjAusw,ObjArt,HdwTyp,ObjTypO",
     "isssssnii", "Value,ObjNam,ObjTyp,ObjBez,ObjVal,ObjAusw,ObjArt,HdwTyp,ObjTypO",
     [](TAutomation& b, TArgs& a) -> QVariantList {
         const int32_t idx = a.Int();
         TObjDescription d = ReadObjDescription(a);
         // The back end may fill `d`; its result is stored first so Reply sends the filled
         // description.
         const int value = b.GetObjValIdx(idx, d);
         return Reply(value, d);
     }},
    {"GetObjValName", "sssssnii", "ObjNam,ObjTyp,ObjBez,ObjVal,ObjAusw,ObjArt,HdwTyp,ObjTypO",
     "isssssnii", "Value,ObjNam,ObjTyp,ObjBez,ObjVal,ObjAusw,ObjArt,HdwTyp,ObjTypO",
     [](TAutomation& b, TArgs& a) -> QVariantList {
         TObjDescription d = ReadObjDescription(a);
         const int value = b.GetObjValName(d);
         return Reply(value, d);
     }},
    {"RunMakro", "s", "ObjNam", "i", "Value",
     [](TAutomation& b, TArgs& a) -> QVariantList { return {b.RunMakro(a.Text())}; }},
    {"GetObjVal", "ss", "ObjNam,ObjVal", "iss", "Value,ObjNam,ObjVal",
     [](TAutomation& b, TArgs& a) -> QVariantList {
         // The name is echoed back unchanged, while `val` goes to the back end by reference and
         // returns with whatever it put there.
         const QString name = a.Text();
         QString val = a.Text();
         const int value = b.GetObjVal(name, val);
         return {value, name, val};
     }},
    {"GetSysVersion", "iiis", "Impl,Version,Release,SysInfo", "iiiis",
     "Value,Impl,Version,Release,SysInfo",
     [](TAutomation&, TArgs& a) -> QVariantList {
         // The client's three numbers are consumed and dropped; the reply's Value and Impl both
         // carry ImplNumber.
         a.Int();
         a.Int();
         a.Int();
         // The client's text comes back: the program adds nothing to it.
         const QString sysInfo = a.Text();
         return {ImplNumber, ImplNumber, VersionNumber, ReleaseNumber, sysInfo};
     }},
    {"Changes", "", "", "i", "Value",
     [](TAutomation& b, TArgs&) -> QVariantList { return {b.Changes()}; }},
    {"ChangeList", "s", "List", "is", "Value,List",
     [](TAutomation& b, TArgs& a) -> QVariantList {
         // The list goes in and comes back out as the back end leaves it, after the result.
         QString list = a.Text();
         const int value = b.ChangeList(list);
         return {value, list};
     }},
    {"GetVarCnt", "", "", "n", "Value",
     [](TAutomation& b, TArgs&) -> QVariantList { return {Short(b.GetVarCnt())}; }},
    {"GetVarValIdx", "issssii", "Idx,VarNam,VarTyp,VarVal,VarAusw,ObjIdx,Parent", "issssii",
     "Value,VarNam,VarTyp,VarVal,VarAusw,ObjIdx,Parent",
     [](TAutomation& b, TArgs& a) -> QVariantList {
         // After the index come four texts and two ints, matching `issssii`; the back end fills
         // `d` and it is returned in that order.
         const int32_t idx = a.Int();
         TVarDescription d;
         d.VarNam = a.Text();
         d.VarTyp = a.Text();
         d.VarVal = a.Text();
         d.VarAusw = a.Text();
         d.ObjIdx = a.Int();
         d.Parent = a.Int();
         const int value = b.GetVarValIdx(idx, d);
         return {value, d.VarNam, d.VarTyp, d.VarVal, d.VarAusw, d.ObjIdx, d.Parent};
     }},
    {"GetObjSysVars", "is", "Idx,SysVars", "is", "Value,SysVars",
     [](TAutomation& b, TArgs& a) -> QVariantList {
         const int32_t idx = a.Int();
         QString sysVars = a.Text();
         const int value = b.GetObjSysVars(idx, sysVars);
         return {value, sysVars};
     }},
};
// clang-format on

const TMethodDef* FindMethod(const QString& name) {
    // Linear search by exact name; the thirteen names in the table are distinct, so at most one
    // matches.
    for (const TMethodDef& m : kMethods)
        if (name == QLatin1String(m.name)) return &m;
    return nullptr;
}

// Each single-character signature code is used directly as the introspection type attribute.
QString DBusTypeName(char code) {
    return QString(QLatin1Char(code));
}

// Writes one arg element per name; for example, "is" with "Idx,ObjVal" gives Idx of type i and
// ObjVal of type s. An empty name list yields no elements.
void AppendArgs(QString& xml, const char* signature, const char* names, const char* direction) {
    const QStringList list = QString::fromLatin1(names).split(u',', Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < list.size(); ++i)
        xml += QStringLiteral("      <arg name=\"%1\" type=\"%2\" direction=\"%3\"/>\n")
                   .arg(list.at(i), DBusTypeName(signature[i]), QLatin1String(direction));
}

// A text beyond the limit, or null.
const QVariant* OverlongText(const QVariantList& args) {
    // Only string arguments are measured, in QString units; the first one over kMaxClientText is
    // returned.
    for (const QVariant& v : args)
        if (v.typeId() == QMetaType::QString && v.toString().size() > kMaxClientText) return &v;
    return nullptr;
}
}  // namespace

// Produces only the interface element; the same table drives dispatch, so introspection and
// accepted calls cannot drift apart.
QString AutomationIntrospection() {
    QString xml =
        QStringLiteral("  <interface name=\"%1\">\n").arg(QLatin1String(kAutomationInterface));
    for (const TMethodDef& m : kMethods) {
        xml += QStringLiteral("    <method name=\"%1\">\n").arg(QLatin1String(m.name));
        AppendArgs(xml, m.in, m.inNames, "in");
        AppendArgs(xml, m.out, m.outNames, "out");
        xml += QStringLiteral("    </method>\n");
    }
    // The two int arguments match what ChangeSignal sends.
    xml += QStringLiteral(
        "    <signal name=\"Changed\">\n"
        "      <arg name=\"index\" type=\"i\"/>\n"
        "      <arg name=\"kind\" type=\"i\"/>\n"
        "    </signal>\n"
        "  </interface>\n");
    return xml;
}

// The back end's port becomes this object, so its change notifications and modal checks reach
// ChangeSignal and ModalWindowOpen; the bus stays unconnected until Start.
TObjDataCom::TObjDataCom(TAutomation& backEnd, QObject* parent)
    : QDBusVirtualObject(parent), BackEnd(backEnd), bus_(QString()) {
    BackEnd.Port = this;
}

TObjDataCom::~TObjDataCom() {
    Stop();
    // The default port goes back only if the back end still points here, so a port installed later
    // is kept.
    if (BackEnd.Port == this) BackEnd.Port = DefaultAutomationPort();
}

TObjDataCom::Outcome TObjDataCom::Start(QDBusConnection bus) {
    // A second Start first releases what an earlier one registered.
    Stop();
    if (!bus.isConnected()) return Outcome::NoBus;
    bus_ = bus;
    // The object is registered before the name is requested, so a refused name can be undone; a
    // refused object registration is also reported as NameTaken.
    registered_ = bus_.registerVirtualObject(QLatin1String(kAutomationPath), this);
    if (!registered_) return Outcome::NameTaken;
    // The name is never queued for and never taken from another program: a second start finds
    // it served and leaves the clients with the program that serves them.
    named_ = bus_.registerService(QLatin1String(kAutomationService));
    if (!named_) {
        // Undoes the object registration, so a refused name leaves nothing behind on the bus.
        bus_.unregisterObject(QLatin1String(kAutomationPath));
        registered_ = false;
        return Outcome::NameTaken;
    }
    return Outcome::Serving;
}

void TObjDataCom::Stop() {
    if (named_) bus_.unregisterService(QLatin1String(kAutomationService));
    if (registered_) bus_.unregisterObject(QLatin1String(kAutomationPath));
    // After this a second Stop does nothing, and ChangeSignal stays silent until the next Start.
    named_ = registered_ = false;
}

QString TObjDataCom::introspect(const QString& path) const {
    // Any path other than the automation object gets empty introspection.
    return path == QLatin1String(kAutomationPath) ? AutomationIntrospection() : QString();
}

bool TObjDataCom::handleMessage(const QDBusMessage& message, const QDBusConnection& connection) {
    // Returning false leaves the message to other handlers.
    if (message.type() != QDBusMessage::MethodCallMessage) return false;
    if (message.path() != QLatin1String(kAutomationPath)) return false;
    if (!message.interface().isEmpty() &&
        message.interface() != QLatin1String(kAutomationInterface))
        return false;  // the standard interfaces are answered by the bus library
    // Unknown members get an error reply and count as handled.
    const TMethodDef* method = FindMethod(message.member());
    if (!method) {
        connection.send(message.createErrorReply(
            QDBusError::UnknownMethod,
            QStringLiteral("Unbekannte Methode: %1").arg(message.member())));
        return true;
    }
    // The signature must match exactly; for example, SetObjValIdx called with "ss" is refused with
    // "(is)" as the expected argument list. This guarantees TArgs finds the types it reads.
    if (message.signature() != QLatin1String(method->in)) {
        connection.send(message.createErrorReply(
            QDBusError::InvalidArgs,
            QStringLiteral("%1 erwartet die Argumente (%2), nicht (%3)")
                .arg(message.member(), QLatin1String(method->in), message.signature())));
        return true;
    }
    const QVariantList arguments = message.arguments();
    // Overlong texts are refused before any handler runs.
    if (OverlongText(arguments)) {
        connection.send(message.createErrorReply(
            QDBusError::InvalidArgs,
            QStringLiteral("Text zu lang: höchstens %1 Zeichen").arg(kMaxClientText)));
        return true;
    }
    // Only exceptions derived from std::exception become Failed replies carrying what().
    try {
        TArgs args(arguments);
        const QVariantList out = method->handler(BackEnd, args);
        connection.send(message.createReply(out));
    } catch (const std::exception& e) {
        // The call fails for this client only; the program goes on serving.
        connection.send(
            message.createErrorReply(QDBusError::Failed, QString::fromStdString(e.what())));
    }
    return true;
}

void TObjDataCom::ChangeSignal(int index, int kind) {
    // Before Start, or after Stop, the change is not sent.
    if (!registered_) return;
    QDBusMessage signal =
        QDBusMessage::createSignal(QLatin1String(kAutomationPath),
                                   QLatin1String(kAutomationInterface), QStringLiteral("Changed"));
    signal << index << kind;
    bus_.send(signal);  // queued: no client can hold the engine up
}

// True while any modal window, such as a MsgBox dialog, is active in the program.
bool TObjDataCom::ModalWindowOpen() {
    return QApplication::activeModalWidget() != nullptr;
}
