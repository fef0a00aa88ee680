#pragma once

#include "notifications/uImageList.h"
#include "widgets/uRectangle.h"

#include <QList>
#include <QPointer>
#include <QRgb>
#include <QString>
#include <QWidget>

class QLabel;
class QTimer;

// Edge along which new banners are placed.
enum TQiraNotificationOrientation : quint8 { qnoTop = 0, qnoBottom = 1 };

// A transparent layer over the whole client area of a window that shows short coloured banners.
// Each banner goes away after its own time or at once when clicked; the layer itself never takes
// mouse input, so the window below stays usable. The layer's contents margins keep the banners
// off the window's edges (e.g. a bottom margin leaves room for a status bar).
//
// Banners are children of the window beside the layer rather than of the layer: a widget that
// lets mouse input through hides its whole subtree from the mouse, and the banners must take it.
class TQiraNotification : public QWidget {
    Q_OBJECT

public:
    // One banner: a rounded filled rectangle with an optional icon and a bold wrapping text.
    class TQiraNotificationMessage : public TRectangle {
    public:
        explicit TQiraNotificationMessage(TQiraNotification *AOwner);
        ~TQiraNotificationMessage() override;

        const QString &Message() const { return FMessage; }
        void SetMessage(const QString &AMessage);
        QTimer *Timer() const { return FTimer; }
        QRgb TextColor() const { return FTextColor; }
        void SetTextColor(QRgb ATextColor);
        // Edge the banner was placed along when it was built.
        TQiraNotificationOrientation Orientation() const { return FOrientation; }

    protected:
        void resizeEvent(QResizeEvent *AEvent) override;
        void mousePressEvent(QMouseEvent *AEvent) override;
        void mouseReleaseEvent(QMouseEvent *AEvent) override;
        void mouseDoubleClickEvent(QMouseEvent *AEvent) override;

    private:
        friend class TQiraNotification;

        void Click();
        // Takes the banner off the screen and releases it once the running handler returns.
        void Release();
        void ArrangeChildren();

        QPointer<TQiraNotification> FQiraNotification;
        QString FMessage;
        QTimer *FTimer = nullptr;
        QLabel *FTextLabel = nullptr;
        QRgb FTextColor = 0;
        TGlyph *FImage = nullptr;
        TQiraNotificationOrientation FOrientation = qnoBottom;
    };

    // AOwner is the window the layer lies over; it owns the layer.
    explicit TQiraNotification(QWidget *AOwner);
    ~TQiraNotification() override;

    // The live banners, oldest first.
    const QList<TQiraNotificationMessage *> &Messages() const { return FMessages; }

    TQiraNotificationOrientation Orientation() const { return FOrientation; }
    void SetOrientation(TQiraNotificationOrientation AOrientation) { FOrientation = AOrientation; }
    // Default lifetime of a new banner in ms; 0 keeps banners until they are clicked.
    int Duration() const { return FDuration; }
    void SetDuration(int ADuration) { FDuration = ADuration; }
    int NotificationHeight() const { return FNotificationHeight; }
    void SetNotificationHeight(int ANotificationHeight) {
        FNotificationHeight = ANotificationHeight;
    }

    QRgb SuccessColor() const { return FSuccessColor; }
    void SetSuccessColor(QRgb AColor) { FSuccessColor = AColor; }
    QRgb SuccessFontColor() const { return FSuccessFontColor; }
    void SetSuccessFontColor(QRgb AColor) { FSuccessFontColor = AColor; }
    QRgb WarningColor() const { return FWarningColor; }
    void SetWarningColor(QRgb AColor) { FWarningColor = AColor; }
    QRgb WarningFontColor() const { return FWarningFontColor; }
    void SetWarningFontColor(QRgb AColor) { FWarningFontColor = AColor; }
    QRgb InformationColor() const { return FInformationColor; }
    void SetInformationColor(QRgb AColor) { FInformationColor = AColor; }
    QRgb InformationFontColor() const { return FInformationFontColor; }
    void SetInformationFontColor(QRgb AColor) { FInformationFontColor = AColor; }
    QRgb ErrorColor() const { return FErrorColor; }
    void SetErrorColor(QRgb AColor) { FErrorColor = AColor; }
    QRgb ErrorFontColor() const { return FErrorFontColor; }
    void SetErrorFontColor(QRgb AColor) { FErrorFontColor = AColor; }

    // Source of the banner icons; not owned.
    TImageList *Images() const { return FImages; }
    void SetImages(TImageList *AImages) { FImages = AImages; }

    // Puts every setting back to its default (Images stays) and lays the layer over the window.
    void RestoreDefaults();

    // Each shows one new banner at once. ADuration <= 0 takes Duration; an AImageIndex without
    // an image in Images shows no icon. The text is shown as plain text.
    virtual void Success(const QString &AMessage, int ADuration, int AImageIndex);
    virtual void Error(const QString &AMessage, int ADuration, int AImageIndex);
    virtual void Warning(const QString &AMessage, int ADuration, int AImageIndex);
    virtual void Information(const QString &AMessage, int ADuration, int AImageIndex);

protected:
    bool event(QEvent *AEvent) override;
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    void AddMessage(QRgb AColor, QRgb AFontColor, const QString &AMessage, int ADuration,
                    int AImageIndex);
    void RemoveMessage(TQiraNotificationMessage *AMessage);
    void LayoutMessages();

    QList<TQiraNotificationMessage *> FMessages;
    TQiraNotificationOrientation FOrientation = qnoBottom;
    int FDuration = 0;
    int FNotificationHeight = 0;
    QRgb FErrorColor = 0;
    QRgb FWarningFontColor = 0;
    QRgb FInformationColor = 0;
    QRgb FSuccessColor = 0;
    QRgb FErrorFontColor = 0;
    QRgb FInformationFontColor = 0;
    QRgb FWarningColor = 0;
    QRgb FSuccessFontColor = 0;
    QPointer<TImageList> FImages;
};
