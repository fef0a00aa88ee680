// The readers of every session frame kind and of both discovery datagrams, on untrusted bytes.
// Oracles: a frame or datagram that reads as something writes itself back to bytes that read as
// the same thing again; reading never touches memory it should not (the sanitizers watch).
#include "link/uLinkDiscovery.h"
#include "link/uLinkFrame.h"
#include "link/uLinkMessages.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {
void Check(bool ACondition) {
    if (!ACondition) {
        std::abort();
    }
}

// AFrame reads as T; what it writes must read back and write the same map again.
template <class T> void RoundTrip(const QCborMap &AFrame) {
    const std::optional<T> read = T::FromMap(AFrame);
    if (!read) {
        return;
    }
    const QCborMap written = read->ToMap();
    const std::optional<T> again = T::FromMap(written);
    Check(again.has_value());
    Check(again->ToMap() == written);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *AData, size_t ASize) {
    const QByteArray bytes(reinterpret_cast<const char *>(AData), qsizetype(ASize));
    QCborMap frame;
    QString error;
    if (DecodeLinkMap(bytes, frame, error)) {
        RoundTrip<THelloFrame>(frame);
        RoundTrip<TListFrame>(frame);
        RoundTrip<TProfilesFrame>(frame);
        RoundTrip<TConnectFrame>(frame);
        RoundTrip<TDisconnectFrame>(frame);
        RoundTrip<TSendFrame>(frame);
        RoundTrip<TAckFrame>(frame);
        RoundTrip<TResourceFrame>(frame);
        RoundTrip<TResumedFrame>(frame);
    }
    if (const std::optional<TDiscoveryQuery> query = TDiscoveryQuery::Read(bytes)) {
        const std::optional<TDiscoveryQuery> again = TDiscoveryQuery::Read(query->Write());
        Check(again && again->Nonce == query->Nonce && again->Groups == query->Groups &&
              again->Texts == query->Texts);
    }
    if (const std::optional<TDiscoveryAnnounce> answer = TDiscoveryAnnounce::Read(bytes)) {
        const std::optional<TDiscoveryAnnounce> again = TDiscoveryAnnounce::Read(answer->Write());
        Check(again && again->Nonce == answer->Nonce && again->Identifier == answer->Identifier &&
              again->Name == answer->Name && again->Text == answer->Text &&
              again->Port == answer->Port);
    }
    return 0;
}
