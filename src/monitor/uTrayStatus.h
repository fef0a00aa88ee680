#pragma once

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>
#include <functional>

class QWidget;

// The monitor in the system tray, where the desktop has one: an icon that tells whether the
// manager is online and how many turnstiles are offline, and desktop messages for what the
// operator should hear about while the window is not in front.
class TTrayStatus : public QObject {
    Q_OBJECT

public:
    // Where desktop messages go.
    using TMessageSink = std::function<void(const QString &ATitle, const QString &AText,
                                            QSystemTrayIcon::MessageIcon AIcon)>;

    // In the tray while AWindow is shown; a click on the icon or on a message brings AWindow to
    // the front.
    explicit TTrayStatus(QWidget *AWindow);

    // AOffline < 0: the count is not known.
    void SetLinkState(bool AOnline, int AOffline);
    QSystemTrayIcon *TrayIcon() const { return FTrayIcon; }

    // The window is shown, not minimised and active.
    bool WindowInFront() const;
    // Hands ATitle and AText to the message sink unless the window is in front; returns whether
    // it did.
    bool Notify(const QString &ATitle, const QString &AText, QSystemTrayIcon::MessageIcon AIcon);
    // By default the tray icon's own messages, while the icon is in a tray.
    void SetMessageSink(TMessageSink ASink) { FSink = std::move(ASink); }

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    // The program's logo, a dot for the manager's state and, when turnstiles are offline, a
    // badge with their number.
    static QIcon StatusIcon(bool AOnline, int AOffline);
    void UpdateVisibility();
    void BringWindowToFront();

    QPointer<QWidget> FWindow;
    QSystemTrayIcon *FTrayIcon;
    TMessageSink FSink;
};
