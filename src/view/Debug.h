// TDebugF: the single-step debugger window "Ablaufverfolgung". A run with the DEBUG setting shows
// it before each traced statement: the macro's program lines with the current line selected, the
// watched variables, and the choices step, run on, breakpoint and stop.
#pragma once

#include <QDialog>
#include <QStringList>

#include "engine/EngineHooks.h"

class QLabel;
class QListWidget;
class QPushButton;
class TExtMemo;
class TIntRun;

class TDebugF : public QDialog, public TDebugHook {
    Q_OBJECT
public:
    // The window of one run: it reads that run's symbols and objects.
    explicit TDebugF(TIntRun& run, QWidget* parent = nullptr);
    ~TDebugF() override;

    QLabel* Panel1;
    TExtMemo* DebugMBox;
    QWidget* Panel2;
    QPushButton* HelpBtn;
    QPushButton* EndBtn;
    QPushButton* StepBtn;
    QPushButton* BrkPtBtn;
    QPushButton* RunBtn;
    QPushButton* DebVarBtn;
    QPushButton* DelBarBtn;
    QListWidget* DebVarLBox;

    // The fields the interpreter's side reads and writes.
    uint8_t StepRequested = 0;
    uint8_t Stepping = 0;
    QString ObjName;  // at most 20 characters
    QString ObjType;  // at most 20 characters
    int32_t SelStart = 0;
    int32_t SelLength = 0;
    uint8_t BrkPtRequested = 0;
    int32_t BrkPtLine = 0;
    uint8_t AbortRequested = 0;
    uint8_t ShowHints = 0;

    // The watch list as the project keeps it: each line up to and including its first ":".
    QStringList Watches() const;

    // The watch line of a variable of this run (see the engine's FormatWatchValue).
    QString FormatWatchValue(const QString& name) const;

    // TDebugHook: the program lines of the macro that starts, and one statement shown modally.
    void LoadSource(const TPSObj& obj) override;
    Choice ShowStatement(const TPSObj& obj, int sourceLine) override;

    void FormCreate();
    void FormShow();
    void FormActivate();
    void FormDestroy();
    void StepBtnClick();
    void RunBtnClick();
    void EndBtnClick();
    void BrkPtBtnClick();
    void DebVarBtnClick();
    void DelBarBtnClick();
    void DebVarLBoxClick();
    void HelpBtnClick() {}

    void done(int result) override;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void selectMemo(int start, int length);
    void storeWatches();
    TIntRun& run_;
    QStringList source_;  // the program lines of the macro that started last
};
