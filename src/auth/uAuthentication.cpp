#include "auth/uAuthentication.h"

#include "access/uDMAccessConfig.h"
#include "common/uErrors.h"
#include "common/uThreading.h"
#include "ui_uAuthentication.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QInputMethod>
#include <QKeyEvent>
#include <QPainter>
#include <QScopeGuard>
#include <QScrollBar>
#include <QThread>
#include <QWindow>
#include <ZXing/ReadBarcode.h>
#include <cmath>

TfrmAuthentication *frmAuthentication = nullptr;

namespace {

// A view ZXing can read over AImage's pixels; AImage is converted first when ZXing has no
// layout for its format. AImage must outlive the view.
ZXing::ImageView ViewOf(QImage &AImage) {
    if (AImage.hasAlphaChannel()) {
        // Transparent pixels would read as black: lay the picture on white paper.
        QImage opaque(AImage.size(), QImage::Format_RGB32);
        opaque.fill(Qt::white);
        QPainter(&opaque).drawImage(0, 0, AImage);
        AImage = opaque;
    }
    ZXing::ImageFormat format = ZXing::ImageFormat::None;
    switch (AImage.format()) {
    case QImage::Format_Grayscale8:
        format = ZXing::ImageFormat::Lum;
        break;
    case QImage::Format_RGB32:
        // 0xffRRGGBB words: B, G, R, X in memory on little-endian machines.
        format = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? ZXing::ImageFormat::BGRX
                                                               : ZXing::ImageFormat::XRGB;
        break;
    case QImage::Format_RGB888:
        format = ZXing::ImageFormat::RGB;
        break;
    default:
        AImage = AImage.convertToFormat(AImage.isGrayscale() ||
                                                AImage.format() == QImage::Format_Indexed8
                                            ? QImage::Format_Grayscale8
                                            : QImage::Format_RGB32);
        return ViewOf(AImage);
    }
    return {AImage.constBits(), AImage.width(), AImage.height(), format,
            static_cast<int>(AImage.bytesPerLine())};
}

// The text of the first code found in AImage, all formats allowed; nothing when none is found.
// May throw.
std::optional<QString> DecodeImage(QImage AImage) {
    const ZXing::Result result = ZXing::ReadBarcode(ViewOf(AImage), ZXing::DecodeHints());
    if (!result.isValid()) {
        return std::nullopt;
    }
    return QString::fromStdString(result.text());
}

// Larger pictures are read scaled down to about this many pixels: a phone photo of a code keeps
// ample detail, and the picture stays well inside Qt's image allocation limit.
constexpr qint64 ScanPixelBudget = 16'000'000;
// A format Qt cannot scale while reading is read whole first: 50 megapixels at 32 bits.
constexpr int ScanAllocationLimitMB = 256;

// Whether the JPEG in AData runs on to its end-of-image marker: Qt reads a truncated JPEG
// without an error and paints grey where the data stops.
bool JpegIsComplete(const QByteArray &AData) {
    const auto byte = [&AData](qsizetype AAt) { return static_cast<uchar>(AData.at(AAt)); };
    const auto isRestart = [](uchar AMarker) { return AMarker >= 0xD0 && AMarker <= 0xD7; };
    qsizetype at = 2; // past the start-of-image marker
    while (at + 1 < AData.size()) {
        if (byte(at) != 0xFF) {
            return false;
        }
        const uchar marker = byte(at + 1);
        if (marker == 0xFF) {
            ++at; // a fill byte before the marker
            continue;
        }
        at += 2;
        if (marker == 0xD9) {
            return true;
        }
        if (marker == 0x01 || isRestart(marker)) {
            continue; // no segment follows
        }
        if (at + 1 >= AData.size()) {
            return false;
        }
        const int length = byte(at) << 8 | byte(at + 1);
        if (length < 2) {
            return false;
        }
        at += length;
        if (marker == 0xDA) {
            // Coded data up to the next marker; 0xFF 0x00 is a data byte.
            while (at + 1 < AData.size() &&
                   !(byte(at) == 0xFF && byte(at + 1) != 0x00 && !isRestart(byte(at + 1)))) {
                ++at;
            }
        }
    }
    return false;
}

// The picture in AFileName, scaled down when it is very large. Throws the unreadable-image error
// when the file cannot be read as a whole picture.
QImage LoadScanImage(const QString &AFileName) {
    const Exception unreadable(
        QCoreApplication::translate("TfrmAuthentication",
                                    "Não foi possível abrir a imagem \"%1\". Escolha um "
                                    "arquivo bitmap (.bmp) ou JPEG (.jpg, .jpeg) válido.")
            .arg(QDir::toNativeSeparators(AFileName)));
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly)) {
        throw unreadable;
    }
    QBuffer buffer;
    buffer.setData(file.readAll());
    if (buffer.data().startsWith("\xFF\xD8") && !JpegIsComplete(buffer.data())) {
        throw unreadable;
    }
    if (const int limit = QImageReader::allocationLimit();
        limit != 0 && limit < ScanAllocationLimitMB) {
        QImageReader::setAllocationLimit(ScanAllocationLimitMB);
    }
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    const qint64 pixels = qint64(size.width()) * size.height();
    if (pixels > ScanPixelBudget) {
        const double scale = std::sqrt(double(ScanPixelBudget) / double(pixels));
        reader.setScaledSize(
            QSize(qMax(1, qFloor(size.width() * scale)), qMax(1, qFloor(size.height() * scale))));
    }
    QImage image = reader.read();
    if (image.isNull()) {
        throw unreadable;
    }
    return image;
}

} // namespace

