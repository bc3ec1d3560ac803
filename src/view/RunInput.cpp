// The user's input on the run view during a run: clicks on pictures, frames, bars, sliders and
// buttons, the input dialog and its answer, and the thermostat dialog with what its OK sends.
#include "view/RunInput.h"

#include <QGuiApplication>
#include <QScreen>

#include "engine/IntRunEngine.h"
#include "model/Convert.h"
#include "model/DateTime.h"
#include "model/Globals.h"
#include "model/ListHelpers.h"
#include "model/Settings.h"
#include "model/UserPort.h"
#include "view/Intrun.h"
#include "view/TQW25Obj.h"
#include "view/TQWWin.h"

namespace {

// Shown by InputDone when an Integer or Real answer does not parse; nothing is set then, so no
// object run is queued, but the view still refreshes and the dialog still closes.
const QString kRunInputBadNumber = QStringLiteral("Zahlenwert oder Format ungültig");

// The state texts "1Z:", "2Z:", ... of a type definition, up to the first missing one.
QStringList StateTexts(const QString& typeInfo) {
    QStringList texts;
    for (int n = 1;; ++n) {
        const QString key = QString::number(n) + QStringLiteral("Z:");
        // A ";" is put before both the definition and the key, so a key matches only at the start
        // of an entry and "11Z:" never counts as "1Z:". For "1Z:x;2Z:y" the loop yields two texts
        // and stops at "3Z:". A gap such as "1Z:x;3Z:y" yields only the first.
        if (!(QStringLiteral(";") + typeInfo).contains(QStringLiteral(";") + key)) break;
        texts << GetKeyValue(key, typeInfo);
    }
    return texts;
}

// A point moved left or up so that a box of `size` starting there lies on the screen.
QPoint KeepOnScreen(QPoint at, QSize size, const QWidget* near) {
    // The screen of `near` is used, else the primary screen; with no screen at all the point comes
    // back unchanged.
    const QScreen* screen =
        near && near->screen() ? near->screen() : QGuiApplication::primaryScreen();
    if (!screen) return at;
    const QRect area = screen->geometry();
    // Example: the area spans 0 to 1919, x is 1800 and the width is 200. Since 2000 > 1919, x
    // becomes 1719. The max with the left edge keeps a box wider than the screen at its left
    // border.
    if (at.x() + size.width() > area.right())
        at.setX(std::max(area.left(), area.right() - size.width()));
    if (at.y() + size.height() > area.bottom())
        at.setY(std::max(area.top(), area.bottom() - size.height()));
    return at;
}

// The thermostat dialog's view of the run: the object's value and the status request.
class TQWHost : public TTQWWinHost {
public:
    explicit TQWHost(TIntRun& run) : run_(run) {}
    double ThermostatValue(const TPSObj& obj) override {
        double r = 0;
        int32_t n = 0;
        // Only the real part of the object's own variable is returned; the integer part read with
        // it is dropped.
        run_.Macros->GetVarValue(obj.Run.OwnSym, r, n);
        return r;
    }
    void RequestTQWStatus(const PPSObj& obj) override { run_.Thermostats->RequestTQWStatus(obj); }

private:
    TIntRun& run_;
};

}  // namespace

// Only references to the form and its engine are kept, so both must outlive this object.
TRunInput::TRunInput(TIntRunF& form) : form_(form), engine_(form.Engine) {}

// ---- Clicks ------------------------------------------------------------------------------------

void TRunInput::ImageClick(QWidget* sender) {
    const int index = ObjIndexOf(sender);
    TPSObj* obj = engine_.RunObject(index);
    // Clicks on a missing or inactive object do nothing, not even a refresh.
    if (!obj || !obj->Run.RunActiv) return;
    // OBSInpRG picks the input style: 0 steps the state, 1 offers the state list, and any other
    // value only refreshes.
    switch (obj->OBSInpRG) {
        case 0: {
            // The next state (the setter wraps after the last one), sent at once.
            double r = 0;
            int32_t n = 0;
            engine_.Macros->GetVarValue(obj->Run.OwnSym, r, n);
            // Example: state 2 becomes 3. The real part is written back unchanged.
            engine_.Macros->SetVarValue(obj->Run.OwnSym, n + 1, r, kQueueAndSend);
            // Only for hardware type 2 whose device has DSndS set is an extra send requested.
            if (const TDevice* dev = obj->DevHandle.Get(); dev && obj->HdwTyp == 2 && dev->DSndS)
                obj->Run.SendReq = 1;
            // An object marked InputExec has its run queued after each input.
            if (obj->InputExec) engine_.Macros->QueueObjectRun(index);
            // Refreshing at once makes the new state picture appear without waiting for the next
            // tick.
            engine_.Tick->RefreshNow();
            break;
        }
        case 1: {
            TRunInputRequest request;
            request.Kind = RunInputKind::StateList;
            request.Caption = obj->OBez;
            request.Symbol = obj->Run.OwnSym;
            // The dialog's answer is the chosen row, and InputDone stores that row as the state
            // number. Row 0 is the "1Z:" text.
            request.Choices = StateTexts(obj->OTypInfo);
            // Below the control, kept on the screen.
            request.Pos = KeepOnScreen(sender->mapToGlobal(QPoint(0, sender->height())),
                                       QSize(200, 200), &form_);
            showInput(request);
            break;
        }
        default:
            engine_.Tick->RefreshNow();
            break;
    }
}

