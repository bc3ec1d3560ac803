// The transport's texts for the user and the message log, each defined once.
#pragma once

#include <QString>

namespace LinkText {
// The %1 to %3 markers in these texts are for QString::arg.
inline const QString NoHardware = QStringLiteral("Keine geeignete Hardware verfügbar");
// Starts and ends with a space, so it joins the text before it to the address after it.
inline const QString ForTarget = QStringLiteral(" für Zieladresse ");
// %1 is the target address.
inline const QString NoInterface = QStringLiteral("Keine Schnittstelle für Zieladresse %1");
// %1 is the client index.
inline const QString ClientNotReady = QStringLiteral("Client-Index %1 nicht bereit");
inline const QString TqwBufferFull = QStringLiteral("Warnung - TQW-Buffer ist voll");
inline const QString UsbError103 = QStringLiteral("USB-Error 103");
// %1 names the interface that was found.
inline const QString InterfaceFound = QStringLiteral("Schnittstelle %1 gefunden");
// Names the FTD2XX library by its file name.
inline const QString NoFtdiLibrary =
    QStringLiteral("FTD2XX.DLL für USB-Kommunikation nicht gefunden");
inline const QString EepromWriteError = QStringLiteral("Fehler beim Schreiben in EEPROM - Sys_123");
// %1 names the port. The text says sending goes on without handshake.
inline const QString NoModemLines =
    QStringLiteral("Schnittstelle %1 meldet keine Modemleitungen: Senden ohne Handshake");
// An interface whose device went away during use, and what is sent to it meanwhile.
inline const QString LineLost = QStringLiteral("Verbindung zur Schnittstelle %1 unterbrochen");
// Unlike LineLost, this one covers the time the interface stays away, while the telegrams meant
// for it are dropped.
inline const QString LineLostDrops =
    QStringLiteral("Schnittstelle %1 nicht verbunden: Telegramme an sie werden verworfen");
inline const QString LineBack = QStringLiteral("Schnittstelle %1 wieder verbunden");
// Why a serial port cannot be used (comm32ps and the interface dialog).
inline const QString NotAPortName =
    QStringLiteral("kein Name einer seriellen Schnittstelle (COMn oder /dev/tty...)");
// This text and the next three are the reasons openFailure and ComOpen put into the open error.
inline const QString NoSuchDevice = QStringLiteral("Gerät nicht vorhanden");
inline const QString NotASerialDevice = QStringLiteral("keine serielle Schnittstelle");
inline const QString PortBusy =
    QStringLiteral("keine Berechtigung oder von einem anderen Programm belegt");
inline const QString PortAlreadyOpen = QStringLiteral("bereits geöffnet");
// %1 names the interface that was not found again, and the run goes on without one.
inline const QString NotReopened =
    QStringLiteral("Schnittstelle %1 nicht gefunden: Ausführung ohne Schnittstelle");
// Dropped input: the source ("USB", "COM", "LAN") and what was wrong.
inline const QString DropNoise = QStringLiteral("Empfang %1: %2 Byte ohne Rahmenbeginn verworfen");
// In all Drop texts %1 is the source. The second marker is a byte count, except in DropLength,
// where it is the rejected length byte.
inline const QString DropTail =
    QStringLiteral("Empfang %1: %2 Byte eines unvollständigen Rahmens verworfen");
inline const QString DropLength =
    QStringLiteral("Empfang %1: Rahmen mit unzulässiger Länge %2 verworfen");
inline const QString DropChecksum =
    QStringLiteral("Empfang %1: Rahmen mit falscher Prüfsumme verworfen");
inline const QString DropStale = QStringLiteral("Empfang %1: %2 veraltete Byte verworfen");
inline const QString DropCut = QStringLiteral("Empfang %1: unvollständiger Rahmen verworfen");
inline const QString DropOverflow = QStringLiteral("Empfang %1: Pufferüberlauf, %2 Byte verworfen");
// %1 is the source, %2 the telegrams dropped and %3 their bytes, matching TCutReport's
// overflowEntries and overflowDropped.
inline const QString DropOverflowEntries =
    QStringLiteral("Empfang %1: Pufferüberlauf, %2 Telegramme verworfen (%3 Byte)");
}  // namespace LinkText
