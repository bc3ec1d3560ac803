// The common start of the module tests: an empty project with the catalogue and the built-in
// types, a fixed default house code, and every box answered and recorded.
#pragma once

#include <gtest/gtest.h>

#include <QSet>
#include <QStringList>
#include <deque>

#include "ScriptedUserPort.h"
#include "TestSupport.h"
#include "model/Catalogue.h"
#include "model/Globals.h"
#include "model/ModelReset.h"
#include "model/ObjTypes.h"
#include "model/ProjectFile.h"
#include "model/Settings.h"

class ModuleFixture : public ::testing::Test {
protected:
    static constexpr uint16_t kHouseCode = 0x1234;

    void SetUp() override {
        ResetModelGlobals();
        ResetSettings();
        DebugEntries.clear();
        BuildModuleCatalog();
        BuildBSHModuleDefs();
        FillBaseTypeList();
        EinstData.STDHC = kHouseCode;
        answerBoxes({});
    }
    void TearDown() override {
        ResetModelGlobals();
        DebugEntries.clear();
    }

    // Boxes take the answers in order; once they run out, every box gets OK (Yes for questions).
    // The boxes shown so far are forgotten.
    void answerBoxes(std::deque<int> answers) {
        TestPort().Boxes.clear();
        TestPort().AnswerBox = [queue = std::move(answers)](const TBoxRequest& r) mutable {
            if (queue.empty())
                return static_cast<int>(r.buttons == BoxButtons::YesNo ? IdYes : IdOk);
            const int next = queue.front();
            queue.pop_front();
            return next;
        };
    }
    static QStringList boxes() { return TestPort().BoxTexts(); }

    // A device outside any module that holds a radio address, as a loaded project's would.
    static void bindAddress(uint16_t houseCode, int byte) {
        PDevice d = CreateDevice();
        d->DNam = QStringLiteral("Fremd%1_%2").arg(houseCode).arg(byte);
        d->DAdr.Type = 4;
        d->DAdr.Count = 3;
        d->DAdr.Bytes = {static_cast<uint8_t>(houseCode >> 8),
                         static_cast<uint8_t>(houseCode & 0xFF), static_cast<uint8_t>(byte), 0};
        DeviceList.AddObject(d->DNam, d);
    }
    static void fillHouseCode(uint16_t houseCode, int leaveFree = 0) {
        for (int b = 1; b <= 254 - leaveFree; ++b) bindAddress(houseCode, b);
    }

    static TPSObj& object(const QString& name) {
        const int at = ObjectList.IndexOf(name);
        if (at < 0) throw std::runtime_error("no object " + name.toStdString());
        return *ObjectList.Objects(at);
    }

    // Every handle the project holds leads to a live item, and the links agree both ways.
    static void expectNoDanglingHandles() {
        QSet<const TDevice*> listed;
        for (const auto& row : DeviceList) {
            ASSERT_TRUE(row.item.Alive()) << row.key.toStdString();
            listed.insert(row.item.Get());
        }
        for (const auto& row : ModuleList) {
            ASSERT_TRUE(row.item.Alive()) << row.key.toStdString();
            for (const PDevice& d : row.item->Devices) {
                ASSERT_TRUE(d.Alive());
                EXPECT_TRUE(listed.contains(d.Get()));
                EXPECT_TRUE(d->ModHandle == row.item);
                ASSERT_TRUE(d->ObjHandle.Alive()) << d->DNam.toStdString();
                EXPECT_TRUE(d->ObjHandle->DevHandle == d);
                EXPECT_GE(ObjectList.IndexOfObject(d->ObjHandle), 0);
            }
        }
        for (const auto& row : ObjectList) {
            ASSERT_TRUE(row.item.Alive()) << row.key.toStdString();
            EXPECT_TRUE(row.item->DevHandle.IsNil() || row.item->DevHandle.Alive())
                << row.key.toStdString();
            EXPECT_TRUE(row.item->MainObjHandle.IsNil() || row.item->MainObjHandle.Alive());
        }
    }
};