void TRunInput::OutPanelClick(QWidget* sender) {
    const TPSObj* obj = engine_.RunObject(ObjIndexOf(sender));
    // OBSInpRG 2 marks an object that takes no input from its frame or bar.
    if (obj && obj->Run.RunActiv && obj->OBSInpRG != 2) InputVar(obj->OBez, obj->Run.OwnSym);
}

void TRunInput::GaugeClick(QWidget* sender) {
    // A bar answers a click exactly like a text frame.
    OutPanelClick(sender);
}

void TRunInput::ObjButtonClick(QWidget* sender) {
    const int index = ObjIndexOf(sender);
    TPSObj* obj = engine_.RunObject(index);
    if (!obj) return;
    // Unlike the other clicks, a button click does not check RunActiv.
    if (obj->Beep) MessageBeep(kBeepExclamation);
    obj->Run.Switched = 1;
    // The timestamp is written before the run is queued, so the queued run already sees the new
    // time.
    engine_.Macros->SetVarTimeStamp(obj->Run.CtSym, Now());
    engine_.Macros->QueueObjectRun(index);
}

void TRunInput::TrackValueChanged(int varIndex, double value) {
    if (varIndex < 0) return;
    int objIndex = -1;
    // Only integer and real variables that belong to an object take a slider value; any other kind
    // of symbol is ignored.
    if (const TVarInt* v = engine_.Symbols.As<TVarInt>(varIndex))
        objIndex = v->ObjIdx;
    else if (const TVarReal* v = engine_.Symbols.As<TVarReal>(varIndex))
        objIndex = v->ObjIdx;
    else
        return;
    if (objIndex < 0) return;
    // The integer part is `value` rounded by RoundToInt32, and the real part keeps `value` whole,
    // e.g. 7.6 gives the real 7.6.
    engine_.Macros->SetVarValue(varIndex, RoundToInt32(value), value, kQueueAndSend);
    if (const TPSObj* obj = engine_.RunObject(objIndex); obj && obj->InputExec)
        engine_.Macros->QueueObjectRun(objIndex);
}

// ---- The input dialog --------------------------------------------------------------------------

void TRunInput::InputVar(const QString& caption, int sym) {
    // 1. A symbol out of range is refused.
    if (sym < 0 || sym >= engine_.Symbols.Count()) {
        ShowErrorBox(QStringLiteral("Falsche Parameter bei Anweisung >Eingabe<"));
        return;
    }
    // 2. By the variable's class.
    TRunInputRequest request;
    int owner = -1;
    TVariable& var = engine_.Symbols.Objects(sym);
    if (auto* s = std::get_if<TVarStr>(&var)) {
        request.Kind = RunInputKind::Text;
        request.Text = engine_.Macros->GetVarText(sym);
        owner = s->ObjIdx;
    } else if (auto* i = std::get_if<TVarInt>(&var)) {
        request.Kind = RunInputKind::Integer;
        owner = i->ObjIdx;
        const TPSObj* o = engine_.RunObject(owner);
        const TDevice* dev = o ? o->DevHandle.Get() : nullptr;
        // Device form 2 keeps the integer in tenths and shows it with one decimal: 235 is offered
        // as 23.5.
        if (dev && dev->DForm == 2)
            request.Text = FloatToStrF(i->Value / 10.0, TFloatFormat::Fixed, 15, 1);
        else
            request.Text = QString::number(i->Value);
    } else if (auto* r = std::get_if<TVarReal>(&var)) {
        request.Kind = RunInputKind::Real;
        // Values below this bound are reset to 0 in the variable itself, not only in the text
        // shown.
        if (r->Value < -99999998) r->Value = 0;
        // The stored value's fixed form, with the decimal separator it is read back with.
        request.Text = FloatToFixedWidth(r->Value, 9, r->Decimals)
                           .replace(u'.', FmtSettings.DecimalSeparator)
                           .trimmed();
        owner = r->ObjIdx;
    } else {
        // Any other kind of variable opens no dialog.
        return;
    }
    // 3. The caption, the symbol and the longest input.
    request.Caption = caption;
    request.Symbol = sym;
    request.MaxLen = 64;
    // 4. At the owner's control, where the view has scrolled it; else at the form's corner.
    TRunView& shown = *form_.RunView;
    // PlacedOf gives null for owner -1. In that case the dialog opens at the form's corner.
    TObjView* view = shown.PlacedOf(owner);
    const TPSObj* o = engine_.RunObject(owner);
    if (o && view && view->Ctrl)
        request.Pos = shown.PaintBox->mapToGlobal(QPoint(o->Run.PosX, o->Run.PosY));
    else
        request.Pos = form_.mapToGlobal(QPoint(0, 0));
    // 5. The input is shown.
    showInput(request);
}

