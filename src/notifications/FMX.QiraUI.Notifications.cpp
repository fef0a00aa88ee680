#include "notifications/FMX.QiraUI.Notifications.h"

#include "widgets/uCardShadow.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <QtMath>
#include <utility>

namespace {

// Room between neighbouring banners, and between a banner and the edges of the layer.
constexpr int MessageGap = 8;
constexpr qreal MessageCornerRadius = 3;
constexpr int IconLeft = 16;
constexpr int IconSize = 24;
constexpr int TextHorizontalMargin = 8;
constexpr int TextVerticalMargin = 2;
constexpr int TextPixelSize = 16;

// The shadow falls towards the lower right (45 degrees, 2 px away); a softness of 0.2 on a
// 0..1 scale becomes a light blur, and the opacity becomes the alpha of a black shadow.
constexpr qreal ShadowDirection = 45;
constexpr qreal ShadowDistance = 2;
constexpr qreal ShadowOpacity = 0.3;
constexpr qreal ShadowSoftness = 0.2;
constexpr qreal ShadowBlurPerSoftness = 20;

QPoint ShadowOffset() {
    const qreal direction = qDegreesToRadians(ShadowDirection);
    return QPointF(ShadowDistance * qCos(direction), ShadowDistance * qSin(direction)).toPoint();
}

} // namespace

