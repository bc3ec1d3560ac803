// A widget given its object name where it is made, so that tests and style sheets find it by the
// name the form gives it.
#pragma once

#include <QFrame>
#include <QString>

template <class W>
W* named(W* w, const char* name) {
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// A named panel with the styled frame the module dialogs draw around each part.
inline QFrame* namedPanel(QWidget* parent, const char* name) {
    auto* f = named(new QFrame(parent), name);
    f->setFrameShape(QFrame::StyledPanel);
    return f;
}
