#pragma once

#include <QByteArray>
#include <QCborMap>
#include <QString>

// Session frames: a 32-bit big-endian length, then that many bytes holding one CBOR map whose
// key "t" names the frame's kind.
// 2: acknowledgements report what the receiver did (executed or refused with a reason).
constexpr int CLinkProtocolVersion = 2;
constexpr qsizetype CLinkDefaultMaxFrameSize = 4 * 1024 * 1024;

QByteArray EncodeLinkFrame(const QCborMap &AFrame);

// Splits a byte stream into frames. Memory stays within one frame's cap: a length above the cap
// is an error before its bytes arrive.
class TLinkFrameDecoder {
public:
    enum TResult { frNeedMore, frFrame, frError };

    explicit TLinkFrameDecoder(qsizetype AMaxFrameSize = CLinkDefaultMaxFrameSize);

    void Append(const QByteArray &AData);
    // The next complete frame. After frError the stream is unusable and Error() says why.
    TResult Next(QCborMap &AFrame);
    const QString &Error() const { return FError; }
    qsizetype Buffered() const { return FBuffer.size() - FOffset; }

private:
    TResult Fail(const QString &AError);

    qsizetype FMaxFrameSize;
    QByteArray FBuffer;
    qsizetype FOffset = 0;
    QString FError;
};

// One CBOR map from a whole datagram or frame body; false (with AError) for anything else:
// another CBOR type, trailing bytes, or a map without a text "t".
bool DecodeLinkMap(const QByteArray &ABody, QCborMap &AMap, QString &AError);
