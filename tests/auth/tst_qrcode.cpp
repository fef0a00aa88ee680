/*
 * Tests reading an access key from a picture file on the authentication window. Each test builds a
 * picture, often with a code drawn by zxing-cpp, and saves it in a temporary folder. It then
 * answers the window's open dialog through the fixture's dialog stub and clicks the read button.
 * The decode runs in the background and ends with scanFinished. The tests then check the stored
 * key in plain and enciphered form, the hand-over to the turnstile monitor, the messages shown,
 * and that the scanned image is released. Every test calls F.Start itself and cleanup calls
 * F.Stop, so each begins with a fresh window and store.
 */
#include "common/uThreading.h"
#include "support/AuthFixture.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <ZXing/BitMatrix.h>
#include <ZXing/CharacterSet.h>
#include <ZXing/MultiFormatWriter.h>

namespace {

// A code drawn by zxing-cpp's own writer, black on white, ACodeSize wide, on a white canvas of
// ACanvas (the code centred).
QImage DrawCode(ZXing::BarcodeFormat AFormat, const QString &AText, QSize ACodeSize,
                QSize ACanvas) {
    // Margin 0 leaves the quiet zone to the white canvas around the code. ToMatrix<uint8_t> gives
    // one byte per pixel. The image below takes its width and height from the matrix rather than
    // from ACodeSize.
    const auto matrix = ZXing::ToMatrix<uint8_t>(
        ZXing::MultiFormatWriter(AFormat)
            .setEncoding(ZXing::CharacterSet::UTF8)
            .setMargin(0)
            .encode(AText.toStdString(), ACodeSize.width(), ACodeSize.height()));
    QImage code(matrix.width(), matrix.height(), QImage::Format_Grayscale8);
    // Copied row by row because a QImage scanline is padded to a multiple of four bytes, so the
    // image's rows need not sit back to back as the matrix's rows do.
    for (int y = 0; y < matrix.height(); ++y) {
        memcpy(code.scanLine(y), matrix.data() + y * matrix.width(), matrix.width());
    }
    QImage canvas(ACanvas, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    // Centred by integer halves of the free space: DrawQr's 300 x 300 code on a 480 x 400 canvas
    // lands at (90, 50).
    painter.drawImage((ACanvas.width() - code.width()) / 2, (ACanvas.height() - code.height()) / 2,
                      code);
    return canvas;
}

// Every QR row of the hand-over test uses this size, so rows differ only in text and stored pixel
// format.
QImage DrawQr(const QString &AText) {
    return DrawCode(ZXing::BarcodeFormat::QRCode, AText, QSize(300, 300), QSize(480, 400));
}

} // namespace

// One fixture and one temporary folder serve all test functions. Files written in a data function
// stay in the folder until the object is destroyed, which lets LargePhoto reuse its file between
// tests.
class TestQrCode : public QObject {
    Q_OBJECT

private:
    TAuthFixture F;
    QTemporaryDir FFiles;

    // Writes AImage under AName in the temporary folder and returns the full path. Passing
    // AStoredFormat converts the image first, so one drawing can be saved as 24-bit, 8-bit palette
    // or grey. Quality 95 only affects JPEG. A failed write ends the run through qFatal, since a
    // data row without its file would test nothing.
    QString Save(const QImage &AImage, const QString &AName, const char *AFormat,
                 QImage::Format AStoredFormat = QImage::Format_Invalid) {
        const QString path = FFiles.filePath(AName);
        const QImage stored = AStoredFormat == QImage::Format_Invalid
                                  ? AImage
                                  : AImage.convertToFormat(AStoredFormat);
        if (!stored.save(path, AFormat, 95)) {
            qFatal("could not write %s", qPrintable(path));
        }
        return path;
    }

    // A large picture without a code: its decode takes a while.
    QString Noise() {
        // At 4 bytes per pixel, 1920 x 1080 is about 8.3 MB of pixels with no code in it.
        QImage noise(1920, 1080, QImage::Format_RGB32);
        for (int y = 0; y < noise.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(noise.scanLine(y));
            for (int x = 0; x < noise.width(); ++x) {
                // Mixes x and y into a grey level; the mask keeps it within 0 to 255.
                const int v = ((x * 7919 + y * 104729) ^ (x * y)) & 0xFF;
                line[x] = qRgb(v, v, v);
            }
        }
        return Save(noise, "ruido.bmp", "BMP");
    }