TQiraNotification::TQiraNotificationMessage::TQiraNotificationMessage(TQiraNotification *AOwner)
    : TRectangle(AOwner->parentWidget())
    , FQiraNotification(AOwner)
    , FOrientation(AOwner->Orientation()) {
    SetCornerRadius(MessageCornerRadius);
    SetStrokeColor(Qt::transparent);
    resize(qMax(0, AOwner->contentsRect().width() - 2 * MessageGap), AOwner->NotificationHeight());

    // Banners lie over the log view: a shadow effect would redraw each of them at every repaint
    // of the lines below.
    new TCardShadow(this, qRound(ShadowSoftness * ShadowBlurPerSoftness), ShadowOffset(),
                    qRound(ShadowOpacity * 255));

    FImage = new TGlyph(this);
    FImage->setAttribute(Qt::WA_TransparentForMouseEvents);
    FImage->SetImages(AOwner->Images());

    FTextLabel = new QLabel(this);
    FTextLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Texts often come from the network: never let them be read as markup.
    FTextLabel->setTextFormat(Qt::PlainText);
    FTextLabel->setWordWrap(true);
    FTextLabel->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    QFont font(QStringLiteral("Nunito Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(TextPixelSize);
    font.setBold(true);
    FTextLabel->setFont(font);

    FTimer = new QTimer(this);
    FTimer->setSingleShot(true);
    FTimer->setInterval(AOwner->Duration());
    connect(FTimer, &QTimer::timeout, this, [this] { Click(); });
    if (FTimer->interval() > 0) {
        FTimer->start();
    }

    ArrangeChildren();
    raise();
}

TQiraNotification::TQiraNotificationMessage::~TQiraNotificationMessage() {
    FTimer->stop();
    // Only reached with an area still set when the window deletes the banner before the area.
    if (FQiraNotification != nullptr) {
        FQiraNotification->FMessages.removeOne(this);
        FQiraNotification->LayoutMessages();
    }
}

void TQiraNotification::TQiraNotificationMessage::SetMessage(const QString &AMessage) {
    FMessage = AMessage;
    FTextLabel->setText(AMessage);
}

void TQiraNotification::TQiraNotificationMessage::SetTextColor(QRgb ATextColor) {
    FTextColor = ATextColor;
    QPalette palette = FTextLabel->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgba(ATextColor));
    FTextLabel->setPalette(palette);
}

void TQiraNotification::TQiraNotificationMessage::resizeEvent(QResizeEvent *AEvent) {
    TRectangle::resizeEvent(AEvent);
    ArrangeChildren();
}

// The banner keeps every click to itself, so nothing below it ever sees one.
void TQiraNotification::TQiraNotificationMessage::mousePressEvent(QMouseEvent *AEvent) {
    AEvent->accept();
}

void TQiraNotification::TQiraNotificationMessage::mouseReleaseEvent(QMouseEvent *AEvent) {
    AEvent->accept();
    if (AEvent->button() == Qt::LeftButton && rect().contains(AEvent->position().toPoint())) {
        Click();
    }
}

void TQiraNotification::TQiraNotificationMessage::mouseDoubleClickEvent(QMouseEvent *AEvent) {
    AEvent->accept();
}

void TQiraNotification::TQiraNotificationMessage::Click() {
    if (FQiraNotification != nullptr) {
        FQiraNotification->RemoveMessage(this);
    }
}

void TQiraNotification::TQiraNotificationMessage::Release() {
    FTimer->stop();
    FQiraNotification = nullptr;
    hide();
    // Called from the banner's own timer or click handling: delete once that has returned.
    deleteLater();
}

void TQiraNotification::TQiraNotificationMessage::ArrangeChildren() {
    int textLeft = TextHorizontalMargin;
    if (!FImage->isHidden()) {
        FImage->setGeometry(IconLeft, 0, IconSize, height());
        textLeft += IconLeft + IconSize;
    }
    FTextLabel->setGeometry(textLeft, TextVerticalMargin,
                            qMax(0, width() - textLeft - TextHorizontalMargin),
                            qMax(0, height() - 2 * TextVerticalMargin));
}

TQiraNotification::TQiraNotification(QWidget *AOwner)
    : QWidget(AOwner) {
    Q_ASSERT(AOwner != nullptr);
    AOwner->installEventFilter(this);
    RestoreDefaults();
}

TQiraNotification::~TQiraNotification() {
    const auto messages = std::exchange(FMessages, {});
    for (TQiraNotificationMessage *message : messages) {
        message->FQiraNotification = nullptr;
        delete message;
    }
    FImages = nullptr;
}

void TQiraNotification::RestoreDefaults() {
    SetDuration(10000);
    SetOrientation(qnoBottom);
    SetNotificationHeight(40);
    FSuccessColor = 0xFF00B28E;
    FSuccessFontColor = 0xFFFFFFFF;
    FWarningColor = 0xFFEA9B3E;
    FWarningFontColor = 0xFFFFFFFF;
    FInformationColor = 0xFF4A5C60;
    FInformationFontColor = 0xFFFFFFFF;
    FErrorColor = 0xFFC64840;
    FErrorFontColor = 0xFFFFFFFF;

    setVisible(true);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    raise();
    setGeometry(parentWidget()->rect());
}

void TQiraNotification::Success(const QString &AMessage, int ADuration, int AImageIndex) {
    AddMessage(FSuccessColor, FSuccessFontColor, AMessage, ADuration, AImageIndex);
}

void TQiraNotification::Error(const QString &AMessage, int ADuration, int AImageIndex) {
    AddMessage(FErrorColor, FErrorFontColor, AMessage, ADuration, AImageIndex);
}

void TQiraNotification::Warning(const QString &AMessage, int ADuration, int AImageIndex) {
    AddMessage(FWarningColor, FWarningFontColor, AMessage, ADuration, AImageIndex);
}

void TQiraNotification::Information(const QString &AMessage, int ADuration, int AImageIndex) {
    AddMessage(FInformationColor, FInformationFontColor, AMessage, ADuration, AImageIndex);
}

void TQiraNotification::AddMessage(QRgb AColor, QRgb AFontColor, const QString &AMessage,
                                   int ADuration, int AImageIndex) {
    auto *message = new TQiraNotificationMessage(this);
    message->SetFillColor(QColor::fromRgba(AColor));
    message->SetTextColor(AFontColor);
    message->SetMessage(AMessage);
    message->FImage->SetImageIndex(AImageIndex);
    message->ArrangeChildren();
    if (ADuration > 0) {
        message->FTimer->start(ADuration);
    }
    FMessages.append(message);
    LayoutMessages();
    message->setVisible(!isHidden());
}

void TQiraNotification::RemoveMessage(TQiraNotificationMessage *AMessage) {
    if (FMessages.removeOne(AMessage)) {
        AMessage->Release();
        LayoutMessages();
    }
}

// Banners along the bottom stack upwards oldest first; along the top the newest takes the edge
// and pushes the older ones down. Each keeps the edge and height it was built with.
void TQiraNotification::LayoutMessages() {
    const QRect box = contentsRect().translated(pos());
    const int left = box.left() + MessageGap;
    const int width = qMax(0, box.width() - 2 * MessageGap);
    int top = box.top() + MessageGap;
    for (auto it = FMessages.crbegin(); it != FMessages.crend(); ++it) {
        if ((*it)->Orientation() == qnoTop) {
            (*it)->setGeometry(left, top, width, (*it)->height());
            top += (*it)->height() + MessageGap;
        }
    }
    int bottom = box.top() + box.height() - MessageGap;
    for (TQiraNotificationMessage *message : std::as_const(FMessages)) {
        if (message->Orientation() == qnoBottom) {
            bottom -= message->height();
            message->setGeometry(left, bottom, width, message->height());
            bottom -= MessageGap;
        }
    }
}

bool TQiraNotification::event(QEvent *AEvent) {
    switch (AEvent->type()) {
    case QEvent::Resize:
    case QEvent::Move:
    case QEvent::ContentsRectChange:
        LayoutMessages();
        break;
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
        // The banners live beside the layer, so they follow its visibility by hand.
        for (TQiraNotificationMessage *message : std::as_const(FMessages)) {
            message->setVisible(!isHidden());
        }
        break;
    default:
        break;
    }
    return QWidget::event(AEvent);
}

bool TQiraNotification::eventFilter(QObject *AWatched, QEvent *AEvent) {
    if (AWatched == parentWidget() && AEvent->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        // A window not shown yet holds resize events back; the banners must follow at once.
        LayoutMessages();
    }
    return QWidget::eventFilter(AWatched, AEvent);
}
