/*
 * Renders each demo key as a QR code bitmap in a folder, one file per key, named after the key's
 * access mode. QrImage encodes the text with ZXing and copies the module matrix into a grayscale
 * image. WriteKeyQrCodes creates the folder, numbers repeated modes and saves each image, stopping
 * at the first failure.
 */
#include "uSimQrCodes.h"

#include <QDir>
#include <QHash>
#include <QImage>

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <exception>

namespace {
constexpr int ImageSize = 300;
// Quiet zone in pixels: at least four modules for any key of a sensible length.
constexpr int QuietZone = 40;

// Set modules become black (0) and clear ones white (255). Rows are written through scanLine
// because grayscale rows may be padded past the image width.
QImage QrImage(const QString &AText) {
    const ZXing::BitMatrix matrix = ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode)
                                        .setEncoding(ZXing::CharacterSet::UTF8)
                                        .setMargin(QuietZone)
                                        .encode(AText.toStdString(), ImageSize, ImageSize);
    QImage image(matrix.width(), matrix.height(), QImage::Format_Grayscale8);
    for (int y = 0; y < matrix.height(); ++y) {
        uchar *line = image.scanLine(y);
        for (int x = 0; x < matrix.width(); ++x) {
            line[x] = matrix.get(x, y) ? 0 : 255;
        }
    }
    return image;
}
} // namespace

std::optional<QStringList> WriteKeyQrCodes(const QList<TSimKeyEntry> &AKeys, const QString &AFolder,
                                           QString &AError) {
    if (!QDir().mkpath(AFolder)) {
        AError = QStringLiteral("Não foi possível criar a pasta %1.").arg(AFolder);
        return std::nullopt;
    }
    const QDir folder(AFolder);
    QHash<TAccessMode, int> used;
    QStringList written;
    for (const TSimKeyEntry &entry : AKeys) {
        // Keys are counted per mode in file order: for modes A, B, A the names come out as A.bmp,
        // B.bmp and A-2.bmp.
        const int number = ++used[entry.Mode];
        const QString name = TAccessModes::Word(entry.Mode) +
                             (number > 1 ? QStringLiteral("-%1").arg(number) : QString()) +
                             QStringLiteral(".bmp");
        const QString path = folder.filePath(name);
        QImage image;
        try {
            image = QrImage(entry.Key);
        } catch (const std::exception &AException) {
            // The key stays out of the message: only its mode says which one failed.
            AError = QStringLiteral("Não foi possível gerar o QR code de %1: %2")
                         .arg(name, QString::fromUtf8(AException.what()));
            // Files saved before the failure stay on disk; only the error is returned.
            return std::nullopt;
        }
        if (!image.save(path, "BMP")) {
            AError = QStringLiteral("Não foi possível gravar %1.").arg(path);
            return std::nullopt;
        }
        written.append(path);
    }
    return written;
}
