// The value store: SICHERN and LADEN through their statements, the record layout of the store
// files, damaged files, and the crash recovery's save and restore of every value.
#include <QFile>

#include "HandlerFixture.h"
#include "engine/ValueStore.h"
#include "model/WholeFile.h"

namespace {

class ValueStoreTest : public HandlerTest {
protected:
    void SetUp() override {
        HandlerTest::SetUp();
        TPSObj* wert = add("Wert", "Zahl", 'Z');
        wert->VarDef << Var("Preis", "Zahl", "0,00");
        build({"SICHERN(t)", "SICHERN(u)"});
    }
    // SICHERN or LADEN of a name list, as a macro does it.
    void save(const QString& names) { SaveRestoreValues(engine->ValueParts(), 1, names); }
    void load(const QString& names) { SaveRestoreValues(engine->ValueParts(), 2, names); }
    QByteArray storeBytes(bool recovery = false) {
        QFile f(ValueStorePath(recovery));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    std::vector<std::pair<QString, QString>> storeRecords(bool recovery = false) {
        std::vector<std::pair<QString, QString>> out;
        for (const TStoreRecord& r : ParseStoreRecords(storeBytes(recovery)))
            out.emplace_back(StoreRecordName(r), StoreRecordValue(r));
        return out;
    }
    using Records = std::vector<std::pair<QString, QString>>;
    void writeStore(const Records& records) {
        std::vector<TStoreRecord> rs;
        for (const auto& [n, v] : records) rs.push_back(MakeStoreRecord(n, v));
        ASSERT_TRUE(WriteWholeFile(ValueStorePath(false), StoreRecordBytes(rs)));
    }
};

TEST_F(ValueStoreTest, SaveByNamesCreatesThenUpdatesInPlace) {
    setNumber("LAMPE.LAMPE", 1);
    setNumber("DIMMER1.DIMMER1", 5);
    setText("t", "Lampe, dimmer1");
    runM();  // SICHERN(t); SICHERN(u) with an empty u saves nothing new
    EXPECT_EQ(storeRecords(), (Records{{"LAMPE", "an"}, {"DIMMER1", "5"}}));
    const QByteArray first = storeBytes().left(kStoreRecordSize);
    EXPECT_EQ(storeBytes().size(), 2 * kStoreRecordSize);
    EXPECT_EQ(first[0], 5);
    EXPECT_EQ(first.mid(1, 5), "LAMPE");
    EXPECT_EQ(first[65], 2);
    EXPECT_EQ(first.mid(66, 2), "an");

    setNumber("LAMPE.LAMPE", 0);
    setNumber("DIMMER1.DIMMER1", 12);
    save("Dimmer1");
    EXPECT_EQ(storeRecords(), (Records{{"LAMPE", "an"}, {"DIMMER1", "12"}}));
    EXPECT_EQ(storeBytes().left(kStoreRecordSize), first);
}

TEST_F(ValueStoreTest, LoadRestoresOnlyTheNamedRecordsWithoutSendingOrStarting) {
    writeStore({{"LAMPE", "an"},
                {"DIMMER1", "9"},
                {"TEXT", "gespeichert"},
                {"M.X", "4"},
                {"TEXT", "wieder"}});
    lampe->ExeRec = true;
    lampe->Run.SendReq = 0;
    TPSObj* textObj = obj("Text");
    textObj->ExeRec = true;
    load("lampe;M.x");
    EXPECT_EQ(text("LAMPE.LAMPE"), "an");
    EXPECT_EQ(intOf("M.X"), 4);
    EXPECT_EQ(intOf("DIMMER1.DIMMER1"), 0);
    EXPECT_EQ(text("TEXT.TEXT"), "");
    EXPECT_EQ(lampe->Run.SendReq, 0);
    EXPECT_EQ(lampe->Run.ChangedNoSend, 1);
    EXPECT_EQ(lampe->Run.Changed, 1);
    load("Text");
    EXPECT_EQ(text("TEXT.TEXT"), "wieder");
    EXPECT_EQ(textObj->Run.SendReq, 0);
    EXPECT_TRUE(engine->Macros->RunQueue.empty());
}

TEST_F(ValueStoreTest, FullSaveReplacesTheFile) {
    writeStore({{"M.X", "4"}, {"ALT", "1"}});
    setNumber("DIMMER1.DIMMER1", 3);
    engine->Macros->SetVarString(sym("TEXT.TEXT"), "Hallo");
    save("*all");
    // Objects in list order, without macros and unused objects.
    EXPECT_EQ(
        storeRecords(),
        (Records{
            {"Lampe", "aus"}, {"Dimmer1", "3"}, {"Rollo", "0"}, {"Text", "Hallo"}, {"Wert", "0"}}));
}

TEST_F(ValueStoreTest, ANameStoredTwiceUpdatesTheFirstAndLoadsBothInOrder) {
    writeStore({{"DIMMER1", "1"}, {"LAMPE", "an"}, {"DIMMER1", "2"}});
    setNumber("DIMMER1.DIMMER1", 7);
    save("DIMMER1");
    EXPECT_EQ(storeRecords(), (Records{{"DIMMER1", "7"}, {"LAMPE", "an"}, {"DIMMER1", "2"}}));
    load("DIMMER1");
    EXPECT_EQ(intOf("DIMMER1.DIMMER1"), 2);  // the later record wins
}

TEST_F(ValueStoreTest, NumbersOfAThousandAndMoreComeBack) {
    setNumber("WERT.PREIS", 1234.5);
    setNumber("WERT.WERT", 98765);
    save("Wert.Preis,Wert");
    setNumber("WERT.PREIS", 0);
    setNumber("WERT.WERT", 0);
    load("Wert.Preis;Wert");
    double r = 0;
    int32_t i = 0;
    engine->Macros->GetVarValue(sym("WERT.PREIS"), r, i);
    EXPECT_EQ(r, 1234.5);
    EXPECT_EQ(intOf("WERT.WERT"), 98765);
}

TEST_F(ValueStoreTest, LongTextsAreCutAndUnknownNamesKeepTheirMark) {
    engine->Macros->SetVarString(sym("TEXT.TEXT"), QString(80, u'ä'));
    save("Text;Gibtsnicht");
    const Records records = storeRecords();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].second, QString(64, u'ä'));
    EXPECT_EQ(records[1], (std::pair<QString, QString>{"GIBTSNICHT", "###"}));
}

