// One LAN central unit as the program knows it: what the global-definitions file keeps of it and
// the state of its connection to the LAN server.
#pragma once

#include <QString>
#include <atomic>
#include <cstdint>

class QTcpSocket;

class TSimpleClient {
public:
    QString Name;
    QString Password;  // only its first 10 characters scramble frames
    QString IPAddress;
    QString Info;       // the unit type: "WLAN" or "LAN"
    int16_t Index = 0;  // unit index n, 1 upward; frames carry 1000 + n
    // Written by the unit's connection thread, read by the GUI thread's waits and the run.
    std::atomic<bool> Connected{false};
    int16_t FirmwareVersion = 0;  // from the status reply
    uint8_t RollCounter = 0;      // counter of scrambled frames
    uint8_t RxFlag = 0;
    QTcpSocket* Connection = nullptr;  // the live connection, owned by the LAN server
};