    // A 6000 x 6000 colour photo with a code of AText, made once per text.
    QString LargePhoto(const QString &AText) {
        // The file name carries the text, so each text has its own file. A second call with the
        // same text skips the costly drawing and JPEG encoding.
        const QString path = FFiles.filePath(QStringLiteral("foto-%1.jpg").arg(AText));
        if (!QFile::exists(path)) {
            // Save takes a name relative to the folder, hence only the file name of the path
            // computed above.
            Save(
                DrawCode(ZXing::BarcodeFormat::QRCode, AText, QSize(2400, 2400), QSize(6000, 6000)),
                QFileInfo(path).fileName(), "JPEG");
        }
        return path;
    }

    // Picks AFile in the open dialog the read button shows.
    void ReadCodeFrom(const QString &AFile) {
        // Must be set before the click, because the stub returns this name from the open dialog
        // the click shows. The cancel test passes an empty name.
        F.Dialogs->NextOpenFileName = AFile;
        QWidget *button = TAuthFixture::Control("LerCodigoRectBTN");
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }

private Q_SLOTS:
    void initTestCase() {
        // Without a valid folder every Save would end the run.
        QVERIFY(FFiles.isValid());
        QVERIFY(LoadApplicationFonts());
    }
    // Stopping after every test, a failed one included, leaves no window or running decode for the
    // next test.
    void cleanup() { F.Stop(); }

    // Each row pairs a saved file with the text the monitor must receive. The rows vary file type
    // and pixel format, keep leading and trailing spaces and non-ASCII letters, and add a linear
    // Code 128 code.
    void readableCodeIsStoredAndHandedOver_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("text");
        const QString key = QStringLiteral("ZLV-4f1e-Acesso 2026");
        QTest::newRow("QR, 24-bit bitmap")
            << Save(DrawQr(key), "qr24.bmp", "BMP", QImage::Format_RGB888) << key;
        QTest::newRow("QR, 8-bit palette bitmap")
            << Save(DrawQr(key), "qr8.bmp", "BMP", QImage::Format_Indexed8) << key;
        QTest::newRow("QR, grey JPEG")
            << Save(DrawQr(key), "qr.jpg", "JPEG", QImage::Format_Grayscale8) << key;
        QTest::newRow("QR, colour JPEG")
            << Save(DrawQr(key), "qr-cor.jpeg", "JPEG", QImage::Format_RGB32) << key;
        const QString spaced = QStringLiteral("  com espaços e acentuação  ");
        QTest::newRow("QR text taken whole")
            << Save(DrawQr(spaced), "espacos.bmp", "BMP") << spaced;
        const QString barcode = QStringLiteral("CHAVE-128-XYZ");
        QTest::newRow("Code 128 bitmap") << Save(DrawCode(ZXing::BarcodeFormat::Code128, barcode,
                                                          QSize(420, 120), QSize(520, 200)),
                                                 "code128.bmp", "BMP")
                                         << barcode;
    }
    void readableCodeIsStoredAndHandedOver() {
        QFETCH(QString, file);
        QFETCH(QString, text);
        F.Start();
        ReadCodeFrom(file);

        // Exactly one open dialog, with the bitmap and JPEG filter and the first filter selected.
        QCOMPARE(F.Dialogs->OpenDialogs.size(), 1);
        QCOMPARE(F.Dialogs->OpenDialogs.first().Filter,
                 QStringLiteral("Bitmap (*.bmp)|*.bmp|JPEG (*.jpeg; *.jpg)|*.jpeg;*.jpg"));
        QCOMPARE(F.Dialogs->OpenDialogs.first().FilterIndex, 1);
        // The decode runs in the background, so the hand-over is polled for, up to 10 s.
        QTRY_VERIFY_WITH_TIMEOUT(TAuthFixture::MonitorShown(), 10000);
        QCOMPARE(frmMonitorCatraca->AccessKey(), text);
        QVERIFY(!frmAuthentication->isVisible());
        // The store holds the enciphered form, while ReadStoredAccessKey gives back the plain
        // text.
        QCOMPARE(TAuthFixture::RawStoredValue(), TAuthFixture::Enciphered(text));
        QCOMPARE(DMAccessConfig->ReadStoredAccessKey(), text);
        // The scanned image must be released once the decode is done; it is polled because release
        // may lag the hand-over.
        QTRY_VERIFY(frmAuthentication->ScanBitmap().isNull());
        QVERIFY(F.Dialogs->Messages.isEmpty());
    }