TfrmAuthentication::TfrmAuthentication(QWidget *AParent)
    : TForm(AParent)
    , ui(std::make_unique<Ui::TfrmAuthentication>()) {
    ui->setupUi(this);
    FormCreate();
}

TfrmAuthentication::~TfrmAuthentication() {
    // A decode only posts its outcome, which dies with the window: waiting cannot block.
    for (QThread *decode : findChildren<QThread *>(Qt::FindDirectChildrenOnly)) {
        decode->wait();
    }
}

void TfrmAuthentication::FormCreate() {
    FScanBitmap = QImage();

    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(0xFB, 0xFB, 0xFB));
    setPalette(palette);
    setAutoFillBackground(true);
    ui->VertScrollBox1->viewport()->setAutoFillBackground(false);
    ui->VertScrollBox1Content->setAutoFillBackground(false);

    // The lock and clear images sit inside the key field, over its side paddings.
    const int imageTop = (ui->AccessKeyEdit->height() - 2 - ui->LockImage->height()) / 2;
    ui->LockImage->move(8, imageTop);
    ui->ClearImage->move(ui->AccessKeyEdit->width() - 8 - ui->ClearImage->width(), imageTop);

    OpenDialogQRCode.Filter = tr("Bitmap (*.bmp)|*.bmp|JPEG (*.jpeg; *.jpg)|*.jpeg;*.jpg");
    OpenDialogQRCode.FilterIndex = 1;

    ui->TabControlAuthentication->SetActiveTab(ui->TabMain);
    ui->VertScrollBox1->installEventFilter(this);

    connect(ui->Rectangle2, &TRectButton::clicked, this, &TfrmAuthentication::Rectangle2Click);
    connect(ui->imgVoltarMainInformar, &TImage::clicked, this,
            &TfrmAuthentication::imgVoltarMainInformarClick);
    connect(ui->AccessKeyEdit, &QLineEdit::textChanged, this,
            &TfrmAuthentication::AccessKeyEditChangeTracking);
    connect(ui->ClearImage, &TImage::clicked, this, &TfrmAuthentication::ClearImageClick);
    connect(ui->Rectangle1, &TRectButton::clicked, this, &TfrmAuthentication::Rectangle1Click);
    connect(ui->LerCodigoRectBTN, &TRectButton::clicked, this,
            &TfrmAuthentication::LerCodigoRectBTNClick);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *ANow) {
        if (ANow != nullptr && ANow->window() == this) {
            FormFocusChanged();
        }
    });
    QInputMethod *inputMethod = QGuiApplication::inputMethod();
    connect(inputMethod, &QInputMethod::visibleChanged, this,
            &TfrmAuthentication::InputMethodChanged);
    connect(inputMethod, &QInputMethod::keyboardRectangleChanged, this,
            &TfrmAuthentication::InputMethodChanged);
}

