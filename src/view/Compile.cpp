// The compiler's progress window: it runs the compiler and keeps its error record for the run
// start.
#include "view/Compile.h"

#include <QApplication>
#include <QVBoxLayout>

#include "model/Globals.h"

TCompileF::TCompileF(QWidget* parent) : QWidget(parent) {
    setObjectName("CompileF");
    setWindowTitle(QStringLiteral("Code erstellen"));
    // CustomizeWindowHint with only the title hint leaves the window without close, minimise or
    // maximise buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(275, 62);
    auto* layout = new QVBoxLayout(this);
    auto* caption = new QLabel(QStringLiteral("In Bearbeitung :"), this);
    caption->setObjectName("Label1");
    AktObjLb = new QLabel(this);
    AktObjLb->setObjectName("AktObjLb");
    layout->addWidget(caption);
    layout->addWidget(AktObjLb);
    FormCreate();
}

void TCompileF::FormCreate() {
    ErrorModuleText = QStringLiteral("Compiler");
    ErrorObjectText.clear();
}

void TCompileF::CompileMacros(int mode) {
    TMacroCompiler compiler;
    compiler.OnProgress = [this](const QString& text) {
        AktObjLb->setText(text);
        // repaint() paints at once: the compiler runs on this thread without returning to the
        // event loop, so an update() would not show the progress until the compile ends.
        AktObjLb->repaint();
    };
    QApplication::setOverrideCursor(Qt::WaitCursor);
    compiler.CompileMacros(mode);
    QApplication::restoreOverrideCursor();
    // The record is copied after every run, so it always holds the last compile's result.
    ErrorCode = compiler.ErrorCode;
    ErrorPos = compiler.ErrorPos;
    ErrorLine = compiler.ErrorLine;
    ErrorObject = compiler.ErrorObject;
}
