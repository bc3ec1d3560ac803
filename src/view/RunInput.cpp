// The user's input on the run view during a run: clicks on pictures, frames, bars and buttons,
// the input dialog and its answer, and the thermostat dialog with the telegrams its OK sends.
#include <QGuiApplication>
#include <QScreen>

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

const QString kBadNumber = QStringLiteral("Zahlenwert oder Format ungültig");

uint8_t Doubled(double degrees) {
    return static_cast<uint8_t>(Round(degrees * 2));
}

// One code and value pair of a thermostat telegram.
QByteArray Pair(int code, int value) {
    QByteArray pair;
    pair += static_cast<char>(code);
    pair += static_cast<char>(value);
    return pair;
}

// The state texts "1Z:", "2Z:", ... of a type definition, up to the first missing one.
QStringList StateTexts(const QString& typeInfo) {
    QStringList texts;
    for (int n = 1;; ++n) {
        const QString key = QString::number(n) + QStringLiteral("Z:");
        if (!(QStringLiteral(";") + typeInfo).contains(QStringLiteral(";") + key)) break;
        texts << GetKeyValue(key, typeInfo);
    }
    return texts;
}

// A point moved left or up so that a box of `size` starting there lies on the screen.
QPoint KeepOnScreen(QPoint at, QSize size, const QWidget* near) {
    const QScreen* screen =
        near && near->screen() ? near->screen() : QGuiApplication::primaryScreen();
    if (!screen) return at;
    const QRect area = screen->geometry();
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
        run_.Macros->GetVarValue(obj.OwnSym, r, n);
        return r;
    }
    void RequestTQWStatus(const PPSObj& obj) override { run_.Thermostats->RequestTQWStatus(obj); }

private:
    TIntRun& run_;
};

}  // namespace

// ---- Clicks ------------------------------------------------------------------------------------

void TIntRunF::ImageClick(QWidget* sender) {
    const int index = objIndexOf(sender);
    TPSObj* obj = Engine.RunObject(index);
    if (!obj || !obj->RunActiv) return;
    switch (obj->OBSInpRG) {
        case 0: {
            // The next state (the setter wraps after the last one), sent at once.
            double r = 0;
            int32_t n = 0;
            Engine.Macros->GetVarValue(obj->OwnSym, r, n);
            Engine.Macros->SetVarValue(obj->OwnSym, n + 1, r, kQueueAndSend);
            if (const TDevice* dev = obj->DevHandle.Get(); dev && obj->HdwTyp == 2 && dev->DSndS)
                obj->SendReq = 1;
            if (obj->InputExec) Engine.Macros->QueueObjectRun(index);
            Engine.Tick->RefreshNow();
            break;
        }
        case 1: {
            TRunInputRequest request;
            request.Kind = RunInputKind::StateList;
            request.Caption = obj->OBez;
            request.Symbol = obj->OwnSym;
            request.Choices = StateTexts(obj->OTypInfo);
            // Below the control, kept on the screen.
            request.Pos = KeepOnScreen(sender->mapToGlobal(QPoint(0, sender->height())),
                                       QSize(200, 200), this);
            showInput(request);
            break;
        }
        default:
            Engine.Tick->RefreshNow();
            break;
    }
}

void TIntRunF::OutPanelClick(QWidget* sender) {
    const TPSObj* obj = Engine.RunObject(objIndexOf(sender));
    if (obj && obj->RunActiv && obj->OBSInpRG != 2) InputVar(obj->OBez, obj->OwnSym);
}

void TIntRunF::GaugeClick(QWidget* sender) {
    OutPanelClick(sender);
}

void TIntRunF::ObjButtonClick(QWidget* sender) {
    const int index = objIndexOf(sender);
    TPSObj* obj = Engine.RunObject(index);
    if (!obj) return;
    if (obj->Beep) MessageBeep(kBeepExclamation);
    obj->Switched = 1;
    Engine.Macros->SetVarTimeStamp(obj->CtSym, Now());
    Engine.Macros->QueueObjectRun(index);
}

// ---- The input dialog --------------------------------------------------------------------------