void TfrmAuthentication::FormShow() {
    ui->TabControlAuthentication->SetActiveTab(ui->TabMain);
    ui->AccessKeyEdit->clear();
    TThread::Queue(this, [this] {
        if (DMAccessConfig != nullptr) {
            ui->AccessKeyEdit->setText(DMAccessConfig->ReadStoredAccessKey());
        }
        if (!ui->AccessKeyEdit->text().isEmpty()) {
            OpenMonitorCatracasWindow();
        }
    });
}

void TfrmAuthentication::FormClose() {
    FScanBitmap = QImage();
}

void TfrmAuthentication::keyReleaseEvent(QKeyEvent *AEvent) {
    FormKeyUp(AEvent);
}

void TfrmAuthentication::FormKeyUp(QKeyEvent *AEvent) {
    // The window has no keys of its own: the key goes on as usual.
    TForm::keyReleaseEvent(AEvent);
}

bool TfrmAuthentication::eventFilter(QObject *AWatched, QEvent *AEvent) {
    if (AWatched == ui->VertScrollBox1 && AEvent->type() == QEvent::Resize) {
        VertScrollBox1Resized();
    }
    return TForm::eventFilter(AWatched, AEvent);
}

void TfrmAuthentication::FormFocusChanged() {
    UpdateKBBounds();
}

void TfrmAuthentication::InputMethodChanged() {
    // The input method reports for the window that has the focus.
    const QWindow *window = windowHandle();
    if (window == nullptr || QGuiApplication::focusWindow() != window) {
        return;
    }
    const QInputMethod *inputMethod = QGuiApplication::inputMethod();
    const QRectF keyboard = inputMethod->keyboardRectangle(); // window coordinates
    if (inputMethod->isVisible() && !keyboard.isEmpty()) {
        FormVirtualKeyboardShown(true, QRectF(mapToGlobal(keyboard.topLeft()), keyboard.size()));
    } else if (!FKBBounds.isNull() || FNeedOffset) {
        FormVirtualKeyboardHidden(false, QRectF());
    }
}

void TfrmAuthentication::FormVirtualKeyboardShown(bool, const QRectF &ABounds) {
    FKBBounds = QRectF(mapFromGlobal(ABounds.topLeft()), mapFromGlobal(ABounds.bottomRight()));
    UpdateKBBounds();
}

void TfrmAuthentication::FormVirtualKeyboardHidden(bool, const QRectF &) {
    FKBBounds = QRectF();
    FNeedOffset = false;
    RestorePosition();
}

void TfrmAuthentication::UpdateKBBounds() {
    FNeedOffset = false;
    QWidget *focused = focusWidget();
    if (focused != nullptr && focused->isVisible()) {
        QScrollBar *vertical = ui->VertScrollBox1->verticalScrollBar();
        QRectF control(focused->mapTo(this, QPointF(0, 0)), QSizeF(focused->size()));
        control.translate(0, vertical->value());
        if (control.intersects(FKBBounds) && FKBBounds.top() < control.bottom()) {
            FNeedOffset = true;
            RealignContent();
            // Let the scroll box take the new content height before scrolling within it.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            vertical->setValue(qRound(control.bottom() - FKBBounds.top()));
        }
    }
    if (!FNeedOffset) {
        RestorePosition();
    }
}

void TfrmAuthentication::RestorePosition() {
    ui->VertScrollBox1->verticalScrollBar()->setValue(0);
    RealignContent();
}

QRectF TfrmAuthentication::CalcContentBoundsProc(const QRectF &AContentBounds) const {
    QRectF bounds = AContentBounds;
    if (FNeedOffset && (FKBBounds.top() > 0 || std::isnan(FKBBounds.top()))) {
        bounds.setBottom(qMax(bounds.bottom(), 2 * height() - FKBBounds.top()));
    }
    return bounds;
}

void TfrmAuthentication::RealignContent() {
    const int designHeight = ui->HeaderLayout->minimumHeight() + ui->FormLayout->minimumHeight() +
                             ui->FooterLayout->minimumHeight();
    const QRectF bounds =
        CalcContentBoundsProc(QRectF(0, 0, ui->VertScrollBox1->width(), designHeight));
    ui->VertScrollBox1Content->setMinimumHeight(qCeil(bounds.height()));
}

