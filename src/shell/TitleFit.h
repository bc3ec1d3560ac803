// Windows as wide as their titles: the window manager cuts a title that does not fit into the
// title bar ("Adresse empfa…en"), so every window of the program is widened to fit it.
#pragma once

#include <QObject>
#include <QString>

class QWidget;

// The width a title bar needs for `title`: the text in the bold window font, and room for the
// window icon and three title-bar buttons.
int TitleBarWidth(const QString& title, const QWidget& window);

// Widens a window, at most to its maximum width, so that its title fits.
void FitWindowToTitle(QWidget& window);

// Fits every top-level window of the program when it is shown or its title changes.
class TTitleFit : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Installs one TTitleFit on the application.
void InstallTitleFit();
