/*
 * Forwards each fault switch to the link engine through the manager's Call, so the action runs on
 * the link's thread in order with its other work; the faults and the frame are captured by value.
 */
#include "link/uLinkFaultSeam.h"

void TLinkFaultSeam::SetFaults(TTetheringManager &AManager, const TLinkFaults &AFaults) {
    AManager.Call([AFaults](TLinkEngine *AEngine) { AEngine->SetFaults(AFaults); });
}

void TLinkFaultSeam::AbortSessions(TTetheringManager &AManager) {
    AManager.Call([](TLinkEngine *AEngine) { AEngine->AbortSessions(); });
}

void TLinkFaultSeam::SendMalformedFrame(TTetheringManager &AManager) {
    AManager.Call([](TLinkEngine *AEngine) { AEngine->SendMalformedFrame(); });
}

void TLinkFaultSeam::SendFrame(TTetheringManager &AManager, const QCborMap &AFrame) {
    AManager.Call([AFrame](TLinkEngine *AEngine) { AEngine->SendFrame(AFrame); });
}

void TLinkFaultSeam::RunOnLinkThread(TTetheringManager &AManager, std::function<void()> AWork) {
    // AWork is moved into the lambda and the engine pointer is ignored: only the thread and the
    // ordering are wanted.
    AManager.Call([work = std::move(AWork)](TLinkEngine *) { work(); });
}
