/*
 * SendAndWait turns the profile's callback-based SendStream into a blocking call for tests by
 * spinning the event loop until an outcome arrives or the timeout passes.
 */
#pragma once

#include "link/uTethering.h"

#include <QTest>
#include <memory>
#include <optional>

// Sends AValue and waits, with the event loop turning, for what became of it.
inline TLinkOutcome SendAndWait(TTetheringAppProfile &AProfile,
                                const TTetheringProfileInfo &ARemote, const QString &ADescription,
                                const QByteArray &AValue, int ATimeoutMs = 60000) {
    // The outcome lives in a shared_ptr so that a callback firing after a timeout still writes to
    // live storage, not to a returned stack frame.
    auto outcome = std::make_shared<std::optional<TLinkOutcome>>();
    AProfile.SendStream(ARemote, ADescription, AValue,
                        [outcome](const TLinkOutcome &AOutcome) { *outcome = AOutcome; });
    // On timeout a Failure outcome is returned, so a caller never waits without limit.
    if (!QTest::qWaitFor([&outcome] { return outcome->has_value(); }, ATimeoutMs)) {
        return TLinkOutcome::Failure(QStringLiteral("nenhum desfecho chegou ao teste"));
    }
    return **outcome;
}
