// TInfoStdF: the about box with the product's name, version and release, and the licence notices
// of the libraries found loaded in the process.
#include "shell/InfoStd.h"

#include <link.h>

#include <QAction>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "model/StartupDefs.h"
#include "view/ButtonRow.h"
#include "view/FormParts.h"
#include "view/Named.h"

namespace {

// clang-format off
constexpr TLibraryNotice kNotices[] = {
    {"libQt6Core.so",
     "Qt 6\n"
     "Copyright (C) The Qt Company Ltd. and other contributors.\n"
     "Verwendet unter der GNU Lesser General Public License, Version 3 (LGPL-3.0). Das Programm "
     "bindet die Qt-Bibliotheken dynamisch ein; sie können durch eine geänderte Fassung ersetzt "
     "werden. Lizenztext: /usr/share/doc/libqt6core6/copyright."},
    {"libftdi1.so",
     "libftdi1 - Bibliothek für FTDI-Bausteine\n"
     "Copyright (C) 2003-2020 Intra2net AG and the libftdi developers.\n"
     "Verwendet unter der GNU Lesser General Public License, Version 2.1 (LGPL-2.1). "
     "Lizenztext: /usr/share/doc/libftdi1-2/copyright."},
    {"libusb-1.0.so",
     "libusb 1.0\n"
     "Copyright (C) 2007-2009 Daniel Drake, (C) 2001 Johannes Erdfelt and the libusb "
     "developers.\n"
     "Verwendet unter der GNU Lesser General Public License, Version 2.1 (LGPL-2.1). "
     "Lizenztext: /usr/share/doc/libusb-1.0-0/copyright."},
    {"libjpeg.so",
     "libjpeg-turbo\n"
     "This software is based in part on the work of the Independent JPEG Group.\n"
     "Copyright (C) 2009-2022 D. R. Commander. Copyright (C) 2015 Viktor Szathmary. "
     "Copyright (C) 1991-2020 Thomas G. Lane, Guido Vollbeding.\n"
     "Redistribution and use in source and binary forms, with or without modification, are "
     "permitted under the terms of the IJG License, the Modified (3-clause) BSD License and the "
     "zlib License. THIS SOFTWARE IS PROVIDED BY THE COPYRIGHT HOLDERS AND CONTRIBUTORS \"AS "
     "IS\", WITHOUT ANY WARRANTY.\n"
     "Lizenztexte: /usr/share/doc/libjpeg62-turbo/copyright."},
    {"libhidapi-hidraw.so",
     "HIDAPI (vom Treiber der K8055-Karten verwendet)\n"
     "Copyright (C) 2010 Alan Ott, Signal 11 Software, and the libusb/hidapi team.\n"
     "Verwendet unter der ursprünglichen HIDAPI-Lizenz. Lizenztext: "
     "/usr/share/doc/libhidapi-hidraw0/copyright."},
    {"libcurl.so",
     "libcurl\n"
     "Copyright (C) Daniel Stenberg, <daniel@haxx.se>, and many contributors.\n"
     "Permission to use, copy, modify, and distribute this software for any purpose with or "
     "without fee is hereby granted, provided that the above copyright notice and this "
     "permission notice appear in all copies. THE SOFTWARE IS PROVIDED \"AS IS\", WITHOUT "
     "WARRANTY OF ANY KIND."},
    {"libespeak-ng.so",
     "eSpeak NG Sprachausgabe\n"
     "Copyright (C) 2005-2014 Jonathan Duddington, (C) 2015-2017 Reece H. Dunn and "
     "contributors.\n"
     "Verwendet unter der GNU General Public License, Version 3 oder später (GPL-3.0+). "
     "Lizenztext: /usr/share/doc/libespeak-ng1/copyright."},
    {"libgstreamer-1.0.so",
     "GStreamer (Wiedergabe des Audio-Players)\n"
     "Copyright (C) 1999-2023 Erik Walthinsen, Wim Taymans and the GStreamer developers.\n"
     "Verwendet unter der GNU Lesser General Public License, Version 2.1 oder später "
     "(LGPL-2.1+). Lizenztext: /usr/share/doc/libgstreamer1.0-0/copyright."},
    {"libphp",
     "PHP\n"
     "This product includes PHP software, freely available from the PHP Group.\n"
     "Copyright (c) The PHP Group. Verwendet unter der PHP License, Version 3.01."},
};
// clang-format on

}  // namespace

// Collects the base file names of the shared objects the dynamic loader reports for this process
// by walking them with dl_iterate_phdr, so "/usr/lib/libftdi1.so.2" is added as "libftdi1.so.2";
// the order follows the loader's list, and duplicates are kept.
QStringList LoadedLibraries() {
    QStringList names;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            // Entries with a null or empty name are skipped, as the main executable's entry
            // usually is, so no empty string reaches the list.
            if (info->dlpi_name && *info->dlpi_name)
                static_cast<QStringList*>(data)->append(
                    QFileInfo(QString::fromLocal8Bit(info->dlpi_name)).fileName());
            // Returning 0 keeps the walk going over every loaded object; a non-zero value would
            // end it early.
            return 0;
        },
        &names);
    return names;
}

// For each table entry in turn, looks for any loaded name that starts with its soname, so
// "libftdi1.so" matches "libftdi1.so.2". Because the outer loop runs over kNotices, the notices
// come out in table order, not load order.
QString LicenceText(const QStringList& loaded) {
    QStringList notices;
    for (const TLibraryNotice& n : kNotices) {
        // The prefix is read as Latin-1 and the notice as UTF-8: the prefixes are plain ASCII,
        // while the notices carry umlauts that need UTF-8.
        const QString prefix = QString::fromLatin1(n.soname);
        for (const QString& name : loaded)
            if (name.startsWith(prefix)) {
                notices << QString::fromUtf8(n.notice);
                // The break adds each notice at most once, even when several loaded names share
                // the prefix.
                break;
            }
    }
    // With no match the result is an empty string, and the memo stays blank.
    return notices.join(QStringLiteral("\n\n"));
}