    void emptyResultClearsTheStoredKeyAndStays() {
        // zxing-cpp's writer refuses an empty text, so no picture can be made of such a code:
        // the decode's result is handed to the window as a decode would hand it.
        F.Start();
        // Seeds a previous key so that clearing it can be seen.
        DMAccessConfig->SaveMONITOR_ACCESS_CONFIG(QStringLiteral("anterior"));
        // An empty string counts as a result: it clears both the store and the key edit. The
        // window stays up and no monitor opens.
        frmAuthentication->ApplyScanResult(QString(""));
        QCOMPARE(DMAccessConfig->ReadStoredAccessKey(), QString());
        QCOMPARE(TAuthFixture::KeyEdit()->text(), QString());
        QVERIFY(frmAuthentication->isVisible());
        QVERIFY(frmMonitorCatraca == nullptr);

        // No result at all leaves the store alone.
        DMAccessConfig->SaveMONITOR_ACCESS_CONFIG(QStringLiteral("anterior"));
        frmAuthentication->ApplyScanResult(std::nullopt);
        QCOMPARE(DMAccessConfig->ReadStoredAccessKey(), QStringLiteral("anterior"));
        QVERIFY(frmMonitorCatraca == nullptr);
    }

    void pictureWithoutACodeChangesNothing() {
        // A light picture with an ellipse and some text, but nothing shaped like a code.
        QImage picture(800, 600, QImage::Format_RGB32);
        picture.fill(QColor(230, 240, 250));
        {
            QPainter painter(&picture);
            painter.setBrush(QColor(20, 60, 90));
            painter.drawEllipse(200, 100, 400, 300);
            painter.drawText(50, 550, QStringLiteral("sem código aqui"));
        }
        const QString file = Save(picture, "sem-codigo.jpg", "JPEG");
        F.Start();
        DMAccessConfig->SaveMONITOR_ACCESS_CONFIG(QStringLiteral("anterior"));
        // The spy is made before the click so the end of the decode can be waited for.
        QSignalSpy finished(frmAuthentication, &TfrmAuthentication::scanFinished);
        ReadCodeFrom(file);
        QVERIFY(finished.wait(10000));
        QVERIFY(frmAuthentication->ScanBitmap().isNull());
        QCOMPARE(DMAccessConfig->ReadStoredAccessKey(), QStringLiteral("anterior"));
        QCOMPARE(TAuthFixture::KeyEdit()->text(), QString());
        QVERIFY(frmAuthentication->isVisible());
        QVERIFY(frmMonitorCatraca == nullptr);
        // Exactly one warning with this text. The previous key, the empty edit and the visible
        // window show that nothing else changed.
        QCOMPARE(F.Dialogs->Messages.size(), 1);
        QCOMPARE(F.Dialogs->Messages.first().Text,
                 QStringLiteral("Nenhum código encontrado na imagem"));
        QCOMPARE(F.Dialogs->Messages.first().Type, mtWarning);
    }

    void cancelledDialogChangesNothing() {
        F.Start();
        QSignalSpy finished(frmAuthentication, &TfrmAuthentication::scanFinished);
        // An empty name stands for a cancelled dialog: the dialog is shown once, but no decode
        // starts.
        ReadCodeFrom(QString());
        QCOMPARE(F.Dialogs->OpenDialogs.size(), 1);
        // Gives a wrongly started decode time to emit scanFinished before the count is checked.
        QTest::qWait(100);
        QCOMPARE(finished.size(), 0);
        QVERIFY(frmAuthentication->ScanBitmap().isNull());
        QVERIFY(frmAuthentication->isVisible());
    }

