// QR decode time as the authentication window decodes a chosen picture: ZXing's ReadBarcode with
// default hints over the picture's pixels (RGB32 read as BGRX, as a JPEG or BMP file gives), for
// 640x480 and 1920x1080 pictures drawn with ZXing's MultiFormatWriter, and a 1920x1080 picture
// with no code. Prints the median and the slowest of the runs.
//
// Usage: qr_decode [runs]   (default 31)
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>
#include <ZXing/ReadBarcode.h>

#include <QCoreApplication>
#include <QImage>
#include <QRandomGenerator>
#include <QTextStream>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {
const std::string AccessKey = "chave-de-acesso#ADMIN-7f3c9a51-42d8-4c1e-9b0a-d5e8f2a6c417";

// A white picture of AWidth x AHeight with the key's QR code drawn in it, as large as it fits.
QImage CodePicture(int AWidth, int AHeight) {
    const ZXing::BitMatrix code = ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode)
                                      .setEncoding(ZXing::CharacterSet::UTF8)
                                      .encode(AccessKey, AWidth, AHeight);
    const ZXing::Matrix<uint8_t> pixels = ZXing::ToMatrix<uint8_t>(code);
    QImage gray(pixels.data(), pixels.width(), pixels.height(), pixels.width(),
                QImage::Format_Grayscale8);
    return gray.convertToFormat(QImage::Format_RGB32);
}

// A camera-like picture without a code: a gradient with noise.
QImage NoisePicture(int AWidth, int AHeight) {
    QImage picture(AWidth, AHeight, QImage::Format_RGB32);
    QRandomGenerator random(42);
    for (int y = 0; y < AHeight; ++y) {
        auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < AWidth; ++x) {
            const int level =
                std::clamp(64 + 128 * x / AWidth + int(random.bounded(48)) - 24, 0, 255);
            line[x] = qRgb(level, level, level);
        }
    }
    return picture;
}

struct TFigure {
    double MedianMs = 0;
    double MaxMs = 0;
    bool Found = false;
};

TFigure Decode(const QImage &APicture, int ARuns) {
    const ZXing::ImageView view(APicture.constBits(), APicture.width(), APicture.height(),
                                ZXing::ImageFormat::BGRX,
                                static_cast<int>(APicture.bytesPerLine()));
    std::vector<double> times;
    TFigure figure;
    figure.Found = true;
    for (int run = 0; run < ARuns; ++run) {
        const auto started = std::chrono::steady_clock::now();
        const ZXing::Result result = ZXing::ReadBarcode(view, ZXing::DecodeHints());
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
                .count());
        figure.Found = figure.Found && result.isValid() && result.text() == AccessKey;
    }
    std::sort(times.begin(), times.end());
    figure.MedianMs = times[times.size() / 2];
    figure.MaxMs = times.back();
    return figure;
}
} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 31;
    if (runs < 1) {
        qFatal("usage: qr_decode [runs >= 1]");
    }
    QTextStream out(stdout);
    out << "qr_decode: ZXing::ReadBarcode, default DecodeHints, RGB32 pictures, " << runs
        << " runs each\n";
    out << QStringLiteral("%1 %2 %3 %4\n")
               .arg(QStringLiteral("picture"), -28)
               .arg(QStringLiteral("median ms"), 10)
               .arg(QStringLiteral("max ms"), 10)
               .arg(QStringLiteral("decoded"));
    const struct {
        QString Name;
        QImage Picture;
        bool HasCode;
    } cases[] = {
        {QStringLiteral("QR code 640x480"), CodePicture(640, 480), true},
        {QStringLiteral("QR code 1920x1080"), CodePicture(1920, 1080), true},
        {QStringLiteral("no code 1920x1080 (noise)"), NoisePicture(1920, 1080), false},
    };
    for (const auto &one : cases) {
        const TFigure figure = Decode(one.Picture, runs);
        out << QStringLiteral("%1 %2 %3 %4\n")
                   .arg(one.Name, -28)
                   .arg(figure.MedianMs, 10, 'f', 2)
                   .arg(figure.MaxMs, 10, 'f', 2)
                   .arg(one.HasCode ? (figure.Found ? QStringLiteral("yes, every run")
                                                    : QStringLiteral("NO"))
                                    : QStringLiteral("-"));
    }
    return 0;
}
