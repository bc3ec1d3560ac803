// The object editor's macro page and time-table page: each a widget that the editor's frame
// places in its page control and calls at the points of showing the object and of OK.
#pragma once

#include <QWidget>
#include <cstdint>

class TObjDefF;
class TPSObj;

class TObjDefMakroPage : public QWidget {
    Q_OBJECT
public:
    explicit TObjDefMakroPage(TObjDefF& owner, QWidget* parent = nullptr);
    // The page filled from the object; a negative `errCode` shows that compile error at its
    // line, 1 selects the line at `errPos` without an error text.
    void ShowObject(TPSObj& obj, int16_t errCode, uint16_t errPos);
    // The working kind character changed (type box): what the page offers follows it.
    void KindChanged(char kind);
    // OK: the page's checks and its values stored into the object; false keeps the editor open.
    bool AcceptOK(TPSObj& obj);

private:
    TObjDefF& Owner;
};

class TObjDefTimePage : public QWidget {
    Q_OBJECT
public:
    explicit TObjDefTimePage(TObjDefF& owner, QWidget* parent = nullptr);
    void ShowObject(TPSObj& obj);
    void KindChanged(char kind);
    bool AcceptOK(TPSObj& obj);

private:
    TObjDefF& Owner;
};
