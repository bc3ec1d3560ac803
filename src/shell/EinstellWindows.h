// The windows of other parts that the settings window and its pages open, behind one port the
// program installs.
#pragma once

#include <QString>

class QWidget;

// The windows of other parts that the settings window opens. Without them (the defaults) the
// entry does nothing (the references check then names the refusal in an error box).
class TEinstellWindowPort {
public:
    virtual ~TEinstellWindowPort() = default;
    // The new-object dialog; the code name of the object made, empty after a cancel.
    virtual QString NewObject(QWidget* owner) { return {}; }
    virtual void TypeDefinitions(QWidget* owner) {}
    // The list of macro lines that name an object, shown modally under a caption; false when
    // there is no such list.
    virtual bool ShowReferences(QWidget* owner, const QString& caption, const QString& objectName) {
        return false;
    }
    // The view editor on one view; modal.
    virtual void EditView(QWidget* owner, const QString& viewName) {}
    virtual void ShowMailConfig() {}
};
// The installed port, or one that does nothing; null installs the one that does nothing.
TEinstellWindowPort& EinstellWindows();
void InstallEinstellWindowPort(TEinstellWindowPort* port);
