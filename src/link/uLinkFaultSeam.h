#pragma once

#include "link/uLinkEngine.h"

// Switches that make one side of the link misbehave, so that its peers can be tested against
// a faulty manager. Not part of the link's interface: only tests and the simulator link it.
class TLinkFaultSeam {
public:
    static void SetFaults(TTetheringManager &AManager, const TLinkFaults &AFaults);
    // Drops every session without a goodbye, as a killed process would.
    static void AbortSessions(TTetheringManager &AManager);
    // Sends every session a frame that breaks the protocol.
    static void SendMalformedFrame(TTetheringManager &AManager);
    // Sends every session AFrame as it is, whatever it says.
    static void SendFrame(TTetheringManager &AManager, const QCborMap &AFrame);
    // Runs AWork on the link's own thread, in order with the link's work.
    static void RunOnLinkThread(TTetheringManager &AManager, std::function<void()> AWork);
};
