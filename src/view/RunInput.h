// TRunInput: the user's input on the run view during a run. Clicks on pictures, frames, bars,
// sliders and buttons reach the engine; values are asked for through the input dialog, whose late
// answers (after their run ended) are dropped; the thermostat dialog sends what it changed.
#pragma once

#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>

class TIntRun;
class TIntRunF;

// Input kinds of the run view's input dialog.
namespace RunInputKind {
constexpr int Cancelled = 0;
constexpr int Text = 10;
constexpr int Integer = 20;
constexpr int Real = 30;
constexpr int StateList = 90;
constexpr int ViewList = 100;
}  // namespace RunInputKind

// What the run view asks of the input dialog.
struct TRunInputRequest {
    int Kind = 0;
    QString Caption;
    QString Text;  // the text to edit
    int MaxLen = 64;
    QStringList Choices;
    int SelIndex = -1;
    int Symbol = -1;
    QPoint Pos;  // the dialog's top-left corner on the screen
};

// The input dialog as the run view sees it: shown without waiting, it answers through
// `TIntRunF::InputDone` (kind 0 after Cancel). The shell installs the real window.
class TRunInputPort {
public:
    virtual ~TRunInputPort() = default;
    virtual void Show(const TRunInputRequest& request) = 0;
    // Closes the dialog without an answer.
    virtual void Hide() = 0;
};

class TRunInput : public QObject {
    Q_OBJECT
public:
    explicit TRunInput(TIntRunF& form);

    // Clicks on the object controls; `sender` is the control (or a part of it) clicked.
    void ImageClick(QWidget* sender);
    void OutPanelClick(QWidget* sender);
    void GaugeClick(QWidget* sender);
    void ObjButtonClick(QWidget* sender);
    void TQWClick(QWidget* sender);
    // A slider moved: its variable takes the value.
    void TrackValueChanged(int varIndex, double value);

    // The input dialog for a variable, at its object's control.
    void InputVar(const QString& caption, int sym);
    // The view choice: the views of the run offered in the input dialog; the chosen one is shown.
    void ChooseView();
    // The input dialog's answer: its kind (0 after Cancel), the text and the chosen list index.
    void InputDone(int kind, const QString& text, int selIndex);

    // A run begins: answers of dialogs opened before are no longer taken.
    void NewRun();
    // The input dialog closes without applying anything; `drop` also forgets what it asked.
    void CloseDialog(bool drop);

private:
    void showInput(TRunInputRequest request);
    TIntRunF& form_;
    TIntRun& engine_;
    // The run that opened the input dialog and its request; an answer for another run is dropped.
    int runSerial_ = 0;
    int inputSerial_ = -1;
    TRunInputRequest pendingInput_;
};
