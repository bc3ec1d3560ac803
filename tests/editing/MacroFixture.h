// A small project for the macro editors: the engine's compiler fixture (objects with macro
// text, the catalogue and the statement words), the editing layer back at its start state, and
// the object editor's two pages standing on their own.
#pragma once

#include <QApplication>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTimer>
#include <memory>

#include "../engine/EngineFixture.h"
#include "editing/EditingGlobals.h"
#include "editing/EditingReset.h"
#include "editing/ObjDefPages.h"

// The pages keep a reference to the editor's frame without reaching through it: they are tested
// here without a frame.
inline TObjDefF& NoFrame() {
    alignas(std::max_align_t) static char storage[64];
    return *reinterpret_cast<TObjDefF*>(storage);
}

inline QStringList ListTexts(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
    return out;
}

// The text of the memo's selection, its line breaks as "\n".
inline QString SelectedText(const QPlainTextEdit* memo) {
    return memo->textCursor().selectedText().replace(QChar::ParagraphSeparator, u'\n');
}

// Runs `act` on the next modal window once it is shown; any other window is closed.
template <typename Window>
void OnNextModal(std::function<void(Window*)> act) {
    QTimer::singleShot(0, [act] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* w = qobject_cast<Window*>(modal))
            act(w);
        else if (modal)
            modal->close();
    });
}

class MacroTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ResetEditingGlobals();
        lampe = add("Lampe", "Licht", 'U');
        lampe->OTypInfo = QStringLiteral("Licht;1Z:aus;1V:B0;2Z:an;2V:B1");
        add("Zahl1", "Zahl", 'Z');
        add("Text", "Zeichen", 'S');
    }
    void TearDown() override {
        ResetEditingGlobals();
        EngineTest::TearDown();
    }
    TPSObj* lampe = nullptr;
};
