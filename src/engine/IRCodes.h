// Infrared codes in and out during a run: received transceiver commands set the state of the
// matching infrared input objects, and state changes of infrared output objects are sent as
// transceiver commands.
#pragma once

#include <QString>
#include <optional>
#include <utility>
#include <vector>

#include "link/IRTrans.h"
#include "model/Items.h"
#include "model/StrList.h"

class TPSObj;
class TValueFace;
class TValueSink;

// The family and device type code of infrared modules.
constexpr int kInfraredSystem = 30001;

// The state number n (from 1) whose "nV:" entry of the type descriptor is exactly "S" + command.
std::optional<int> IRStateOfCommand(const QString& typeInfo, const QString& command);
// The command of state n (from 1): the "nV:" entry's value without its first character; nothing
// when the entry is absent.
std::optional<QString> IRCommandOfState(const QString& typeInfo, int state);
// The transceivers of a device's "DZInfo": remote name and address of each field holding " [".
std::vector<std::pair<QString, QString>> IRTransceiversOf(const QString& dzInfo);
// A device listens to the remote at the address: one field of "DZInfo" is (trimmed) exactly
// remote + " [" + address + "]".
bool IRDeviceListens(const QString& dzInfo, const QString& remote, const QString& address);

// Takes the received datagrams of the transceiver link and matches them one by one; while the run
// holds infrared off (`heldOff`) it drops them.
void ProcessIRInput(const TStrList<PPSObj>& objects, TValueSink& values, bool heldOff);
// One datagram "remote,command" from the transceiver at `entry.Sender` into the states of the
// matching input objects.
void MatchIRInput(const TStrList<PPSObj>& objects, TValueSink& values, const TIRReceived& entry);
// The object's state as its transceiver command to every transceiver of its device.
void SendIRCommand(TValueFace& values, TPSObj& obj);

// A run sends and receives while a radio interface is found, and also while its infrared
// transceivers are its only link.
bool RunLinkInUse();

// At run start: with infrared objects in the run, the transceiver link's server starts and the
// output switch goes on; with "Keine Verbindung mit Hardware herstellen" neither, and one log
// line and the caption say so (`heldOff`, the run's `TRunWideState::IRHeldOff`). At run end both
// stop.
void StartInfraredRun(const TStrList<PPSObj>& objects, bool& heldOff);
void EndInfraredRun(bool& heldOff);