void TIntRunF::InputVar(const QString& caption, int sym) {
    // 1.
    if (sym < 0 || sym >= Engine.Symbols.Count()) {
        ShowErrorBox(QStringLiteral("Falsche Parameter bei Anweisung >Eingabe<"));
        return;
    }
    // 2. By the variable's class.
    TRunInputRequest request;
    int owner = -1;
    TVariable& var = Engine.Symbols.Objects(sym);
    if (auto* s = std::get_if<TVarStr>(&var)) {
        request.Kind = RunInputKind::Text;
        request.Text = Engine.Macros->GetVarText(sym);
        owner = s->ObjIdx;
    } else if (auto* i = std::get_if<TVarInt>(&var)) {
        request.Kind = RunInputKind::Integer;
        owner = i->ObjIdx;
        const TPSObj* o = Engine.RunObject(owner);
        const TDevice* dev = o ? o->DevHandle.Get() : nullptr;
        if (dev && dev->DForm == 2)
            request.Text = FloatToFixedWidth(i->Value / 10.0, 0, 1).replace(u'.', u',').trimmed();
        else
            request.Text = QString::number(i->Value);
    } else if (auto* r = std::get_if<TVarReal>(&var)) {
        request.Kind = RunInputKind::Real;
        if (r->Value < -99999998) r->Value = 0;
        QString text = FloatToFixedWidth(r->Value, 9, r->Decimals);
        if (FmtSettings.DecimalSeparator == u',') text.replace(u'.', u',');
        request.Text = text.trimmed();
        owner = r->ObjIdx;
    } else {
        return;
    }
    // 3.
    request.Caption = caption;
    request.Symbol = sym;
    request.MaxLen = 64;
    // 4. At the owner's control, where the view has scrolled it; else at the form's corner.
    TObjView* view = PlacedOf(owner);
    const TPSObj* o = Engine.RunObject(owner);
    if (o && view && view->Ctrl)
        request.Pos = PaintBox->mapToGlobal(QPoint(o->PosX, o->PosY));
    else
        request.Pos = mapToGlobal(QPoint(0, 0));
    // 5.
    showInput(request);
}

void TIntRunF::ChooseView() {
    if (!ExecRunning) return;
    TRunInputRequest request;
    request.Kind = RunInputKind::ViewList;
    request.Caption = QStringLiteral("Ansicht");
    for (int i = 0; i < RunViewList.Count(); ++i) request.Choices << RunViewList.Strings(i);
    request.SelIndex = RunViewList.IndexOf(CurViewName);
    request.Pos = mapToGlobal(QPoint(0, 0));
    showInput(request);
}

void TIntRunF::showInput(TRunInputRequest request) {
    pendingInput_ = request;
    inputSerial_ = runSerial_;
    if (InputPort) InputPort->Show(pendingInput_);
}

void TIntRunF::InputDone(int kind, const QString& text, int selIndex) {
    // An answer that comes after its run ended, or for another run, sets nothing.
    if (!ExecRunning || inputSerial_ != runSerial_) return;
    inputSerial_ = -1;
    const int sym = pendingInput_.Symbol;
    int owner = -1;
    TVariable* var = Engine.Symbols.InRange(sym) ? &Engine.Symbols.Objects(sym) : nullptr;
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
    switch (kind) {
        case RunInputKind::Text:
            Engine.Macros->SetVarString(sym, text);
            owner = ownerOf(var);
            break;
        case RunInputKind::Integer: {
            const TPSObj* o = Engine.RunObject(ownerOf(var));
            const TDevice* dev = o ? o->DevHandle.Get() : nullptr;
            double v = 0;
            bool ok = false;
            if (dev && dev->DForm == 2) {
                // Shown in tenths with ",": read back in tenths, with "," or ".".
                ok = TryStrToFloatEitherSep(text.trimmed(), v);
                v *= 10;
            } else {
                TFormatSettings dot = FmtSettings;
                dot.DecimalSeparator = u'.';
                dot.ThousandSeparator = u',';
                ok = TryStrToFloat(text, v, dot);
            }
            if (!ok) {
                AskUser(kBadNumber, QStringLiteral("Fehler"), BoxButtons::Ok, BoxIcon::Error);
                break;
            }
            const int32_t n = RoundToInt32(v);
            Engine.Macros->SetVarValue(sym, n, dev && dev->DForm == 2 ? n : v, kQueueAndSend);
            owner = ownerOf(var);
            break;
        }
        case RunInputKind::Real: {
            double v = 0;
            if (!TryStrToFloat(text, v)) {
                AskUser(kBadNumber, QStringLiteral("Fehler"), BoxButtons::Ok, BoxIcon::Error);
                break;
            }
            Engine.Macros->SetVarValue(sym, RoundToInt32(v), v, kQueueAndSend);
            owner = ownerOf(var);
            break;
        }
        case RunInputKind::StateList:
            if (selIndex >= 0) {
                Engine.Macros->SetVarValue(sym, selIndex, selIndex, kQueueAndSend);
                owner = ownerOf(var);
            }
            break;
        case RunInputKind::ViewList:
            if (selIndex >= 0 && selIndex < RunViewList.Count())
                ShowView(RunViewList.Strings(selIndex), true);
            break;
        default:
            break;
    }
    if (const TPSObj* o = Engine.RunObject(owner); o && o->InputExec) Engine.Macros->QueueObjectRun(owner);
    Engine.Tick->RefreshNow();
    if (InputPort) InputPort->Hide();
}

// ---- The thermostat dialog ---------------------------------------------------------------------