    void fileThatIsNotAnImageIsReportedAndNotDecoded_data() {
        QTest::addColumn<QString>("file");
        // A text file with a bitmap's extension.
        const QString text = FFiles.filePath("texto.bmp");
        QFile out(text);
        if (out.open(QIODevice::WriteOnly)) {
            out.write("isto não é uma imagem\n");
        }
        QTest::newRow("text named .bmp") << text;
        // A path that was never written.
        QTest::newRow("missing file") << FFiles.filePath("nao-existe.jpg");
        // Qt reads the first rows and paints the rest grey, without an error.
        QFile whole(Save(DrawQr(QStringLiteral("cortada")), "inteira.jpg", "JPEG"));
        const QString cut = FFiles.filePath("cortada.jpg");
        QFile part(cut);
        if (whole.open(QIODevice::ReadOnly) && part.open(QIODevice::WriteOnly)) {
            // Keeps the first two thirds of the bytes; a 30,000-byte file would be cut to 20,000.
            part.write(whole.read(whole.size() * 2 / 3));
        }
        QTest::newRow("truncated JPEG") << cut;
    }
    void fileThatIsNotAnImageIsReportedAndNotDecoded() {
        QFETCH(QString, file);
        F.Start();
        QSignalSpy finished(frmAuthentication, &TfrmAuthentication::scanFinished);
        ReadCodeFrom(file);
        // The message is posted, so it is polled for.
        QTRY_COMPARE(F.Dialogs->Messages.size(), 1);
        QCOMPARE(F.Dialogs->Messages.first().Type, mtError);
        // The message must name the file with the platform's own separators. On failure the
        // message text is printed.
        QVERIFY2(F.Dialogs->Messages.first().Text.contains(QDir::toNativeSeparators(file)),
                 qPrintable(F.Dialogs->Messages.first().Text));
        QVERIFY(F.Dialogs->Messages.first().Text.startsWith(QStringLiteral("Não foi possível")));
        // No decode may start for a file that failed to load. After 200 ms scanFinished has still
        // not fired, and no image is held.
        QTest::qWait(200);
        QCOMPARE(finished.size(), 0);
        QVERIFY(frmAuthentication->ScanBitmap().isNull());
        QVERIFY(frmAuthentication->isVisible());
        QVERIFY(frmMonitorCatraca == nullptr);
    }

