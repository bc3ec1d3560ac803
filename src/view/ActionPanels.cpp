// The eight remote-control and wall-sender layouts: one table of button rows per model, and the
// panel built from it with the model's own picture.
#include "view/ActionPanels.h"

#include <QImage>

#include "model/Colors.h"
#include "resources/BuiltinPictures.h"

namespace {

// A run of buttons of one look: `count` of them from (left, top), stepping by (dx, dy).
struct Run {
    // Button i of a run sits at (left + i * dx, top + i * dy); the first run of "RZ64Q71a", for
    // example, gives four buttons at lefts 13, 37, 61 and 85, all at top 76.
    int count;
    int left, top, dx, dy;
    int width, height;
    uint8_t shape;
    // A pen width of 0 is still written into the record; only a negative value keeps the record's
    // own.
    int penWidth;         // -1: the default
    // Colours work the same way: a value of 0 or more replaces the record's colour, and -1 keeps
    // it; rows that stop early in the table get -1 for every colour left out.
    int32_t normal = -1;  // -1: the default of the record
    int32_t pressed = -1;
    int32_t longPress = -1;
    int32_t set = -1;
};

struct PanelLayout {
    const char* key;
    QList<Run> runs;
};

// Single-letter aliases for the two shape constants, so the table's columns line up.
constexpr uint8_t C = kShapeCircle;
constexpr uint8_t R = kShapeRectangle;

// clang-format off
//                 n  left top  dx  dy   w   h  shape pen  normal pressed longPress set
const QList<PanelLayout>& layouts() {
    // Built on the first call and kept for the program's life. Each key has its own picture,
    // looked up under "UB_" plus the key.
    static const QList<PanelLayout> table = {
        {"RZ64Q71a", {{4, 13, 76, 24,  0, 16, 16, C,  0, -1,    -1,     kRed,     kYellow}}},
        {"RZ64Q72a", {{1,  3, 26,  0,  0, 17, 17, C, -1, kGrey, kGrey,  -1,       kLime},
                      {1,  1, 49,  0,  0, 17, 17, C, -1, kGrey, kGrey,  -1,       kLime},
                      {1, 29, 37,  0,  0, 17, 17, C, -1, kGrey, kGrey,  -1,       kRed}}},
        {"RZ64Q73a", {{2, 10, 12,  0, 60, 34, 34, C, -1, -1,    kRed,   -1,       -1},
                      {2, 70, 12,  0, 60, 34, 34, C, -1, -1,    kRed,   -1,       -1}}},
        {"RZ64Q74a", {{4, 10, 86,  0, 22, 28, 18, R, -1},
                      {4, 48, 86,  0, 22, 28, 18, R, -1}}},
        {"RZ64Q75a", {{8,  8, 71,  0, 12, 21, 13, R, -1},
                      {1,  8, 54,  0,  0, 12, 12, R, -1},
                      {1, 38, 52,  0,  0, 12, 12, R, -1},
                      {8, 38, 71,  0, 12, 21, 13, R, -1},
                      {1, 19, 52,  0,  0, 12, 12, R, -1},
                      {1, 50, 54,  0,  0, 12, 12, R, -1}}},
        {"RZ64Q76a", {{2, 22, 27,  0, 33, 23, 23, C,  0, kGrey, kGrey,  kRed,     kLime},
                      {2, 51, 27,  0, 33, 23, 23, C,  0, kGrey, kGrey,  kRed,     kLime}}},
        {"RZ64Q77a", {{4, 28,  2, 22,  0, 13, 13, C,  0, -1,    -1,     -1,       kYellow}}},
        {"RZ64Q78a", {{4, 35, 10, 16,  0, 13, 13, C,  0, -1,    -1,     -1,       kYellow}}},
    };
    return table;
}
// clang-format on

const PanelLayout* findLayout(const QString& key) {
    // A linear search with an exact, case-sensitive match on the key; nullptr tells callers that
    // the key is unknown.
    for (const PanelLayout& l : layouts())
        if (key == QLatin1String(l.key)) return &l;
    return nullptr;
}

}  // namespace

QList<TShapeBtnRec> ActionPanelButtons(const QString& key) {
    QList<TShapeBtnRec> buttons;
    const PanelLayout* layout = findLayout(key);
    if (!layout) return buttons;
    // Runs are read in table order, so a run's buttons follow those of the runs above it.
    for (const Run& run : layout->runs) {
        for (int i = 0; i < run.count; ++i) {
            // Starts from the record's defaults, which the run's negative values leave in place.
            TShapeBtnRec r = InitShapeBtnRec();
            r.Left = static_cast<int16_t>(run.left + i * run.dx);
            r.Top = static_cast<int16_t>(run.top + i * run.dy);
            r.Width = static_cast<int16_t>(run.width);
            r.Height = static_cast<int16_t>(run.height);
            r.Shape = run.shape;
            if (run.penWidth >= 0) r.PenWidth = static_cast<int16_t>(run.penWidth);
            if (run.normal >= 0) r.NormalColor = run.normal;
            if (run.pressed >= 0) r.PressedColor = run.pressed;
            if (run.longPress >= 0) r.LongPressColor = run.longPress;
            if (run.set >= 0) r.SetColor = run.set;
            // The id is the number of buttons made so far, counted across runs; the three
            // single-button runs of "RZ64Q72a" get ids 0, 1 and 2.
            r.Id = static_cast<int16_t>(buttons.size());
            buttons.append(r);
        }
    }
    return buttons;
}

void BuildActionPanel(TEActPanel* panel, int16_t id, int16_t left, int16_t top,
                      const QString& key) {
    panel->PanelId = id;
    panel->move(left, top);
    // An unknown key still sets the id and position, but the panel gets no picture, no size and no
    // buttons.
    if (!findLayout(key)) return;
    const QImage bitmap = BuiltinPicture(QStringLiteral("UB_") + key);
    // The panel takes the size of its picture.
    panel->resize(bitmap.size());
    panel->SetBitmap(bitmap);
    // This searches the table again, which finds the same layout checked above.
    for (const TShapeBtnRec& r : ActionPanelButtons(key)) panel->AddShapeBtn(r);
}