void TRunInput::ChooseView() {
    // Outside a run nothing is offered.
    if (!ExecRunning) return;
    TRunInputRequest request;
    request.Kind = RunInputKind::ViewList;
    request.Caption = QStringLiteral("Ansicht");
    const TRunView& shown = *form_.RunView;
    for (int i = 0; i < shown.RunViewList.Count(); ++i)
        request.Choices << shown.RunViewList.Strings(i);
    // The current view is preselected; a name that is not in the list gives -1.
    request.SelIndex = shown.RunViewList.IndexOf(shown.CurViewName);
    request.Pos = form_.mapToGlobal(QPoint(0, 0));
    showInput(request);
}

void TRunInput::showInput(TRunInputRequest request) {
    // A new request replaces any pending one, so only the answer to the latest dialog is applied.
    pendingInput_ = request;
    // The request is stamped with the current run. InputDone applies an answer only while this
    // stamp still equals runSerial_.
    inputSerial_ = runSerial_;
    if (form_.InputPort) form_.InputPort->Show(pendingInput_);
}

void TRunInput::NewRun() {
    // Incrementing the counter makes the stamp of any open dialog stale.
    ++runSerial_;
}

void TRunInput::CloseDialog(bool drop) {
    if (form_.InputPort) form_.InputPort->Hide();
    // -1 never equals runSerial_, which counts up from 0. Without `drop` the stamp stays, and an
    // answer that still arrives in this run is applied.
    if (drop) inputSerial_ = -1;
}

void TRunInput::InputDone(int kind, const QString& text, int selIndex) {
    // An answer that comes after its run ended, or for another run, sets nothing.
    if (!ExecRunning || inputSerial_ != runSerial_) return;
    // The stamp is cleared at once, so a second answer to the same request is ignored.
    inputSerial_ = -1;
    const int sym = pendingInput_.Symbol;
    int owner = -1;
    // An out-of-range symbol gives a null variable and owner -1. Any setter call below still
    // receives that symbol.
    TVariable* var = engine_.Symbols.InRange(sym) ? &engine_.Symbols.Objects(sym) : nullptr;
    // Any variant alternative that has an ObjIdx member yields it; all others yield -1.
    const auto ownerOf = [](const TVariable* v) -> int {
        if (!v) return -1;
        return std::visit(
            [](const auto& x) -> int {
                if constexpr (requires { x.ObjIdx; })
                    return x.ObjIdx;
                else
                    return -1;
            },
            *v);
    };
    // Cancelled (0) and unknown kinds fall to default: nothing is set, but the view still
    // refreshes and the dialog closes.
    switch (kind) {
        case RunInputKind::Text:
            engine_.Macros->SetVarString(sym, text);
            owner = ownerOf(var);
            break;
        case RunInputKind::Integer: {
            const TPSObj* o = engine_.RunObject(ownerOf(var));
            const TDevice* dev = o ? o->DevHandle.Get() : nullptr;
            double v = 0;
            bool ok = false;
            // Example: "23,5" or "23.5" reads 23.5 and becomes 235 tenths.
            if (dev && dev->DForm == 2) {
                // Shown in tenths with ",": read back in tenths, with "," or ".".
                ok = TryStrToFloatEitherSep(text.trimmed(), v);
                v *= 10;
            } else {
                // Other devices read the number with "." as the decimal separator, in a copy of
                // the settings so the global format stays unchanged.
                TFormatSettings dot = FmtSettings;
                dot.DecimalSeparator = u'.';
                dot.ThousandSeparator = u',';
                ok = TryStrToFloat(text, v, dot);
            }
            if (!ok) {
                AskUser(kRunInputBadNumber, QStringLiteral("Fehler"), BoxButtons::Ok,
                        BoxIcon::Error);
                break;
            }
            const int32_t n = RoundToInt32(v);
            // For tenths devices the real part is the rounded tenths count; for others it keeps
            // the typed value.
            engine_.Macros->SetVarValue(sym, n, dev && dev->DForm == 2 ? n : v, kQueueAndSend);
            owner = ownerOf(var);
            break;
        }
        case RunInputKind::Real: {
            double v = 0;
            // Reals are read with the current settings, matching the separator that InputVar put
            // into the offered text.
            if (!TryStrToFloat(text, v)) {
                AskUser(kRunInputBadNumber, QStringLiteral("Fehler"), BoxButtons::Ok,
                        BoxIcon::Error);
                break;
            }
            engine_.Macros->SetVarValue(sym, RoundToInt32(v), v, kQueueAndSend);
            owner = ownerOf(var);
            break;
        }
        case RunInputKind::StateList:
            // -1 means no row was chosen, and then nothing is set. Otherwise the row index becomes
            // both the integer and the real value.
            if (selIndex >= 0) {
                engine_.Macros->SetVarValue(sym, selIndex, selIndex, kQueueAndSend);
                owner = ownerOf(var);
            }
            break;
        case RunInputKind::ViewList:
            // The chosen view is shown with its controls rebuilt. A view change does not set an
            // owner, so no object run is queued.
            if (selIndex >= 0 && selIndex < form_.RunView->RunViewList.Count())
                form_.RunView->ShowView(form_.RunView->RunViewList.Strings(selIndex), true);
            break;
        default:
            break;
    }
    // The owner stays -1 unless a value was set, so only a successful input queues the object's
    // run.
    if (const TPSObj* o = engine_.RunObject(owner); o && o->InputExec)
        engine_.Macros->QueueObjectRun(owner);
    engine_.Tick->RefreshNow();
    if (form_.InputPort) form_.InputPort->Hide();
}