    // Linear codes drawn large on a 1920 x 1080 canvas. Widths of 1500 and 1700 pixels leave 210
    // and 110 pixels free on each side.
    void largeLinearBarcodesDoNotEndTheProgram_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("text");
        const QSize hd(1920, 1080);
        QTest::newRow("EAN-13") << Save(DrawCode(ZXing::BarcodeFormat::EAN13, "5901234123457",
                                                 QSize(1500, 600), hd),
                                        "ean13-hd.bmp", "BMP")
                                << QStringLiteral("5901234123457");
        QTest::newRow("Code 128") << Save(DrawCode(ZXing::BarcodeFormat::Code128,
                                                   "ACESSO-GRANDE-0042", QSize(1700, 700), hd),
                                          "code128-hd.jpg", "JPEG")
                                  << QStringLiteral("ACESSO-GRANDE-0042");
    }
    void largeLinearBarcodesDoNotEndTheProgram() {
        QFETCH(QString, file);
        QFETCH(QString, text);
        F.Start();
        ReadCodeFrom(file);
        // Passing needs the program to survive the decode and reach the monitor within 20 s.
        QTRY_VERIFY_WITH_TIMEOUT(TAuthFixture::MonitorShown(), 20000);
        QCOMPARE(frmMonitorCatraca->AccessKey(), text);
    }

    void largePhotoIsReadScaledDown() {
        // Whole, this colour JPEG would take 144 MB, past Qt's allocation limit.
        const QString key = QStringLiteral("foto-grande");
        F.Start();
        ReadCodeFrom(LargePhoto(key));
        // The picture is loaded during the click, so the held image can be measured at once. It
        // must be square and between 3000 and 4000 pixels wide, i.e. scaled down from 6000. At
        // 3000 x 3000 and 4 bytes per pixel that is 36 MB, against 144 MB for the whole photo.
        const QSize read = frmAuthentication->ScanBitmap().size();
        QVERIFY2(read.width() == read.height() && read.width() >= 3000 && read.width() <= 4000,
                 qPrintable(QStringLiteral("%1x%2").arg(read.width()).arg(read.height())));
        QTRY_VERIFY_WITH_TIMEOUT(TAuthFixture::MonitorShown(), 30000);
        QCOMPARE(frmMonitorCatraca->AccessKey(), key);
        QVERIFY(F.Dialogs->Messages.isEmpty());
    }

    void bitmapPastTheAllocationLimitIsRead() {
        // Qt cannot scale a bitmap while reading it: a large one is read whole. A limit lowered
        // here stands for a bitmap of 50 megapixels against Qt's default limit.
        const QString key = QStringLiteral("bitmap-grande");
        // 3000 x 2500 is 7.5 megapixels; at three bytes per pixel that is 22.5 MB, past the 16 MB
        // limit set below.
        const QString file =
            Save(DrawQr(key).scaled(3000, 2500), "grande.bmp", "BMP", QImage::Format_RGB888);
        const int limit = QImageReader::allocationLimit();
        QImageReader::setAllocationLimit(16);
        // The limit is process-wide, so the guard restores the old value however the test ends.
        const auto restore = qScopeGuard([limit] { QImageReader::setAllocationLimit(limit); });
        F.Start();
        ReadCodeFrom(file);
        QTRY_VERIFY_WITH_TIMEOUT(TAuthFixture::MonitorShown(), 30000);
        QCOMPARE(frmMonitorCatraca->AccessKey(), key);
    }

    void secondFileWhileDecodingHasTheLastWord_data() {
        QTest::addColumn<QString>("first");
        // Noise gives a slow decode that finds nothing; the large photo gives a slow decode that
        // finds a different key.
        QTest::newRow("first without a code") << Noise();
        QTest::newRow("first with another code") << LargePhoto(QStringLiteral("foto-grande"));
    }
    void secondFileWhileDecodingHasTheLastWord() {
        // The first decode is slow and ends last. Each decode holds its own image, and only the
        // newest may apply its outcome: no key, and no message, of the first.
        QFETCH(QString, first);
        const QString key = QStringLiteral("escolhida-depois");
        const QString second = Save(DrawQr(key), "depois.bmp", "BMP");
        F.Start();
        QSignalSpy finished(frmAuthentication, &TfrmAuthentication::scanFinished);
        ReadCodeFrom(first);
        ReadCodeFrom(second);
        // Both decodes end with scanFinished, so two signals are awaited. Only then is it certain
        // that the first decode's late outcome was dropped.
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 2, 30000);
        QVERIFY(TAuthFixture::MonitorShown());
        QCOMPARE(frmMonitorCatraca->AccessKey(), key);
        QCOMPARE(DMAccessConfig->ReadStoredAccessKey(), key);
        QVERIFY(frmAuthentication->ScanBitmap().isNull());
        QVERIFY(F.Dialogs->Messages.isEmpty());
    }

    void windowDestroyedWhileDecodingRunsNoneOfItsPendingWork() {
        // The destructor waits for the decode; it must not run the window's queued work (the
        // decode's outcome, or anything else) on a window half torn down.
        const QString busy = Noise();
        F.Start();
        QSignalSpy finished(frmAuthentication, &TfrmAuthentication::scanFinished);
        ReadCodeFrom(busy);
        bool ran = false;
        // Work queued on the window that is still pending when F.Stop destroys the window.
        TThread::Post(frmAuthentication, [&ran] { ran = true; });
        F.Stop();
        // A short spin of the event loop gives any work that outlived the window a chance to run.
        QTest::qWait(50);
        QVERIFY(!ran);
        QCOMPARE(finished.size(), 0);
    }

    void keyTheStoreRefusesIsReportedWithoutHandOver() {
        // Characters above U+00FF cannot be stored; the operator must learn why nothing happens.
        const QString file = Save(DrawQr(QStringLiteral("chave-€-42")), "euro.bmp", "BMP");
        F.Start();
        QSignalSpy finished(frmAuthentication, &TfrmAuthentication::scanFinished);
        ReadCodeFrom(file);
        // The decode itself finds the code. The refusal comes after it, as one error message, with
        // nothing stored and no monitor.
        QVERIFY(finished.wait(10000));
        QTRY_COMPARE(F.Dialogs->Messages.size(), 1);
        QCOMPARE(F.Dialogs->Messages.first().Type, mtError);
        QVERIFY(frmAuthentication->isVisible());
        QVERIFY(frmMonitorCatraca == nullptr);
        QCOMPARE(TAuthFixture::RawStoredValue(), QString());
    }
};

MONITOR_TEST_MAIN(TestQrCode)
#include "tst_qrcode.moc"
