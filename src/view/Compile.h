// TCompileF: the "Code erstellen" window that shows the compiler's progress at run start.
#pragma once

#include <QLabel>
#include <QWidget>

#include "engine/Compile.h"

// Shows which object is being compiled and holds the error record
// the run start reads after `CompileMacros`.
class TCompileF : public QWidget {
    Q_OBJECT
public:
    explicit TCompileF(QWidget* parent = nullptr);

    void CompileMacros(int mode = 1);

    int ErrorCode = 0;
    int16_t ErrorPos = 0;
    int16_t ErrorLine = 0;
    int ErrorObject = 0;

    QLabel* AktObjLb = nullptr;

private:
    void FormCreate();
};
