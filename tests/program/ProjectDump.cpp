// Reads a saved project with the program's own loader and prints what the real-program tests
// check in it: every object's placements and the address of its bound device, one line each.
//
//   object OBJECT
//   place OBJECT VIEW LEFT TOP WIDTH HEIGHT
//   device OBJECT DID ADDRESSTYPE BYTE1 BYTE2 BYTE3 BYTE4     (bytes in hex)
//   makrotime ROW                                             (the row as stored)
//   debug ENTRY                                               (a traced object)
#include <QCoreApplication>
#include <cstdio>

#include "model/Globals.h"
#include "model/ProjectFile.h"
#include "model/StartupDefs.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: project_dump FILE.SPG\n");
        return 2;
    }
    InitProgramData();
    if (!LoadProject(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "the project does not load\n");
        return 1;
    }
    for (int i = 0; i < ObjectList.Count(); ++i) {
        const TPSObj* o = ObjectList.Objects(i).Get();
        if (!o) continue;
        const QByteArray name = o->ObjName.toUtf8();
        std::printf("object %s\n", name.constData());
        for (const TPlan& p : o->Plan)
            std::printf("place %s %s %d %d %d %d\n", name.constData(), p.View.toUtf8().constData(),
                        p.Left, p.Top, p.Width, p.Height);
        if (const TDevice* d = o->DevHandle.Get())
            std::printf("device %s %d %d %02X %02X %02X %02X\n", name.constData(), d->DID,
                        d->DAdr.Type, d->DAdr.Bytes[0], d->DAdr.Bytes[1], d->DAdr.Bytes[2],
                        d->DAdr.Bytes[3]);
    }
    for (const QString& row : MakroTimeList.Keys())
        std::printf("makrotime %s\n", row.toUtf8().constData());
    for (const QString& entry : DebugEntries)
        std::printf("debug %s\n", entry.toUtf8().constData());
    return 0;
}