// ---- The thermostat dialog ---------------------------------------------------------------------

void TRunInput::TQWClick(QWidget* sender) {
    const int index = ObjIndexOf(sender);
    TPSObj* obj = engine_.RunObject(index);
    if (!obj || !obj->Run.RunActiv) return;
    // Host and dialog live on the stack. exec() is modal but keeps processing events, so the run
    // can change while the dialog is open.
    TQWHost host(engine_);
    TTQWWinF dialog(host, &form_);
    // The dialog is given the clicked control's top-left corner on the screen.
    dialog.PanelOrigin = sender->mapToGlobal(QPoint(0, 0));
    dialog.LoadFromObject(obj->Handle);
    const TTQWData loaded = dialog.Data;  // the record as the dialog shows it
    const TObjView* view = form_.RunView->PlacedOf(index);
    // The dialog is widened to at least the control's width on the view.
    if (view && dialog.width() < view->Cur.width())
        dialog.resize(view->Cur.width(), dialog.height());
    const int result = dialog.exec();
    obj = engine_.RunObject(index);  // the run may have ended while the dialog was open
    if (!obj) return;
    TDevice* dev = obj->DevHandle.Get();
    TTQWData* live = dev ? dev->TQWData() : nullptr;
    // 1 is the accepted result. The live record and a running execution are also required;
    // otherwise only a redraw is requested.
    if (result == 1 && live && ExecRunning) {
        TTQWData edited = dialog.Data;
        // Both the record the dialog started from and the live record are handed over with the
        // edited copy before the outcome is computed.
        KeepUneditedTQWValues(edited, loaded, *live);
        const TQWDialogOutcome out = ApplyTQWDialog(edited, *live, dialog.NewSetTemp);
        for (const QByteArray& telegram : out.Telegrams)
            engine_.Thermostats->SendTQWTelegram(obj->Handle, telegram);
        if (out.SetValue) {
            engine_.Macros->SetVarValue(obj->Run.OwnSym, RoundToInt32(out.Value), out.Value,
                                        TSetFlags{.queue = true, .send = out.SendValue});
            if (!out.SendValue) {
                // A value set without sending is marked as changed but unsent, and any send
                // request already pending is cleared.
                obj->Run.ChangedNoSend = 1;
                obj->Run.SendReq = 0;
            }
        }
        // 6. Only what the dialog edits goes into the live record.
        CopyBackTQWEdits(edited, *live);
    }
    // A redraw is requested after Cancel too, so the control shows the current state again.
    obj->Run.RedrawReq = 1;
}
