/*
 * Builds and parses session frames. EncodeLinkFrame puts the CBOR body after its length, written
 * as 4 big-endian bytes. TLinkFrameDecoder buffers incoming bytes, reads that prefix, cuts out one
 * body at a time and hands it to DecodeLinkMap. DecodeLinkMap accepts the body only if it is
 * exactly one map with a text kind.
 */
#include "link/uLinkFrame.h"

#include "link/uLinkMessages.h"

#include <QCborStreamReader>
#include <QCborValue>
#include <QtEndian>

QByteArray EncodeLinkFrame(const QCborMap &AFrame) {
    const QByteArray body = AFrame.toCborValue().toCbor();
    // A map whose CBOR takes 10 bytes yields 00 00 00 0A and then the body, 14 bytes in all.
    QByteArray frame(4, Qt::Uninitialized);
    qToBigEndian<quint32>(static_cast<quint32>(body.size()), frame.data());
    frame.append(body);
    return frame;
}

bool DecodeLinkMap(const QByteArray &ABody, QCborMap &AMap, QString &AError) {
    QCborStreamReader reader(ABody);
    const QCborValue value = QCborValue::fromCbor(reader);
    if (reader.lastError() != QCborError::NoError) {
        AError = QStringLiteral("CBOR inválido: %1").arg(reader.lastError().toString());
        return false;
    }
    if (reader.currentOffset() != ABody.size()) {
        AError = QStringLiteral("bytes além do mapa CBOR");
        return false;
    }
    if (!value.isMap() || !value.toMap().value(LinkKeys::Kind).isString()) {
        AError = QStringLiteral("o quadro não é um mapa com o campo \"t\"");
        return false;
    }
    AMap = value.toMap();
    return true;
}

TLinkFrameDecoder::TLinkFrameDecoder(qsizetype AMaxFrameSize)
    : FMaxFrameSize(AMaxFrameSize) {}

void TLinkFrameDecoder::Append(const QByteArray &AData) {
    // A broken stream stays broken: nothing after the fault is kept.
    if (!FError.isEmpty()) {
        return;
    }
    // Consumed bytes are removed only once they are at least half the buffer, so compaction cost
    // stays in proportion to the data read instead of a copy per frame.
    if (FOffset > 0 && FOffset >= FBuffer.size() / 2) {
        FBuffer.remove(0, FOffset);
        FOffset = 0;
    }
    FBuffer.append(AData);
}

TLinkFrameDecoder::TResult TLinkFrameDecoder::Fail(const QString &AError) {
    FError = AError;
    FBuffer.clear();
    FOffset = 0;
    return frError;
}

TLinkFrameDecoder::TResult TLinkFrameDecoder::Next(QCborMap &AFrame) {
    if (!FError.isEmpty()) {
        return frError;
    }
    if (Buffered() < 4) {
        return frNeedMore;
    }
    const quint32 length = qFromBigEndian<quint32>(FBuffer.constData() + FOffset);
    // Checked before waiting for the body, so a huge declared length fails at once instead of
    // being buffered.
    if (length == 0 || length > static_cast<quint64>(FMaxFrameSize)) {
        return Fail(QStringLiteral("quadro de %1 bytes fora do limite").arg(length));
    }
    if (Buffered() - 4 < static_cast<qsizetype>(length)) {
        return frNeedMore;
    }
    const QByteArray body = FBuffer.mid(FOffset + 4, length);
    FOffset += 4 + length;
    QString error;
    if (!DecodeLinkMap(body, AFrame, error)) {
        return Fail(error);
    }
    return frFrame;
}
