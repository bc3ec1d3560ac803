// Sensor modules at run time against the serial converter simulator: sections built in the
// dialogs switch actors on readings, and a weather sensor's objects take its telegrams.
#include <QComboBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <functional>

#include "../editing/ModalDriver.h"
#include "../engine/ConverterRunFixture.h"
#include "editing/EditMakro.h"
#include "model/Catalogue.h"
#include "model/DateTime.h"
#include "model/ObjTypes.h"
#include "modules/AnalogSensor.h"
#include "modules/Bin2Sensor.h"
#include "modules/MTX90Modul.h"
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
    TMenuMacroEditorSlot menuEditor;
    menuEditor.Adopt(new TEditMakroF);
    bound("Heizung", "Licht", 'U', 201, {0x0A, 0x0B, 0x0C, 0}, 1)->ObjTypO = 1;
    bound("Pumpe", "Licht", 'U', 201, {0x0A, 0x0B, 0x0D, 0}, 1)->ObjTypO = 1;
    // The sensor line's shared sender address, as learnt from the sensors.
    const PPSModul keller = AddCatalogModule(FindModuleRow(552), "Keller");
    const PPSModul wasser = AddCatalogModule(FindModuleRow(553), "Wasser");
    for (const PPSModul& m : {keller, wasser}) m->Devices[0]->DAdr = {4, 2, {255, 255, 255, 0}};

    {
        TAnalogSensorF form;
        form.SetModule(keller);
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
        form.SetModule(wasser);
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

// A telegram of the weather sensor: P0 carries the sensor's number in bit 0 (even: the first,
// fourth address byte 1), the rain detector in bit 1 and the temperature's sign in bit 3; then
// the BCD digits of temperature, humidity and wind and the 12-bit rain counter.
QByteArray weatherFrame(int p0, int tempTenths, int humidity, int windTenths, int rain) {
    const int t = tempTenths, w = windTenths;
    const int p1 = ((t % 10) << 4) | (t / 10 % 10);
    const int p2 = ((humidity % 10)) | ((t / 100 % 10) << 4);
    const int p3 = ((humidity / 10 % 10) << 4) | (w % 10);
    const int p4 = ((w / 10 % 10) << 4) | (w / 100 % 10);
    const int p5 = ((rain & 15) << 4) | ((rain >> 4) & 15);
    const int p6 = (rain >> 8) << 4;
    return kwdFrame(39, {p0, p1, p2, p3, p4, p5, p6});
}

class WeatherRun : public SensorRun {
protected:
    double value(const QString& name) {
        double r = 0;
        int32_t i = 0;
        const int at = ObjectList.IndexOf(name);
        EXPECT_GE(at, 0) << name.toStdString();
        if (at < 0) return 0;
        engine->Macros->GetVarValue(ObjectList.Objects(at)->Run.OwnSym, r, i);
        return r;
    }
    // The simulator sends the frame; the run ticks until `done` holds.
    bool receive(const QByteArray& frame, const std::function<bool()>& done) {
        tell(sendLine(frame));
        if (!waitFor("sent")) return false;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 5000) {
            engine->Tick->Timer2Timer();
            if (done()) return true;
            QThread::msleep(10);
        }
        return false;
    }
    // The run's clock stands at `hour`:`minute`:09.8 and moves on in real time; the run ticks
    // past second 10, where the rain objects are brought up to date.
    void tickThroughRainStep(int hour, int minute) {
        const TDateTime day = EncodeDate(2026, 6, 1);
        // The five-second step before, as the run's clock would have passed it.
        SetFixedNow(day + EncodeTime(hour, minute, 5));
        engine->Tick->Timer2Timer();
        QElapsedTimer moving;
        moving.start();
        const TDateTime base = day + EncodeTime(hour, minute, 9, 800);
        SetClock([base, moving] { return base + moving.elapsed() / 86400000.0; });
        while (moving.elapsed() < 600) {
            engine->Tick->Timer2Timer();
            QThread::msleep(20);
        }
        SetClock({});
    }
};

TEST_F(WeatherRun, TheWeatherSensorsEightObjectsFollowItsTelegrams) {
    const PPSModul wetter = AddCatalogModule(FindModuleRow(707), "Wetter");
    ASSERT_TRUE(wetter.Alive());
    {
        TMTX90ModulF form;
        form.SetModule(wetter);
        form.Setup(false);
        form.show();
        form.AdressCB->setCurrentIndex(0);  // the first sensor
        form.OKBtn->click();
    }
    ASSERT_EQ(wetter->Devices.size(), 8);
    for (const PDevice& d : wetter->Devices)
        EXPECT_TRUE(SameDeviceAddress(d->DAdr, TDeviceAddress{4, 4, {255, 255, 255, 1}}))
            << d->DNam.toStdString();

    startRun();
    ASSERT_TRUE(waitFor("cmd 150"));
    // 25.3 degrees, 60 %, 12.5 km/h, rain counter 70, no rain.
    ASSERT_TRUE(receive(weatherFrame(0x00, 253, 60, 125, 70), [&] {
        return value("Wetter_Wind") == 12.5;
    })) << seen.join('\n').toStdString();
    EXPECT_DOUBLE_EQ(value("Wetter_Temp"), 25.3);
    EXPECT_DOUBLE_EQ(value("Wetter_Feuchte"), 60);
    EXPECT_EQ(value("Wetter_Regen"), 0);

    // The second sensor's telegram does not reach the first sensor's objects.
    ASSERT_TRUE(receive(weatherFrame(0x01, 99, 10, 10, 900), [] { return true; }));
    for (int i = 0; i < 20; ++i) engine->Tick->Timer2Timer();
    EXPECT_DOUBLE_EQ(value("Wetter_Temp"), 25.3);

    // Frost, wind over 100, rain: 30 counter steps.
    ASSERT_TRUE(receive(weatherFrame(0x08 | 0x04 | 0x02, 42, 95, 31, 100),
                        [&] { return value("Wetter_Temp") < 0; }));
    EXPECT_DOUBLE_EQ(value("Wetter_Temp"), -4.2);
    EXPECT_DOUBLE_EQ(value("Wetter_Feuchte"), 95);
    EXPECT_DOUBLE_EQ(value("Wetter_Wind"), 103.1);
    EXPECT_EQ(value("Wetter_Regen"), 1);

    // 7:30 closes the rain day with its 30 steps of 0.295; 10 more steps in the new day's first
    // hour, 10 in its second.
    const double step = 0.295;
    tickThroughRainStep(7, 30);
    EXPECT_NEAR(value("Wetter_RegenLTag"), 30 * step, 1e-9);
    ASSERT_TRUE(
        receive(weatherFrame(0x00, 200, 50, 0, 110), [&] { return value("Wetter_Temp") == 20; }));
    tickThroughRainStep(8, 30);
    EXPECT_NEAR(value("Wetter_RegenLStunde"), 10 * step, 1e-9);
    EXPECT_NEAR(value("Wetter_RegenATag"), 10 * step, 1e-9);
    EXPECT_NEAR(value("Wetter_RegenAStunde"), 0, 1e-9);
    ASSERT_TRUE(
        receive(weatherFrame(0x00, 210, 50, 0, 120), [&] { return value("Wetter_Temp") == 21; }));
    tickThroughRainStep(8, 31);
    EXPECT_NEAR(value("Wetter_RegenAStunde"), 10 * step, 1e-9);
    EXPECT_NEAR(value("Wetter_RegenATag"), 20 * step, 1e-9);
    EXPECT_NEAR(value("Wetter_RegenLTag"), 30 * step, 1e-9);
}

}  // namespace
