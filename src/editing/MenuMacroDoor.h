// The one way into the menu macro editor, opened from a start record on an object's whole macro or
// on one generated section of a sensor's macro. Implemented beside the editor, in EditMakro.cpp.
#pragma once

#include <QString>
#include <cstdint>
#include <memory>

#include "model/Items.h"

class QWidget;
class TEditMakroF;

// What the menu editor edits (its `EditMode`).
inline constexpr int16_t kMenuMacroWhole = 0;         // the object's whole macro
inline constexpr int16_t kMenuMacroStateSection = 2;  // an alarm or OK-message section
inline constexpr int16_t kMenuMacroRangeSection = 3;  // a value-range section

// Where the menu editor opens.
struct TMenuMacroStart {
    PPSObj EditObj{};  // the object whose program lines are edited
    int16_t EditMode = kMenuMacroWhole;
    QString SectionKind{};  // a state section: "AB" (alarm) or "AE" (OK message)
    QString RangeFrom{};    // a value-range section: its bounds as texts
    QString RangeTo{};
};

// How an opening of the menu editor ended.
struct TMenuMacroEnd {
    // False without an editor in this run: nothing was shown or changed.
    bool Shown = false;
    // 0 after OK removed an emptied section.
    int16_t EditMode = kMenuMacroWhole;
    // A value-range section's bounds as the user left them in the head panel.
    QString RangeFrom;
    QString RangeTo;
};

// The run's menu editor shown modally over `owner` (its owner while it is shown) on `start`.
TMenuMacroEnd OpenMenuMacroEditor(QWidget* owner, const TMenuMacroStart& start);
// The section that `start` names removed from its object's program lines without showing the
// editor; false without an editor in this run.
bool DeleteMenuMacroSection(const TMenuMacroStart& start);

// The run's one menu editor: made by the program's owner of long-lived windows (a test may hold
// its own) and reached by the two functions above while this holder has it.
class TMenuMacroEditorSlot {
public:
    TMenuMacroEditorSlot();
    ~TMenuMacroEditorSlot();
    TEditMakroF* Adopt(TEditMakroF* editor);
    // The editor freed; until the next Adopt no macro or section is edited by menu.
    void Free();
    TEditMakroF* get() const { return editor_.get(); }

private:
    std::unique_ptr<TEditMakroF> editor_;
};