void TfrmAuthentication::VertScrollBox1Resized() {
    // The three parts have fixed heights; the layouts may not have placed them yet.
    const int contentHeight = ui->HeaderLayout->minimumHeight() + ui->FormLayout->minimumHeight() +
                              ui->FooterLayout->minimumHeight();
    const bool footerFollows = ui->VertScrollBox1->height() <= contentHeight;
    ui->FooterSpacer->changeSize(0, 0, QSizePolicy::Minimum,
                                 footerFollows ? QSizePolicy::Fixed : QSizePolicy::Expanding);
    ui->VertScrollBox1Box->invalidate();
}

void TfrmAuthentication::Rectangle2Click() {
    // A page change carries the focus from the old page into the new one, here into the key
    // field, whose centred prompt would then not show: the focus is taken off the main page.
    if (QWidget *focused = focusWidget();
        focused != nullptr && ui->TabMain->isAncestorOf(focused)) {
        focused->clearFocus();
    }
    ui->TabControlAuthentication->SetActiveTabWithTransition(
        ui->TabInformarManualmente, TTabTransition::Slide, TTabTransitionDirection::Normal);
}

void TfrmAuthentication::imgVoltarMainInformarClick() {
    ui->TabControlAuthentication->SetActiveTabWithTransition(ui->TabMain, TTabTransition::Slide,
                                                             TTabTransitionDirection::Reversed);
}

void TfrmAuthentication::AccessKeyEditChangeTracking() {
    ui->ClearImage->setVisible(!ui->AccessKeyEdit->text().isEmpty());
}

void TfrmAuthentication::ClearImageClick() {
    ui->AccessKeyEdit->clear();
}

void TfrmAuthentication::Rectangle1Click() {
    if (ui->AccessKeyEdit->text().trimmed().isEmpty()) {
        return;
    }
    DMAccessConfig->SaveMONITOR_ACCESS_CONFIG(ui->AccessKeyEdit->text());
    OpenMonitorCatracasWindow();
}

void TfrmAuthentication::LerCodigoRectBTNClick() {
    if (!OpenDialogQRCode.Execute()) {
        return;
    }
    FScanBitmap = QImage();
    FScanBitmap = LoadScanImage(OpenDialogQRCode.FileName);
    ParseImage();
}

void TfrmAuthentication::ParseImage() {
    if (FScanBitmap.isNull()) {
        return;
    }
    const int scan = ++FScanCount;
    QThread *decode = QThread::create([this, scan, image = FScanBitmap]() mutable {
        std::optional<QString> text;
        bool decoded = true;
        try {
            text = DecodeImage(std::move(image));
        } catch (...) {
            decoded = false;
        }
        TThread::Post(this, [this, scan, decoded, text] { ScanDone(scan, decoded, text); });
    });
    decode->setParent(this);
    connect(decode, &QThread::finished, decode, &QObject::deleteLater);
    decode->start();
}

void TfrmAuthentication::ScanDone(int AScan, bool ADecoded, const std::optional<QString> &AText) {
    const auto finished = qScopeGuard([this] { Q_EMIT scanFinished(); });
    if (AScan != FScanCount) {
        return; // another image has been chosen since: its decode has the last word
    }
    FScanBitmap = QImage();
    if (!ADecoded || !AText.has_value()) {
        // A decoder failure is the same to the operator as no code.
        TDialogService::MessageDialog(tr("Nenhum código encontrado na imagem"), mtWarning, {mbOK},
                                      mbOK, 0);
        return;
    }
    ApplyScanResult(AText);
}

void TfrmAuthentication::ApplyScanResult(const std::optional<QString> &AText) {
    if (!AText.has_value()) {
        return;
    }
    ui->AccessKeyEdit->setText(*AText);
    DMAccessConfig->SaveMONITOR_ACCESS_CONFIG(ui->AccessKeyEdit->text());
    TThread::Queue(this, [this] {
        if (!ui->AccessKeyEdit->text().isEmpty()) {
            OpenMonitorCatracasWindow();
        }
    });
}

void TfrmAuthentication::OpenMonitorCatracasWindow() {
    Q_EMIT keyAccepted(ui->AccessKeyEdit->text());
}
