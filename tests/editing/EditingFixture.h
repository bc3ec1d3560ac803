// The common start of the editing tests: the model with the catalogue and the built-in types, a
// picture folder of its own with a BMP and a JPEG, and helpers that drive the dialogs.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTimer>

#include "ScriptedUserPort.h"
#include "TestSupport.h"
#include "editing/EditingGlobals.h"
#include "editing/EditingReset.h"
#include "model/Globals.h"
#include "model/ModelReset.h"
#include "model/ObjTypes.h"
#include "model/Settings.h"
#include "view/ViewTestReset.h"

class EditingTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetForViewTest();
        ResetEditingGlobals();
        bmpDir = TestRoot() + "/bmp";
        otherDir = TestRoot() + "/elsewhere";
        for (const QString& d : {bmpDir, otherDir}) {
            QDir(d).removeRecursively();
            QDir().mkpath(d);
        }
        BmpDir = bmpDir + "/";
        writePicture(bmpDir + "/lampe.bmp", "BMP");
        writePicture(bmpDir + "/foto.jpg", "JPG");
        writePicture(otherDir + "/fern.bmp", "BMP");
        writePicture(otherDir + "/bild.jpeg", "JPG");
        writePicture(otherDir + "/bild.png", "PNG");
        QFile full(otherDir + "/bild.jpeg");
        full.open(QIODevice::ReadOnly);
        QFile cut(otherDir + "/kaputt.jpg");
        cut.open(QIODevice::WriteOnly);
        cut.write(full.read(120));
    }
    void TearDown() override {
        ResetEditingGlobals();
        ResetModelGlobals();
    }

    // An empty project again, the built-in types and the picture folder as at the start.
    void freshProject() {
        ResetForViewTest();
        BmpDir = bmpDir + "/";
    }

    static void writePicture(const QString& path, const char* format) {
        QImage image(20, 30, QImage::Format_RGB32);
        image.fill(Qt::red);
        ASSERT_TRUE(image.save(path, format)) << path.toStdString();
    }

    // Answers the next file choice with `file`.
    static void chooseFile(const QString& file) {
        TestPort().AnswerFile = [file](const TFileRequest&) { return file; };
    }

    // Runs `act` once the modal dialog that the next call opens is up, then closes what is left.
    static void whenModal(std::function<void(QWidget*)> act) {
        QTimer::singleShot(0, [act] {
            QWidget* w = QApplication::activeModalWidget();
            ASSERT_NE(w, nullptr);
            act(w);
        });
    }

    QString bmpDir;
    QString otherDir;
};