// Builds every widget and layout first, then calls FormCreate. FormCreate dereferences the label
// and memo members, so the call must stay last.
TInfoStdF::TInfoStdF(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("InfoStdF"));
    setWindowTitle(QStringLiteral("Info"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);

    Panel1 = named(new QFrame(this), "Panel1");
    Panel1->setFrameShape(QFrame::Panel);
    Panel1->setFrameShadow(QFrame::Raised);
    Panel1->setAutoFillBackground(true);
    QPalette sky = Panel1->palette();
    sky.setColor(QPalette::Window, QColor(0xA6, 0xCA, 0xF0));  // sky blue
    sky.setColor(QPalette::WindowText, Qt::black);
    Panel1->setPalette(sky);
    // Each label is parented to Panel1 and so inherits its black-on-sky-blue palette; the name
    // goes through named() like the other widgets.
    auto label = [this](const char* name, const QString& text = QString()) {
        auto* l = named(new QLabel(text, Panel1), name);
        return l;
    };
    ProductName = label("ProductName");
    QFont big = ProductName->font();
    big.setPixelSize(16);
    big.setBold(true);
    ProductName->setFont(big);
    ProductName->setAlignment(Qt::AlignCenter);
    SubtitleLb = label("SubtitleLb", QStringLiteral("Steuerung für Funk-Haustechnik"));
    SubtitleLb->setAlignment(Qt::AlignCenter);
    VersionCaptionLb = label("VersionCaptionLb", QStringLiteral("Version"));
    VersionLb = label("VersionLb");
    QFont bold = VersionLb->font();
    bold.setBold(true);
    VersionLb->setFont(bold);
    RelCaptionLb = label("RelCaptionLb", QStringLiteral("Rel. "));
    RelLb = label("RelLb");
    QFont small = RelLb->font();
    // The release caption and number are shown at 80% of the label's point size, set on both
    // labels so they stay alike.
    small.setPointSizeF(small.pointSizeF() * 0.8);
    RelCaptionLb->setFont(small);
    RelLb->setFont(small);
    // The version row is built in two steps: Stack creates it with the caption and value, a
    // 16-pixel gap follows, and AddParts then appends the release caption and number.
    auto* version = Stack(new QHBoxLayout, {TPart::Room(0), VersionCaptionLb, VersionLb});
    version->addSpacing(16);
    AddParts(version, {RelCaptionLb, RelLb, TPart::Room(0)});
    Stack(new QVBoxLayout(Panel1), {ProductName, SubtitleLb, version});

    TalverkLinkLb = named(new QLabel(QStringLiteral("www.talverk.example"), this), "TalverkLinkLb");
    TalverkLinkLb->setStyleSheet(
        QStringLiteral("color: blue; font-weight: bold; text-decoration: underline;"));
    TalverkLinkLb->setCursor(Qt::PointingHandCursor);
    TalverkLinkLb->setToolTip(QStringLiteral("Talverk-homepage aufrufen"));
    // A QLabel has no click signal. The dialog therefore filters the label's events and turns a
    // mouse release into TalverkLinkLbClick (see eventFilter).
    TalverkLinkLb->installEventFilter(this);

    Memo1 = MakeTextBox(this, "Memo1");
    Memo1->setReadOnly(true);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    auto* buttons = MakeOkRow(this, &OKBtn);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);

    // The action opens whatever URL is stored in its data, so a caller must set that data before
    // triggering it, as TalverkLinkLbClick does.
    BrowseURL1 = named(new QAction(QStringLiteral("&URL durchsuchen"), this), "BrowseURL1");
    BrowseURL1->setToolTip(QStringLiteral("URL durchsuchen"));
    BrowseURL1->setProperty("category", QStringLiteral("Internet"));
    connect(BrowseURL1, &QAction::triggered, this,
            [this] { QDesktopServices::openUrl(BrowseURL1->data().toUrl()); });

    Stack(new QVBoxLayout(this), {Panel1, TalverkLinkLb, {Memo1, 1}, buttons});
    resize(460, 420);
    FormCreate();
}

// The text is read at this moment: the title from TitleText, the version from VersionText(), the
// release from ReleaseNumber, and the licence list from the libraries loaded right now. A library
// loaded later shows only in a box created afterwards.
void TInfoStdF::FormCreate() {
    ProductName->setText(TitleText);
    VersionLb->setText(VersionText());
    RelLb->setText(QString::number(ReleaseNumber));
    // The link label is hidden here, after the constructor has already wired it to the event
    // filter.
    TalverkLinkLb->hide();
    Memo1->setPlainText(LicenceText(LoadedLibraries()));
}

// Puts the homepage URL into the action's data and triggers it, so the browser is opened by the
// action's own handler.
void TInfoStdF::TalverkLinkLbClick() {
    BrowseURL1->setData(QUrl(QStringLiteral("https://www.talverk.example/")));
    BrowseURL1->trigger();
}

bool TInfoStdF::eventFilter(QObject* watched, QEvent* e) {
    // Only a mouse release on the link label counts as a click. Returning true consumes that
    // event; every other event goes on to QDialog's filter.
    if (watched == TalverkLinkLb && e->type() == QEvent::MouseButtonRelease) {
        TalverkLinkLbClick();
        return true;
    }
    return QDialog::eventFilter(watched, e);
}