TQWDialogOutcome ApplyTQWDialog(TTQWData& edited, const TTQWData& live, double newSetTemp) {
    TQWDialogOutcome out;
    // 1. Comfort and lowering temperatures in one telegram.
    QByteArray pair;
    if (edited.ComfortTemp != live.ComfortTemp) {
        pair += char(130);
        pair += char(Doubled(edited.ComfortTemp));
        edited.ComfortState = TQWState::Sent;
    } else {
        edited.ComfortState = live.ComfortState;
    }
    if (edited.LoweringTemp != live.LoweringTemp) {
        pair += char(132);
        pair += char(Doubled(edited.LoweringTemp));
        edited.LoweringState = TQWState::Sent;
    } else {
        edited.LoweringState = live.LoweringState;
    }
    if (!pair.isEmpty()) out.Telegrams.push_back(pair);
    // 2. The window-open temperature alone.
    if (edited.WindowTemp != live.WindowTemp) {
        out.Telegrams.push_back(Pair(138, Doubled(edited.WindowTemp)));
        edited.WindowTempState = TQWState::Sent;
    } else {
        edited.WindowTempState = live.WindowTempState;
    }
    // 3. A changed set temperature becomes the object's value.
    const bool setChanged = edited.SetTempState == TQWState::Changed;
    if (setChanged) {
        out.SetValue = true;
        out.Value = newSetTemp;
        out.SendValue = true;
        edited.SetTemp = static_cast<float>(newSetTemp);
    }
    // 4. A changed mode.
    if (edited.ModeState == TQWState::Changed && edited.Mode >= 0 && edited.Mode != live.Mode) {
        QByteArray mode = Pair(62, edited.Mode);
        if (edited.Mode > 1) {
            mode += char(63);
            mode += char(edited.AbsentEnd1);
            mode += char(64);
            mode += char(edited.AbsentEnd2);
            mode += char(65);
            mode += char(Doubled(edited.LoweringTemp));
            out.SetValue = true;
            out.Value = edited.LoweringTemp;
            out.SendValue = false;  // the telegram carries it
            edited.SetTempState = TQWState::Sent;
        } else if (setChanged) {
            mode += char(65);
            mode += char(Doubled(out.Value));
            out.SendValue = false;
            edited.SetTempState = TQWState::Sent;
        }
        edited.ModeState = TQWState::Sent;
        out.Telegrams.push_back(mode);
    } else {
        edited.ModeState = live.ModeState;
    }
    // 5. Changed week-program entries, four pairs to a telegram.
    QByteArray week;
    for (size_t k = 0; k < edited.WeekSlots.size(); ++k) {
        if (edited.WeekSlots[k].Slot == live.WeekSlots[k].Slot) continue;
        week += char(20 + k);
        week += char(edited.WeekSlots[k].Slot);
        edited.WeekSlots[k].State = TQWState::Changed;
        if (week.size() == 8) {
            out.Telegrams.push_back(week);
            week.clear();
        }
    }
    if (!week.isEmpty()) out.Telegrams.push_back(week);
    return out;
}

void TIntRunF::TQWClick(QWidget* sender) {
    const int index = objIndexOf(sender);
    TPSObj* obj = Engine.RunObject(index);
    if (!obj || !obj->RunActiv) return;
    TQWHost host(Engine);
    TTQWWinF dialog(host, this);
    dialog.PanelOrigin = sender->mapToGlobal(QPoint(0, 0));
    dialog.LoadFromObject(obj->Handle);
    const TTQWData loaded = dialog.Data;  // the record as the dialog shows it
    const TObjView* view = PlacedOf(index);
    if (view && dialog.width() < view->Cur.width())
        dialog.resize(view->Cur.width(), dialog.height());
    const int result = dialog.exec();
    obj = Engine.RunObject(index);  // the run may have ended while the dialog was open
    if (!obj) return;
    TDevice* dev = obj->DevHandle.Get();
    TTQWData* live = dev ? dev->TQWData() : nullptr;
    if (result == 1 && live && ExecRunning) {
        TTQWData edited = dialog.Data;
        KeepUneditedTQWValues(edited, loaded, *live);
        const TQWDialogOutcome out = ApplyTQWDialog(edited, *live, dialog.NewSetTemp);
        for (const QByteArray& telegram : out.Telegrams)
            Engine.Thermostats->SendTQWTelegram(obj->Handle, telegram);
        if (out.SetValue) {
            Engine.Macros->SetVarValue(obj->OwnSym, RoundToInt32(out.Value), out.Value,
                               TSetFlags{.queue = true, .send = out.SendValue});
            if (!out.SendValue) {
                obj->ChangedNoSend = 1;
                obj->SendReq = 0;
            }
        }
        // 6. Only what the dialog edits goes into the live record.
        CopyBackTQWEdits(edited, *live);
    }
    obj->RedrawReq = 1;
}
