// Captions with an underlined letter lead somewhere: a label whose text marks a letter with "&"
// has a buddy (without one Qt shows the "&" and the letter does nothing), and Alt with the letter
// puts the cursor into that field. Checked over the program's long-lived windows as main() makes
// them and over the windows made on use.
#include <QApplication>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <functional>
#include <memory>

#include "MadeWindows.h"
#include "ShellFixture.h"
#include "editing/Editor.h"

namespace {

// True when the text marks a letter with "&" ("&&" is an ampersand of its own).
bool marksLetter(const QString& text) {
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text.at(i) != u'&') continue;
        if (text.at(i + 1) != u'&' && !text.at(i + 1).isSpace()) return true;
        ++i;
    }
    return false;
}

// The labels of a window that mark a letter.
QList<QLabel*> markedLabels(QWidget& window) {
    QList<QLabel*> labels;
    for (QLabel* l : window.findChildren<QLabel*>())
        if (l->textFormat() != Qt::RichText && marksLetter(l->text())) labels << l;
    return labels;
}

// Every marked label of the window has a buddy, and Alt with its letter focuses that buddy.
void expectCaptionsLeadToFields(QWidget& window, const QString& name) {
    SCOPED_TRACE(name.toStdString());
    const QList<QLabel*> labels = markedLabels(window);
    for (QLabel* l : labels)
        EXPECT_NE(l->buddy(), nullptr) << "\"" << l->text().toStdString() << "\" has no field";
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    for (QLabel* l : labels) {
        QWidget* field = l->buddy();
        if (!field || !field->isVisibleTo(&window) || !field->isEnabled()) continue;
        // Start from anywhere else, so that the focus must move.
        window.setFocus();
        QTest::keySequence(&window, QKeySequence::mnemonic(l->text()));
        QWidget* focused = QApplication::focusWidget();
        EXPECT_TRUE(focused == field || (focused && field->isAncestorOf(focused)))
            << "Alt for \"" << l->text().toStdString() << "\" focused "
            << (focused ? focused->objectName().toStdString() : std::string("nothing"));
    }
    window.hide();
}

class LabelBuddies : public ShellTest {};

TEST_F(LabelBuddies, FindAndReplaceCaptionsFocusTheirFields) {
    struct Case {
        bool withReplace;
        QStringList fields;  // in the order of their captions
    };
    const Case cases[] = {
        {false, {"FindText"}},
        {true, {"FindText", "ReplaceText"}},
    };
    for (const Case& c : cases) {
        TFindReplaceDialog dialog(c.withReplace, nullptr);
        const QList<QLabel*> labels = markedLabels(dialog);
        ASSERT_EQ(labels.size(), c.fields.size());
        for (qsizetype i = 0; i < labels.size(); ++i) {
            ASSERT_NE(labels[i]->buddy(), nullptr) << labels[i]->text().toStdString();
            EXPECT_EQ(labels[i]->buddy()->objectName(), c.fields[i]);
        }
        expectCaptionsLeadToFields(dialog, dialog.objectName());
    }
}

TEST_F(LabelBuddies, EveryWindowsMarkedCaptionsLeadToFields) {
    startUp();
    // The long-lived windows as the program made them, with all their pages.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isWindow() && !markedLabels(*w).isEmpty())
            expectCaptionsLeadToFields(*w, w->objectName());

    // The windows made on use.
    for (const TWindowMaker& make : WindowsMadeOnUse()) {
        const std::unique_ptr<QWidget> w = make();
        expectCaptionsLeadToFields(*w, w->objectName());
    }
}

}  // namespace
