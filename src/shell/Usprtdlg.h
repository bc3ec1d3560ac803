// TUsPrtDlgF: the print dialog "Drucken". It prints the project on the chosen printer: the
// objects with their definitions, macros, hardware link and time tables, or the modules with their
// devices and the devices' objects, and the presence-simulation table.
#pragma once

#include <QDialog>
#include <QFont>
#include <QPainter>
#include <memory>
#include <optional>
#include <vector>

#include "model/Items.h"
#include "shell/ShellGlobals.h"

class QCheckBox;
class QFontDialog;
class QGroupBox;
class QListWidget;
class QPagedPaintDevice;
class QPrinter;
class QPushButton;
class QTabWidget;

// What a printout holds, as the dialog's controls chose it.
struct TPrintChoice {
    bool modulePage = false;  // the page "Module": modules instead of objects
    bool objectDefs = true;
    bool macros = true;
    bool hardware = true;
    bool timeTables = true;
    bool presence = false;
    // The objects or modules to print, in list order.
    std::vector<PPSObj> objects;
    std::vector<PPSModul> modules;
};

// One printout on a paged device: the print state (left margin, line, line unit, page number)
// and its steps. The device must be open for painting through `painter`.
class TPrintout {
public:
    TPrintout(QPainter& painter, QPagedPaintDevice& device, const TPrintChoice& choice);
    // The whole printout, from the list heading to the last page number. `printFont` is the
    // chosen font; when none was chosen it receives the canvas's font.
    void Print(std::optional<QFont>& printFont);

    // The steps, in the printout's own units (device pixels).
    void NewPage();
    // Style 1 plain, 2 bold and underlined.
    void PrintLine(const QString& text, int style = 1);
    void Rule(int width);
    void HeadingOn(int grow);
    void HeadingOff();
    void PrintObject(const TPSObj& obj, int mode);
    void PrintModule(const TPSModul& module);
    void PrintPresence();

private:
    int textHeight(const QString& text) const;
    int textWidth(const QString& text) const;
    void textOut(int x, int y, const QString& text);
    void writePageNumber();
    void definitionLine(const QString& text, bool& headed);
    int pageWidth() const;
    int pageHeight() const;

    QPainter& p_;
    QPagedPaintDevice& device_;
    const TPrintChoice& choice_;
    int x_ = 0, y_ = 0, u_ = 0, page_ = 1;
    int savedSize_ = 0;
    bool savedBold_ = false, savedUnderline_ = false;
};

class TUsPrtDlgF : public QDialog {
    Q_OBJECT
public:
    explicit TUsPrtDlgF(QWidget* parent = nullptr);
    ~TUsPrtDlgF() override;

    QTabWidget* PageControl;
    QWidget* ObjPage;
    QListWidget* ObjListBox;
    QWidget* Modulpage;
    QListWidget* ModListBox;
    QGroupBox* PrtSelGroup;
    QCheckBox* PrtObjDefCB;
    QCheckBox* PrtMakroCB;
    QCheckBox* PrtHdwCB;
    QCheckBox* TimeTablesCB;
    QCheckBox* PrtAktEintrCB;
    QCheckBox* PresSimCB;
    QPushButton* FontBtn;
    QPushButton* PrintersetupBtn;
    QPushButton* PrintBtn;
    QPushButton* OKBtn;
    QFontDialog* FontDialog = nullptr;
    // The printer the printout goes to: the system's default until the set-up dialog chooses
    // another (or a file). Made when first asked for: the start-up's instance never prints.
    QPrinter& Printer();
    std::optional<QFont> PrintFont;

    void FormShow();
    void FontBtnClick();
    void PrintersetupBtnClick();
    void PageControlChange();
    // A printer that cannot be opened, or a job that cannot be finished, is told in an error box
    // with what failed; the printer is usable again afterwards.
    void PrintBtnClick();
    // What the controls choose.
    TPrintChoice Choice() const;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void replacePrinter();

    std::unique_ptr<QPrinter> printer_;
};
