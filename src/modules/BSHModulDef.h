// TBSHModulDefF: "serve@home-Geräte", the dialog that creates home-appliance modules and binds
// them to the appliances an appliance communication server reports. The server is reached only
// through the interface below; without an installed server the dialog is not offered.
#pragma once

#include <QString>
#include <cstdint>

#include "model/Items.h"
#include "modules/ModuleDialog.h"

class QListWidget;
class QTimer;

// The appliance communication server as the dialog uses it. A failing call throws (the error
// ends the handler that made it). Notices reach the notify window's `DeviceListNotice`.
class IBSHComObj {
public:
    virtual ~IBSHComObj() = default;
    virtual void RequestDevices(int32_t request, int32_t number, QObject* window) = 0;
    // The active appliance ids as one ";"-list.
    virtual QString GetDeviceList() = 0;
    virtual void ShowComWindow() = 0;
    virtual void HideComWindow() = 0;
    virtual void SetNotifyWindow(QObject* window) = 0;
    virtual int32_t SendToAppliance(const QString& target, const QString& command) = 0;
    virtual int32_t GetTypeSysVars(int32_t typeCode, QString& vars) = 0;
    virtual int32_t OpenServiceWindow(int x, int y, int32_t typeCode, const QString& id) = 0;
};
// The server the dialog talks to; none is installed in this program.
IBSHComObj* BSHComServer();

constexpr int16_t kApplianceFamily = 31000;

// The class part of an appliance id: before the second "." (the first when there is one only,
// the whole text when there is none); the serial part: after it. Both at most 255 characters.
QString ApplianceClassPart(const QString& id);
QString ApplianceSerialPart(const QString& id);
// The appliance row of a list item: in types mode by display name, in active mode by the class
// name before the item's second "."; -1 when none matches.
int FindApplianceRow(const QString& item, bool typesMode);
// The state descriptor and the picture info (the states' pictures) of an appliance model; empty
// when the model is not listed.
QString ApplianceTypeInfo(const QString& modelName);
QString AppliancePictureInfo(const QString& modelName);

class TBSHModulDefF : public TModuleDialog {
    Q_OBJECT
public:
    explicit TBSHModulDefF(IBSHComObj& server, QWidget* parent = nullptr);  // FormCreate

    bool ShowTypes = true;
    int16_t PendingNotice = 0;
    IBSHComObj& ComServer;
    // The module made last by "&Neu ->"; nil before.
    PPSModul Created;

    QCheckBox* ViewBSHComFormCB;
    QListWidget* LB;
    QPushButton* ShowDevicesBtn;
    QPushButton* SelModulBtn;
    QPushButton* TransIDBtn;
    QListWidget* ModulBox;
    QPushButton* ServiceBtn;
    QPushButton* BitBtn1;
    QTimer* Timer1;

    void ListApplianceTypes();
    void ListApplianceModules();
    void UpdateButtons();
    // The selected module of `ModulBox`, or nil.
    PPSModul SelectedModule() const;

    void ShowDevicesBtnClick();
    void Timer1Timer();
    void LBClick();
    void ModulBoxClick();
    void SelModulBtnClick();
    void TransIDBtnClick();
    void ServiceBtnClick();
    void ViewBSHComFormCBClick();

public Q_SLOTS:
    // The server's notice (message 0x1027): `code` 10 with a positive count, the list is ready.
    void DeviceListNotice(int code, int count);

private:
    void backToTypes(const QString& status);
};
