// The run view's object controls showing their objects' values: the state picture, the value
// text, the bar, the slider and the button.
#include "view/RunControls.h"

#include <QLabel>
#include <cmath>

#include "engine/IntRunEngine.h"
#include "model/Colors.h"
#include "model/Convert.h"
#include "model/ListHelpers.h"
#include "model/MsgLog.h"
#include "model/ObjTypes.h"
#include "model/UserPort.h"
#include "view/Pictures.h"

bool TPSImage::ShowValue(const TObjRedraw& redraw) {
    if (!ShowsValue(redraw.Obj.OArt)) return true;
    const int32_t n = redraw.Int;
    const QString ref =
        GetKeyValue(QString::number(n + 1) + QStringLiteral("B:"), redraw.Obj.OZustInfo);
    // A state without a picture keeps the picture shown before.
    if (n + 1 < 0 || ref.isEmpty()) return false;
    QImage bitmap;
    if (!LoadPictureBitmap(&bitmap, ref, 0)) {
        MessageBeep(kBeepHand);
        const QString text = QStringLiteral("Datei %1 nicht gefunden").arg(ref.mid(1));
        if (redraw.Messages) redraw.Messages->setText(text);
        LogEvent(text);
        bitmap = QImage(redraw.Size, QImage::Format_RGB32);
        bitmap.fill(ColorFromBGR(kRunRedBgr));
    }
    SetTransparent(true);
    SetPicture(bitmap);
    return true;
}

bool TPSPanel::ShowValue(const TObjRedraw& redraw) {
    const TPSObj& obj = redraw.Obj;
    if (ShowsValue(obj.OArt)) {
        const TVariable* var = redraw.Run.Symbols.InRange(obj.Run.OwnSym)
                                   ? &redraw.Run.Symbols.Objects(obj.Run.OwnSym)
                                   : nullptr;
        QString text;
        if (var && std::holds_alternative<TVarUser>(*var))
            text = TypeStateText(obj.Typ, redraw.Int + 1);
        else if (var && std::holds_alternative<TVarInt>(*var))
            text = QString::number(redraw.Int);
        else if (const TVarReal* v = var ? std::get_if<TVarReal>(var) : nullptr)
            text = FloatToStrF(redraw.Real, TFloatFormat::Fixed, 8, v->Decimals);
        else
            text = QStringLiteral("Fehler");
        SetValueText(text);
    } else if (obj.OArt == kArtText) {
        SetValueText(redraw.Run.Macros->GetVarText(obj.Run.OwnSym));
    }
    return true;
}

int64_t TPSGauge::Factor() const {
    return static_cast<int64_t>(Round(std::pow(10.0, Decimals)));
}

bool TPSGauge::ShowValue(const TObjRedraw& redraw) {
    if (ShowsValue(redraw.Obj.OArt)) {
        // A real variable shows its decimals; an integer one its whole value.
        const bool real = redraw.Run.Symbols.As<TVarReal>(redraw.Obj.Run.OwnSym) != nullptr;
        const double shown = real ? redraw.Real : static_cast<double>(redraw.Int);
        SetValue(static_cast<int>(Round(shown * static_cast<double>(Factor()))));
    }
    return true;
}

bool TPSTrackPnl::ShowValue(const TObjRedraw& redraw) {
    if (!ShowsValue(redraw.Obj.OArt)) return IsTextOrButton(redraw.Obj.OArt);
    // A dimmer's slider ends at 16: a larger value leaves it where it is.
    if (!(redraw.Obj.Typ == QLatin1String("Dimmer") && redraw.Real > 16.0)) SetValue(redraw.Real);
    return true;
}

bool TPSButton::ShowValue(const TObjRedraw& redraw) {
    return IsTextOrButton(redraw.Obj.OArt);
}
