#pragma once

#include "app/uForm.h"
#include "dialogs/uPlatformServices.h"

#include <QImage>
#include <QRectF>
#include <QString>
#include <memory>
#include <optional>

namespace Ui {
class TfrmAuthentication;
}

// The first window: obtains the access key (stored, typed or read from a QR code in an image
// file) and hands over to the monitor window whenever it holds a non-empty key.
class TfrmAuthentication : public TForm {
    Q_OBJECT

public:
    explicit TfrmAuthentication(QWidget *AParent = nullptr);
    // Waits for the decodes still running; they never wait for the window.
    ~TfrmAuthentication() override;

    // The hand-over to the monitor window: announces the key in the key field.
    void OpenMonitorCatracasWindow();

    // Decodes FScanBitmap on a background thread of its own and returns at once. The decode
    // keeps its own reference to the image, so FScanBitmap may be replaced meanwhile; only the
    // decode of the newest image applies its outcome.
    void ParseImage();
    // Applies a decode's outcome (user-interface thread): nothing without a result; otherwise
    // the decoded text, even empty, goes to the key field and the store, and a non-empty one
    // hands over.
    void ApplyScanResult(const std::optional<QString> &AText);

    // On-screen keyboard: ABounds in screen coordinates.
    void FormVirtualKeyboardShown(bool AKeyboardVisible, const QRectF &ABounds);
    void FormVirtualKeyboardHidden(bool AKeyboardVisible, const QRectF &ABounds);
    // Scrolls the main page so that the focused control stays above the keyboard.
    void UpdateKBBounds();
    void RestorePosition();

    // Where the keyboard covers the window, in client coordinates; all zero without keyboard.
    QRectF KBBounds() const { return FKBBounds; }
    bool NeedOffset() const { return FNeedOffset; }
    // The image chosen for decoding; null while no decode is pending.
    const QImage &ScanBitmap() const { return FScanBitmap; }

Q_SIGNALS:
    // A non-empty access key is held (stored, typed or read from a code): the application
    // hands over to the monitor window.
    void keyAccepted(const QString &AKey);
    // A decode has ended, whatever its outcome.
    void scanFinished();

protected:
    void FormShow() override;
    void FormClose() override;
    void keyReleaseEvent(QKeyEvent *AEvent) override;
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    void FormCreate();
    void FormKeyUp(QKeyEvent *AEvent);
    void FormFocusChanged();
    void InputMethodChanged();
    void VertScrollBox1Resized();
    void Rectangle2Click();
    void imgVoltarMainInformarClick();
    void AccessKeyEditChangeTracking();
    void ClearImageClick();
    void Rectangle1Click();
    void LerCodigoRectBTNClick();
    // The end of decode number AScan (user-interface thread); ADecoded is false when the
    // decoder failed.
    void ScanDone(int AScan, bool ADecoded, const std::optional<QString> &AText);

    // While the keyboard pushes the content up, the content must be tall enough to scroll that
    // far: its bottom reaches at least twice the client height less the keyboard's top.
    QRectF CalcContentBoundsProc(const QRectF &AContentBounds) const;
    void RealignContent();

    std::unique_ptr<Ui::TfrmAuthentication> ui;
    TOpenDialog OpenDialogQRCode;
    QImage FScanBitmap;
    QRectF FKBBounds;
    bool FNeedOffset = false;
    // Decodes started so far; the number of the newest.
    int FScanCount = 0;
};

extern TfrmAuthentication *frmAuthentication;