// A text with characters the file cannot hold, saved and loaded by a macro: each comes back as
// one "?", a character beyond 16 bits too, and the save says in one log line whose value its
// encoding changed. Texts the file holds whole, or only cut, are not told.
TEST_F(ValueStoreTest, ATextTheFileCannotHoldComesBackWithOneMarkPerCharacterAndIsTold) {
    build({"SICHERN(t)", "Text:=\"leer\"", "LADEN(t)"});
    setText("t", "Text");
    struct Case {
        QString text;
        QString back;
        bool told;
    };
    const Case cases[] = {
        {QString::fromUtf8("Bad Ω oben"), "Bad ? oben", true},
        {QChar(0xFEFF) + QStringLiteral("Licht"), "?Licht", true},
        {QString::fromUtf8("Note \U0001D11E!"), "Note ?!", true},
        {QString(QChar(0xD800)) + "x", "?x", true},
        {QString::fromUtf8("Grüße, 5 € „Haus“ ?"), QString::fromUtf8("Grüße, 5 € „Haus“ ?"), false},
        {QString(64, u'a') + QString::fromUtf8("Ω"), QString(64, u'a'), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        ClearMessages();
        engine->Macros->SetVarString(sym("TEXT.TEXT"), c.text);
        runM();
        EXPECT_EQ(text("TEXT.TEXT"), c.back);
        const QStringList told = MessageLines().filter("Zeichenkodierung");
        ASSERT_EQ(told.size(), c.told ? 1 : 0) << MessageLines().join('\n').toStdString();
        if (c.told)
            EXPECT_TRUE(
                told[0].endsWith("SAVEVAL.CSY: Wert durch die Zeichenkodierung "
                                 "verändert (Zeichen ohne Windows-1252-Code als "
                                 "\"?\" gespeichert): TEXT"));
    }
    // A save of every value, as the error trap makes it, tells once for all the texts it changed.
    engine->Macros->SetVarString(sym("TEXT.TEXT"), QString::fromUtf8("Ω"));
    engine->Macros->SetVarString(sym("M.T"), QString::fromUtf8("Ω"));
    ClearMessages();
    ASSERT_TRUE(SaveRestoreValues(engine->ValueParts(), -1, "*ALLV"));
    const QStringList told = MessageLines().filter("Zeichenkodierung");
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].contains("SAVEVALI.CSY"));
    EXPECT_TRUE(told[0].contains("TEXT.TEXT")) << told[0].toStdString();
    EXPECT_TRUE(told[0].contains("M.T")) << told[0].toStdString();
}

