// TObjDataCom: the automation object on the user's session bus. Other programs on the same
// computer read and set object values, start macros and follow changes through the thirteen
// methods of "VesmaroArvent.IObjDataCom" at "/ObjDataCom" of the service
// "VesmaroArvent.ObjDataCom"; each method forwards one call to the run form's automation back end.
#pragma once

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QString>
#include <QVariantList>

#include "engine/Automation.h"

inline constexpr char kAutomationService[] = "VesmaroArvent.ObjDataCom";
inline constexpr char kAutomationPath[] = "/ObjDataCom";
inline constexpr char kAutomationInterface[] = "VesmaroArvent.IObjDataCom";

// The longest text a client may pass in one argument; longer ones get an error reply before they
// reach the engine (which keeps no longer texts either).
inline constexpr qsizetype kMaxClientText = 1 << 20;

// The introspection of the interface: every method with its in and out arguments, `Value` the
// first out argument, and the signal `Changed(index, kind)`.
QString AutomationIntrospection();

class TObjDataCom : public QDBusVirtualObject, public TAutomationPort {
    Q_OBJECT
public:
    explicit TObjDataCom(TAutomation& backEnd, QObject* parent = nullptr);
    ~TObjDataCom() override;

    // How the service came onto the bus.
    enum class Outcome {
        Serving,    // the object is registered and the name is ours
        NameTaken,  // another program serves the name
        NoBus,      // no session bus is reachable
    };
    // Registers the object and asks for the service name on `bus` (the session bus).
    Outcome Start(QDBusConnection bus);
    // Gives the name and the object back.
    void Stop();

    // QDBusVirtualObject
    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

    // TAutomationPort
    void ChangeSignal(int index, int kind) override;
    bool ModalWindowOpen() override;

    TAutomation& BackEnd;

private:
    QDBusConnection bus_;
    bool registered_ = false;
    bool named_ = false;
};
