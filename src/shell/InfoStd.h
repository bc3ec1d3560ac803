// TInfoStdF: the about box "Info". The product name, version and release, and the licence
// notices of the libraries the running program has linked.
#pragma once

#include <QDialog>
#include <QStringList>
#include <span>

class QAction;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// One library whose notice the about box carries: the start of its shared object's file name
// ("libftdi1.so") and its notice.
struct TLibraryNotice {
    const char* soname;
    const char* notice;
};
// The file names of the shared objects loaded in this process.
QStringList LoadedLibraries();
// The notices of the libraries among `loaded`, in table order, separated by blank lines.
QString LicenceText(const QStringList& loaded);

class TInfoStdF : public QDialog {
    Q_OBJECT
public:
    explicit TInfoStdF(QWidget* parent = nullptr);

    QFrame* Panel1;
    QLabel* ProductName;
    QLabel* SubtitleLb;
    QLabel* VersionCaptionLb;
    QLabel* VersionLb;
    QLabel* RelCaptionLb;
    QLabel* RelLb;
    QLabel* TalverkLinkLb;
    QPlainTextEdit* Memo1;
    QPushButton* OKBtn;
    QAction* BrowseURL1;

    void FormCreate();
    void TalverkLinkLbClick();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
};
