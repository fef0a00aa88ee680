// The session frame decoder on untrusted bytes. Oracles: cutting the stream into pieces changes
// nothing; whatever is left waiting stays within one frame and its length; every frame is a map
// with a text "t" that survives encoding and decoding again; a broken stream stays broken.
#include "link/uLinkFrame.h"

#include <QCborValue>
#include <QList>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {
constexpr qsizetype Cap = 4096;

void Check(bool ACondition) {
    if (!ACondition) {
        std::abort();
    }
}

// Takes every complete frame out, each as its canonical encoding.
TLinkFrameDecoder::TResult Drain(TLinkFrameDecoder &ADecoder, QList<QByteArray> &AFrames) {
    QCborMap frame;
    for (;;) {
        const TLinkFrameDecoder::TResult result = ADecoder.Next(frame);
        if (result != TLinkFrameDecoder::frFrame) {
            Check(result == TLinkFrameDecoder::frNeedMore || !ADecoder.Error().isEmpty());
            Check(result == TLinkFrameDecoder::frError || ADecoder.Buffered() < 4 + Cap);
            return result;
        }
        Check(frame.value(QStringLiteral("t")).isString());
        const QByteArray encoded = EncodeLinkFrame(frame);
        QCborMap again;
        QString error;
        Check(DecodeLinkMap(encoded.mid(4), again, error));
        Check(EncodeLinkFrame(again) == encoded);
        AFrames.append(encoded);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *AData, size_t ASize) {
    if (ASize < 1) {
        return 0;
    }
    const qsizetype piece = AData[0] % 64 + 1;
    const QByteArray stream(reinterpret_cast<const char *>(AData + 1), qsizetype(ASize - 1));

    TLinkFrameDecoder whole(Cap);
    whole.Append(stream);
    QList<QByteArray> wholeFrames;
    const TLinkFrameDecoder::TResult wholeResult = Drain(whole, wholeFrames);

    TLinkFrameDecoder pieces(Cap);
    QList<QByteArray> pieceFrames;
    TLinkFrameDecoder::TResult pieceResult = TLinkFrameDecoder::frNeedMore;
    for (qsizetype at = 0; at < stream.size() && pieceResult != TLinkFrameDecoder::frError;
         at += piece) {
        pieces.Append(stream.mid(at, piece));
        pieceResult = Drain(pieces, pieceFrames);
    }
    Check(wholeResult == pieceResult);
    Check(wholeFrames == pieceFrames);

    if (wholeResult == TLinkFrameDecoder::frError) {
        QCborMap frame;
        whole.Append(EncodeLinkFrame(QCborMap{{QStringLiteral("t"), QStringLiteral("ping")}}));
        Check(whole.Next(frame) == TLinkFrameDecoder::frError);
    }
    return 0;
}
