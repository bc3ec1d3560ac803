// A user's way through the dialogs: a free object created, given a state type and a picture in
// the object editor, placed nowhere yet, the project saved and opened again.
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "EditingFixture.h"
#include "editing/NewObj.h"
#include "editing/ObjDef.h"
#include "model/ListHelpers.h"
#include "model/ProjectFile.h"
#include "model/ProjectMaint.h"
#include "view/ExtInpEdt.h"

namespace {

using UserFlow = EditingTest;

TEST_F(UserFlow, NewObjectWithTypeAndPictureSurvivesSaveAndOpen) {
    DataDir = TestRoot() + "/flow/";
    QDir(DataDir).removeRecursively();
    QDir().mkpath(DataDir);

    // The new object, a macro to begin with.
    TNewObjF create;
    create.show();
    typeText(create.ObjNam, "Garten Licht");
    create.ObjTypBox->setCurrentItem(
        create.ObjTypBox->findItems("Makro", Qt::MatchExactly).first());
    QTest::mouseClick(create.OkBtn, Qt::LeftButton);
    ASSERT_EQ(create.CreatedName, "Garten_Licht");
    TPSObj& obj = *ObjectList.Objects(ObjectList.IndexOf("Garten_Licht"));

    // Its type and the picture of its second state.
    {
        TObjDefF editor;
        editor.EditedObj = &obj;
        editor.show();
        const int at = editor.ObjTypBox->findText("Licht");
        editor.ObjTypBox->setCurrentIndex(at);
        Q_EMIT editor.ObjTypBox->activated(at);
        ASSERT_GE(editor.ObjZustBox->count(), 2);
        editor.ObjZustBox->setCurrentRow(1);
        chooseFile(bmpDir + "/foto.jpg");
        QTest::mouseClick(editor.ZustBitBtn, Qt::LeftButton);
        editor.StartObjCBox->setCurrentIndex(1);
        QTest::mouseClick(editor.OKBtn, Qt::LeftButton);
    }
    const QString pictures = obj.OZustInfo;
    EXPECT_EQ(GetKeyValue("2B:", pictures), "Jfoto.jpg");
    const QString start = obj.StartVal;
    EXPECT_FALSE(start.isEmpty());

    ASSERT_TRUE(SaveProject("Garten.SPG"));
    ResetProject();
    ASSERT_EQ(ObjectList.Count(), 0);
    ASSERT_TRUE(LoadProject(DataDir + "Garten.SPG"));
    const int at = ObjectList.IndexOf("Garten_Licht");
    ASSERT_GE(at, 0);
    const TPSObj& loaded = *ObjectList.Objects(at);
    EXPECT_EQ(loaded.OBez, "Garten Licht");
    EXPECT_EQ(loaded.Typ, "Licht");
    EXPECT_EQ(loaded.OArt, 'U');
    EXPECT_EQ(loaded.OZustInfo, pictures);
    EXPECT_EQ(loaded.StartVal, start);
    for (const TPlan& plan : loaded.Plan) EXPECT_TRUE(plan.View.isEmpty());

    // Opened again, the editor shows what was stored.
    TObjDefF again;
    again.EditedObj = ObjectList.Objects(at).Get();
    again.show();
    EXPECT_EQ(again.ObjTypBox->currentText(), "Licht");
    EXPECT_EQ(again.StartObjCBox->currentText(), start);
    again.ObjZustBox->setCurrentRow(1);
    EXPECT_TRUE(again.BitMapDelBtn->isEnabled());
}

}  // namespace
