// The new-object dialog: the name checked and made a code name, the object created through the
// model, and its type, kind, states, pictures and placement width set from the chosen type.
#include "editing/NewObj.h"

#include <QBoxLayout>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QStatusBar>

#include "model/Globals.h"
#include "model/NameKinds.h"
#include "model/ObjTypes.h"
#include "model/ProjectEdits.h"
#include "model/UserPort.h"
#include "view/ButtonRow.h"
#include "view/ExtInpEdt.h"
#include "view/FormParts.h"
#include "view/Named.h"
#include "view/StorableText.h"

namespace {
constexpr char kNoType[] = "Es muss ein Typ ausgewählt werden";
constexpr char kNameTaken[] = "Es gibt schon ein Objekt mit diesem Namen";
constexpr char kHint[] = "Wennn keine Bezeichnung ein-\ngegeben wird, wird der Name\nverwendet.";
constexpr int kNameLength = 32;
constexpr unsigned char kNameMode = 1;  // a letter first, then letters, digits and blanks

// The two names that make the start and stop macros.
struct SpecialName {
    const char* typed;
    const char* code;
};
constexpr SpecialName kSpecialNames[] = {{"INIT", "*INIT"}, {"END", "*END"}};
}  // namespace

char NewObjectKind(const QString& typeName) {
    if (typeName == QStringLiteral("Zahl")) return kArtNumber;
    if (typeName == QStringLiteral("Zeichen")) return kArtText;
    if (typeName == QStringLiteral("Knopf")) return kArtButton;
    if (typeName == QStringLiteral("Makro")) return kArtMacro;
    return kArtStates;
}

int NewObjectPlacementWidth(const QString& codeName, const QFont& font) {
    QFont f = font;
    f.setPointSize(10);
    return QFontMetrics(f).horizontalAdvance(codeName) + 65;
}

TNewObjF::TNewObjF(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("NewObjF"));
    setWindowTitle(QStringLiteral("Neues Objekt anlegen"));
    setModal(true);
    QFont f = font();
    f.setFamily(QStringLiteral("Arial"));
    setFont(f);

    ObjNam = named(new TExtInpEdt(this), "ObjNam");
    ObjNam->Setup(1, kNameLength, kNameMode, this);
    ObjBez = named(new QLineEdit(this), "ObjBez");
    ObjTypBox = named(new QListWidget(this), "ObjTypBox");
    LbHinwBez = named(new QLabel(this), "LbHinwBez");
    auto* buttons = new TButtonRow(
        this, {{QDialogButtonBox::AcceptRole, QStringLiteral("OK"), "OkBtn", &OkBtn},
               {QDialogButtonBox::RejectRole, QStringLiteral("Abbrechen"), "BitBtn1", &BitBtn1}});
    OkBtn->setDefault(true);
    StatusBar = MakeStatusBar(this);

    auto* nameLb = new QLabel(QStringLiteral("Name"), this);
    nameLb->setBuddy(ObjNam);
    auto* bezLb = new QLabel(QStringLiteral("Bezeichnung"), this);
    bezLb->setBuddy(ObjBez);
    auto* typLb = new QLabel(QStringLiteral("Typ"), this);
    typLb->setBuddy(ObjTypBox);
    auto* grid = new QGridLayout;
    grid->addWidget(nameLb, 0, 0);
    grid->addWidget(ObjNam, 1, 0);
    grid->addWidget(bezLb, 2, 0);
    grid->addWidget(ObjBez, 3, 0);
    grid->addWidget(LbHinwBez, 4, 0);
    grid->setRowStretch(5, 1);
    grid->addWidget(typLb, 0, 1);
    grid->addWidget(ObjTypBox, 1, 1, 5, 1);
    Stack(new QVBoxLayout(this), {grid, buttons, StatusBar});

    ShowRefusalsIn(ObjNam, StatusBar, InvalidNameCharText(kObjectNameKind));
    // The display name goes into the project file as typed: only what Windows-1252 holds.
    KeepStorableText(ObjBez, StatusBar);
    ConnectClicks(this, {{OkBtn, &TNewObjF::OkBtnClick}, {BitBtn1, &QDialog::reject}});
}

void TNewObjF::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Once per showing: a message box in between must not wipe what the user typed.
    if (!event->spontaneous()) FormActivate();
}

void TNewObjF::FormActivate() {
    ObjNam->clear();
    StatusBar->clearMessage();
    ObjBez->clear();
    ObjNam->setFocus();
    ObjTypBox->clear();
    for (int i = 0; i < TypDefList.Count(); ++i) ObjTypBox->addItem(TypDefList.Strings(i));
    for (const char* name : {"Zahl", "Zeichen", "Knopf", "Makro"})
        ObjTypBox->addItem(QString::fromLatin1(name));
    LbHinwBez->setText(QString::fromUtf8(kHint));
}

void TNewObjF::OkBtnClick() {
    // 1 and 2. The name, and the two names of the start and stop macros.
    QString name = ObjNam->text().trimmed();
    if (name.isEmpty()) {
        ShowErrorBox(NoNameText(kObjectNameKind));
        return;
    }
    for (const SpecialName& s : kSpecialNames) {
        if (name.compare(QLatin1String(s.typed), Qt::CaseInsensitive) != 0) continue;
        const QSignalBlocker quiet(ObjNam);
        ObjNam->setText(QString::fromLatin1(s.typed));
        name = QString::fromLatin1(s.code);
        const QList<QListWidgetItem*> macro =
            ObjTypBox->findItems(QStringLiteral("Makro"), Qt::MatchExactly);
        if (!macro.isEmpty()) ObjTypBox->setCurrentItem(macro.first());
        break;
    }
    // 3. A type.
    const QListWidgetItem* type = ObjTypBox->currentItem();
    if (!type || !type->isSelected()) {
        ShowErrorBox(QString::fromUtf8(kNoType));
        return;
    }
    // 4 and 5. The object, unless the name is taken in any letter case.
    // 6. Its fields, set before the object is told: nobody sees it half made.
    const QString code = BlanksToUnderscores(name);
    const PPSObj created = CreateObjectWhole(code, [&](TPSObj& obj) {
        CreatedName = code;
        if (ObjBez->text().isEmpty()) ObjBez->setText(ObjNam->text().trimmed());
        setFields(obj, name, type->text());
    });
    if (!created.Alive()) {
        ShowErrorBox(QString::fromUtf8(kNameTaken));
        return;
    }
    accept();
}

void TNewObjF::setFields(TPSObj& obj, const QString& typedName, const QString& typeName) {
    obj.ObjName = CreatedName;
    obj.OBez = ObjBez->text().isEmpty() ? typedName : ObjBez->text();
    obj.Typ = typeName;
    obj.OArt = NewObjectKind(typeName);
    obj.ObjTypO = TypeCodeOf(typeName, QString());
    const int t = TypDefList.IndexOf(typeName);
    if (t >= 0 && TypDefList.Objects(t)) obj.OTypInfo = TypDefList.Objects(t)->Text;
    const int b = TypDefBList.IndexOf(typeName);
    if (b >= 0 && TypDefBList.Objects(b)) obj.OZustInfo = TypDefBList.Objects(b)->Text;
    if (obj.Plan.isEmpty()) obj.Plan.append(TPlan());
    obj.Plan.first().Width = NewObjectPlacementWidth(CreatedName, font());
}

QString NewObjectModal(QWidget* owner) {
    TNewObjF dialog(owner);
    dialog.CreatedName.clear();
    dialog.exec();
    return dialog.CreatedName;
}
