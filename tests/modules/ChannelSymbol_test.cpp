// The symbol chosen in a module dialog sizes the object's placements only from a picture that
// really loads: a representation without a state-1 picture, or one whose file is missing, keeps
// the sizes, so that the object stays a visible, clickable control on its views.
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <memory>

#include "../editing/ModalDriver.h"
#include "ModuleFixture.h"
#include "model/ListHelpers.h"
#include "model/ProjectMaint.h"
#include "modules/Bin2Sensor.h"
#include "modules/BinAktor.h"
#include "modules/BinSensor.h"
#include "modules/ModuleCreation.h"
#include "resources/BuiltinPictures.h"
#include "view/GetBitMap.h"
#include "view/Image.h"

namespace {

// A user copy listed for every module dialog's group mask.
constexpr char kAllGroups[] = "U536870911";

class ChannelSymbol : public ModuleFixture {
protected:
    // Chooses the listed representation captioned `caption` and confirms it.
    static void chooseOnModal(const QString& caption) {
        OnModal<TGetBitmapF>([caption](TGetBitmapF& chooser) {
            const auto found = chooser.TypPictLB->findItems(caption, Qt::MatchExactly);
            if (!found.isEmpty()) chooser.TypPictLB->setCurrentItem(found.first());
            chooser.OKBtn->click();
        });
    }
    static void addCopy(const QString& name, const QString& pictures) {
        const QString text = QString::fromLatin1(kAllGroups) + u';' + name +
                             QStringLiteral(";Licht;") + pictures + QStringLiteral(";OZ:1");
        PictureDefList.AddObject(name, std::make_shared<TStrObj>(TStrObj{text, 2}));
    }
};

TEST_F(ChannelSymbol, OnlyALoadedFirstPictureSizesThePlacements) {
    const QString first = QStringLiteral("UB_Z_LichtK_1a");
    const QString second = QStringLiteral("UB_Z_LichtK_1e");
    const QImage picture = BuiltinPicture(first);
    ASSERT_FALSE(picture.isNull());
    ASSERT_FALSE(BuiltinPicture(second).isNull());

    struct Dialog {
        int32_t code;
        std::function<TModuleDialog*()> make;
    };
    const Dialog dialogs[] = {
        {201, [] { return new TBinAktorF; }},
        {402, [] { return new TBinSensorF; }},
        {553, [] { return new TBin2SensorF; }},
    };
    struct Choice {
        const char* copy;
        QString pictures;
        bool sized;  // the placements take the picture's size
    };
    const Choice choices[] = {
        {"NurZwei", "2B:R" + second, false},                        // no state-1 picture
        {"Fehlt", "1B:B/nicht/da/lampe.bmp;2B:R" + second, false},  // a file that is not there
        {"Beide", "1B:R" + first + ";2B:R" + second, true},
    };
    for (const Dialog& d : dialogs) {
        for (const Choice& c : choices) {
            for (const Choice& copy : choices) addCopy(copy.copy, copy.pictures);
            const PPSModul m = AddCatalogModule(FindModuleRow(d.code), QStringLiteral("Raum"));
            ASSERT_TRUE(m.Alive()) << d.code;
            TPSObj& o = *m->Devices[0]->ObjHandle;
            o.Plan = {TPlan{QStringLiteral("Flur"), 10, 20, 40, 30},
                      TPlan{QStringLiteral("Keller"), 5, 5, 64, 48}};
            o.OZustInfo = QStringLiteral("Licht;1B:R") + first;
            {
                const std::unique_ptr<TModuleDialog> dialog(d.make());
                dialog->SetModule(m);
                if (auto* a = qobject_cast<TBinAktorF*>(dialog.get()))
                    a->SetupForType(false, d.code);
                else if (auto* s = qobject_cast<TBinSensorF*>(dialog.get()))
                    s->SetupForType(false, d.code);
                else if (auto* b = qobject_cast<TBin2SensorF*>(dialog.get()))
                    b->SetupForType(false, d.code);
                dialog->show();
                ASSERT_FALSE(dialog->Image2->Picture().isNull()) << d.code;
                chooseOnModal(QString::fromLatin1(c.copy));
                QTest::mouseClick(dialog->GetSymBtn, Qt::LeftButton);
                // What the dialog has stored, in its copy of the object.
                const TPSObj& o = *dialog->EditedModule()->Devices[0]->ObjHandle;
                const std::string what = std::to_string(d.code) + " " + c.copy;
                EXPECT_EQ(GetField(1, o.OZustInfo), "Licht") << what;
                EXPECT_EQ(GetKeyValue("2B:", o.OZustInfo), "R" + second) << what;
                const QSize flur = c.sized ? picture.size() : QSize(40, 30);
                const QSize keller = c.sized ? picture.size() : QSize(64, 48);
                EXPECT_EQ(QSize(o.Plan[0].Width, o.Plan[0].Height), flur) << what;
                EXPECT_EQ(QSize(o.Plan[1].Width, o.Plan[1].Height), keller) << what;
                // The symbol shows the first state's picture, or none: never the one before.
                EXPECT_EQ(dialog->Image2->Picture().isNull(), !c.sized) << what;
            }
            ClearProject();
        }
    }
}

}  // namespace
