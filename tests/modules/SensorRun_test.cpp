// Sections built in the sensor dialogs run against the serial converter simulator: a
// temperature reading inside a value range and a water sensor's alarm each switch an actor.
#include <QPushButton>

#include "../editing/ModalDriver.h"
#include "../engine/ConverterRunFixture.h"
#include "editing/EditMakro.h"
#include "model/Catalogue.h"
#include "model/ObjTypes.h"
#include "modules/AnalogSensor.h"
#include "modules/Bin2Sensor.h"
#include "modules/ModuleCreation.h"
#include "view/ExtInp1.h"

namespace {

using SensorRun = ConverterRun;

// The editor of the next section confirms with one statement.
void confirmEditor(const QString& statement) {
    OnModal<TEditMakroF>([statement](TEditMakroF& e) {
        e.PutStatement(statement);
        e.OKBtn->click();
    });
}

QByteArray actorOn(uint8_t last) {
    QByteArray f = hex("81 09 04 00 02 01 01 0A 0B 00 11");
    f[9] = static_cast<char>(last);
    SealFrame(f);
    return f;
}

TEST_F(SensorRun, RangeAndAlarmSectionsBuiltInTheDialogsRunOnReadings) {
    BuildModuleCatalog();
    FillBaseTypeList();
    EnsureEditMakroF();
    bound("Heizung", "Licht", 'U', 201, {0x0A, 0x0B, 0x0C, 0}, 1)->ObjTypO = 1;
    bound("Pumpe", "Licht", 'U', 201, {0x0A, 0x0B, 0x0D, 0}, 1)->ObjTypO = 1;
    // The sensor line's shared sender address, as learnt from the sensors.
    const PPSModul keller = AddCatalogModule(FindModuleRow(552), "Keller");
    const PPSModul wasser = AddCatalogModule(FindModuleRow(553), "Wasser");
    for (const PPSModul& m : {keller, wasser}) m->Devices[0]->DAdr = {4, 2, {255, 255, 255, 0}};

    {
        TAnalogSensorF form;
        form.Module = keller;
        form.SetupForType(false, 552);
        form.show();
        form.FloatInpVon->setText("20");
        form.FloatInpBis->setText("25");
        confirmEditor("Heizung einschalten");
        form.NewRangeBtn->click();
        form.OKBtn->click();
    }
    {
        TBin2SensorF form;
        form.Module = wasser;
        form.SetupForType(false, 553);
        form.show();
        confirmEditor("Pumpe einschalten");
        form.MakroAlarmBtn->click();
        form.OKBtn->click();
    }
    ASSERT_TRUE(wasser->Devices[0]->ObjHandle->Pgm.contains("-&Pumpe einschalten"));

    startRun();
    ASSERT_TRUE(waitFor("cmd 150"));
    tell(sendLine(kwdFrame(34, {160, 0x00, 0x15, 0x02})));  // 21.5 degrees
    ASSERT_TRUE(waitFor("sent"));
    EXPECT_TRUE(tickUntil(rxLine(actorOn(0x0C)))) << seen.join('\n').toStdString();
    tell(sendLine(kwdFrame(35, {160, 1})));  // water
    ASSERT_TRUE(waitFor("sent"));
    EXPECT_TRUE(tickUntil(rxLine(actorOn(0x0D)))) << seen.join('\n').toStdString();
}

}  // namespace
