/*
 * Tests the link's frame decoder, TLinkFrameDecoder, against streams built with EncodeLinkFrame
 * and against hand-made bad input. Each frame body is a CBOR map whose "t" key holds text. A
 * caller appends bytes with Append, then calls Next until it stops returning frFrame. One test
 * slices a three-frame stream in several ways and expects the same frames in order. The other puts
 * a faulty frame ahead of a good one and expects the decoder to stay in error from then on.
 */
#include "link/uLinkFrame.h"
#include "support/TestSupport.h"

#include <QCborValue>
#include <QtEndian>

namespace {
// Puts a 4-byte big-endian length in front of ABody, so the bad-input rows can place any bytes
// where a frame body is read.
QByteArray Framed(const QByteArray &ABody) {
    QByteArray frame(4, Qt::Uninitialized);
    qToBigEndian<quint32>(static_cast<quint32>(ABody.size()), frame.data());
    return frame + ABody;
}

// The smallest frame the rows rely on: a map whose "t" key holds text.
const QCborMap Ping{{QStringLiteral("t"), QStringLiteral("ping")}};
} // namespace

class TestLinkFrame : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void framesSurviveAnySplit_data() {
        QTest::addColumn<int>("chunk");
        QTest::newRow("byte by byte") << 1;
        QTest::newRow("three bytes") << 3;
        // Larger than the whole stream, so mid returns everything and a single Append carries all
        // three frames.
        QTest::newRow("all at once") << 100000;
    }
    void framesSurviveAnySplit() {
        QFETCH(int, chunk);
        // A 5000-character value makes the middle frame long, so 1- and 3-byte slices cut both its
        // header and its body many times.
        const QCborMap big{{QStringLiteral("t"), QStringLiteral("res")},
                           {QStringLiteral("value"), QString(5000, QLatin1Char('x'))}};
        const QByteArray stream =
            EncodeLinkFrame(Ping) + EncodeLinkFrame(big) + EncodeLinkFrame(Ping);
        TLinkFrameDecoder decoder;
        QList<QCborMap> frames;
        // After each slice, every complete frame is drained. The loop must then end on frNeedMore,
        // never on frError, even when the slice stops inside a header or a body.
        for (qsizetype offset = 0; offset < stream.size(); offset += chunk) {
            decoder.Append(stream.mid(offset, chunk));
            QCborMap frame;
            TLinkFrameDecoder::TResult result;
            while ((result = decoder.Next(frame)) == TLinkFrameDecoder::frFrame) {
                frames.append(frame);
            }
            QCOMPARE(result, TLinkFrameDecoder::frNeedMore);
        }
        QCOMPARE(frames, (QList<QCborMap>{Ping, big, Ping}));
        // Nothing left buffered proves the decoder consumed the three frames exactly, with no
        // stray bytes kept back.
        QCOMPARE(decoder.Buffered(), 0);
    }

    void badInputIsAnError_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::newRow("zero length") << QByteArray(4, '\0');
        QTest::newRow("length above the cap") << QByteArray::fromHex("00010001");
        QTest::newRow("length 4 GiB") << QByteArray::fromHex("ffffffff");
        QTest::newRow("not CBOR") << Framed(QByteArray::fromHex("ffffff"));
        QTest::newRow("not a map") << Framed(QCborValue(42).toCbor());
        QTest::newRow("map without kind")
            << Framed(QCborMap{{QStringLiteral("x"), 1}}.toCborValue().toCbor());
        QTest::newRow("kind not text")
            << Framed(QCborMap{{QStringLiteral("t"), 1}}.toCborValue().toCbor());
        QTest::newRow("trailing bytes")
            << Framed(Ping.toCborValue().toCbor() + QByteArray::fromHex("00"));
        QTest::newRow("truncated map") << Framed(Ping.toCborValue().toCbor().chopped(1));
    }
    void badInputIsAnError() {
        QFETCH(QByteArray, input);
        // The cap of 65536 given here is what the "length above the cap" row goes over.
        TLinkFrameDecoder decoder(65536);
        // A valid Ping follows every bad input, so a decoder that skipped the fault and went on
        // would return frFrame instead of frError.
        decoder.Append(input + EncodeLinkFrame(Ping));
        QCborMap frame;
        QCOMPARE(decoder.Next(frame), TLinkFrameDecoder::frError);
        QVERIFY(!decoder.Error().isEmpty());
        // A broken stream stays broken: nothing after the fault is trusted.
        decoder.Append(EncodeLinkFrame(Ping));
        // Bytes appended after the fault are dropped rather than queued, which is why Buffered
        // stays 0.
        QCOMPARE(decoder.Next(frame), TLinkFrameDecoder::frError);
        QCOMPARE(decoder.Buffered(), 0);
    }
};

MONITOR_TEST_MAIN(TestLinkFrame)
#include "tst_linkframe.moc"