TEST_F(ValueStoreTest, DamagedFilesRestoreWhatIsWholeAndNothingElse) {
    setNumber("DIMMER1.DIMMER1", 3);
    // A partial record alone: nothing is restored, the damage is logged.
    {
        QFile f(ValueStorePath(false));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(100, '\x07'));
    }
    load("*ALL");
    EXPECT_EQ(intOf("DIMMER1.DIMMER1"), 3);
    EXPECT_TRUE(MessageLines().join("\n").contains("SAVEVAL.CSY beschädigt: 100 Bytes"));

    // Length bytes beyond 64 read as 64; the whole records before a damaged tail count.
    TStoreRecord bad = MakeStoreRecord("DIMMER1", "8");
    bad.ValueLen = 200;
    std::fill(std::begin(bad.Value) + 1, std::end(bad.Value), ' ');
    QByteArray bytes = StoreRecordBytes({bad}) + QByteArray("Rest");
    {
        QFile f(ValueStorePath(false));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    load("Dimmer1");
    EXPECT_EQ(intOf("DIMMER1.DIMMER1"), 8);
    // Saving into it keeps the whole records and drops the tail.
    save("Lampe");
    EXPECT_EQ(storeBytes().size(), 2 * kStoreRecordSize);
}

TEST_F(ValueStoreTest, AFailedWriteKeepsTheOldFile) {
    writeStore({{"LAMPE", "an"}});
    const QByteArray before = storeBytes();
    SetWholeFileFault(
        [](WriteStep step, const QString&) { return step == WriteStep::Sync ? 28 : 0; });
    setNumber("DIMMER1.DIMMER1", 4);
    EXPECT_FALSE(SaveRestoreValues(engine->ValueParts(), 1, "Dimmer1"));
    SetWholeFileFault({});
    EXPECT_EQ(storeBytes(), before);
}

TEST_F(ValueStoreTest, CrashRecoveryRestoresEveryValueAfterARestart) {
    setNumber("LAMPE.LAMPE", 1);
    setNumber("DIMMER1.DIMMER1", 11);
    setNumber("WERT.PREIS", 2.25);
    setNumber("M.X", -3);
    engine->Macros->SetVarString(sym("TEXT.TEXT"), "vorher");
    engine->Macros->SetVarString(sym("M.T"), "Notiz");
    ASSERT_TRUE(SaveRestoreValues(engine->ValueParts(), -1, "*ALLV"));
    EXPECT_FALSE(QFile::exists(ValueStorePath(false)));

    // The run starts again: every value is back at its start value.
    build({"SICHERN(t)"});
    ASSERT_EQ(intOf("DIMMER1.DIMMER1"), 0);
    lampe->Run.SendReq = 0;
    SaveRestoreValues(engine->ValueParts(), -2, "*ALL");
    EXPECT_EQ(text("LAMPE.LAMPE"), "an");
    EXPECT_EQ(intOf("DIMMER1.DIMMER1"), 11);
    double r = 0;
    int32_t i = 0;
    engine->Macros->GetVarValue(sym("WERT.PREIS"), r, i);
    EXPECT_EQ(r, 2.25);
    EXPECT_EQ(intOf("M.X"), -3);
    EXPECT_EQ(text("TEXT.TEXT"), "vorher");
    EXPECT_EQ(text("M.T"), "Notiz");
    EXPECT_EQ(lampe->Run.SendReq, 0);  // restored values are not sent
}

}  // namespace
