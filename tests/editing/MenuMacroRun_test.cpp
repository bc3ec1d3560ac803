// A macro built only from the menu editor's menus, run against the serial converter simulator: a
// sender telegram starts it, and the actor it switches sends its frame to the converter.
#include <QComboBox>
#include <QPushButton>

#include "../engine/ConverterRunFixture.h"
#include "ModalDriver.h"
#include "editing/EditMakro.h"
#include "editing/ObjAction.h"

namespace {

using MenuMacroRun = ConverterRun;

TEST_F(MenuMacroRun, AMacroBuiltFromMenusSwitchesAnActor) {
    TPSObj* taster = bound("Taster", "Licht", 'U', 401, {0x12, 0x34, 0x56, 0}, 2);
    taster->ExeRec = true;
    bound("Lampe", "Licht", 'U', 201, {0x0A, 0x0B, 0x0C, 0}, 1)->ObjTypO = 1;

    TEditMakroF editor;
    editor.LoadStatements({.EditObj = taster->Handle});
    OnModal<TObjActionF>([](TObjActionF& d) {
        const int on = d.AktionCB->findText(QStringLiteral(" einschalten"));
        d.AktionCB->setCurrentIndex(on);
        Q_EMIT d.AktionCB->activated(on);
        d.OKBtn->click();
    });
    const int lampe = editor.ObjektCB->findText(QStringLiteral("Lampe"));
    ASSERT_GE(lampe, 0);
    editor.ObjektCB->setCurrentIndex(lampe);
    Q_EMIT editor.ObjektCB->activated(lampe);
    editor.OKBtn->click();
    ASSERT_EQ(taster->Pgm, QStringList{QStringLiteral("-&Lampe einschalten")});

    startRun();
    ASSERT_TRUE(waitFor("cmd 150"));
    tell(sendLine(radioFrame(1, 160, {0x12, 0x34, 0x56}, {17})));
    ASSERT_TRUE(waitFor("sent"));
    QByteArray actor = hex("81 09 04 00 02 01 01 0A 0B 0C 11");
    SealFrame(actor);
    EXPECT_TRUE(tickUntil(rxLine(actor))) << seen.join('\n').toStdString();
}

}  // namespace
