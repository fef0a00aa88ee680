/*
 * Keeps a tray icon beside a window. It draws the icon from the manager's online state and the
 * offline count, shows it only while the window is shown and a tray exists, and turns clicks on
 * the icon or its messages into bringing the window forward. The constructor sets the default
 * sink, wires the signals, draws the unknown state and filters the window's events so that Show
 * and Hide update visibility. Notify passes a message on only while the window is not in front.
 */
#include "monitor/uTrayStatus.h"

#include <QEvent>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

namespace {
constexpr int IconSize = 64;
constexpr int MaxBadgeCount = 99;
} // namespace

TTrayStatus::TTrayStatus(QWidget *AWindow)
    : QObject(AWindow)
    , FWindow(AWindow)
    , FTrayIcon(new QSystemTrayIcon(this)) {
    // The default sink drops the message while the icon is hidden, as it is when there is no tray
    // or the window is hidden.
    FSink = [this](const QString &ATitle, const QString &AText,
                   QSystemTrayIcon::MessageIcon AIcon) {
        if (FTrayIcon->isVisible()) {
            FTrayIcon->showMessage(ATitle, AText, AIcon);
        }
    };
    connect(FTrayIcon, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason AReason) {
                if (AReason == QSystemTrayIcon::Trigger ||
                    AReason == QSystemTrayIcon::DoubleClick) {
                    BringWindowToFront();
                }
            });
    connect(FTrayIcon, &QSystemTrayIcon::messageClicked, this, &TTrayStatus::BringWindowToFront);
    // Starts from the unknown state: a faded logo, a grey dot and no badge.
    SetLinkState(false, -1);
    // The window's Show and Hide events reach eventFilter, which keeps the icon's visibility in
    // step.
    AWindow->installEventFilter(this);
    UpdateVisibility();
}

void TTrayStatus::SetLinkState(bool AOnline, int AOffline) {
    // A count is only used while the manager is online. For example, (false, 3) gives -1, so
    // neither the tooltip nor the badge shows a count.
    const int offline = AOnline ? AOffline : -1;
    QStringList lines{tr("Monitor de Catracas"),
                      AOnline ? tr("Gerente online") : tr("Gerente offline")};
    // A count of 1 takes the singular text, 0 and above the plural, and -1 adds no line.
    if (offline == 1) {
        lines << tr("1 equipamento offline");
    } else if (offline >= 0) {
        lines << tr("%1 equipamentos offline").arg(offline);
    }
    FTrayIcon->setToolTip(lines.join(u'\n'));
    FTrayIcon->setIcon(StatusIcon(AOnline, offline));
}

bool TTrayStatus::WindowInFront() const {
    return FWindow && FWindow->isVisible() && !FWindow->isMinimized() && FWindow->isActiveWindow();
}

bool TTrayStatus::Notify(const QString &ATitle, const QString &AText,
                         QSystemTrayIcon::MessageIcon AIcon) {
    // Also returns false when the sink was set to an empty function.
    if (WindowInFront() || !FSink) {
        return false;
    }
    FSink(ATitle, AText, AIcon);
    return true;
}

bool TTrayStatus::eventFilter(QObject *AWatched, QEvent *AEvent) {
    if (AWatched == FWindow && (AEvent->type() == QEvent::Show || AEvent->type() == QEvent::Hide)) {
        UpdateVisibility();
    }
    // Returns the base result, so the window still gets every event.
    return QObject::eventFilter(AWatched, AEvent);
}

void TTrayStatus::UpdateVisibility() {
    // A minimised window stays visible: the icon is the way back to it.
    FTrayIcon->setVisible(FWindow && FWindow->isVisible() &&
                          QSystemTrayIcon::isSystemTrayAvailable());
}

void TTrayStatus::BringWindowToFront() {
    // A hidden window stays hidden; only a shown or minimised window is brought forward.
    if (!FWindow || !FWindow->isVisible()) {
        return;
    }
    if (FWindow->isMinimized()) {
        FWindow->showNormal();
    }
    FWindow->raise();
    FWindow->activateWindow();
}

QIcon TTrayStatus::StatusIcon(bool AOnline, int AOffline) {
    QPixmap pixmap(IconSize, IconSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Faded while the manager is away: its counts are not known then.
    painter.setOpacity(AOnline ? 1.0 : 0.55);
    QIcon(QStringLiteral(":/icons/logo.svg")).paint(&painter, pixmap.rect());
    painter.setOpacity(1.0);

    // At 64 px the dot starts at 39.68 and is 23.04 wide, so it ends at 62.72, inside the pixmap.
    const QRectF dot(IconSize * 0.62, IconSize * 0.62, IconSize * 0.36, IconSize * 0.36);
    painter.setPen(QPen(Qt::white, IconSize * 0.05));
    painter.setBrush(AOnline ? QColor(0x1F, 0xA4, 0x63) : QColor(0x9E, 0x9E, 0x9E));
    painter.drawEllipse(dot);

    // No badge for 0 or -1; 150 shows "99+".
    if (AOffline > 0) {
        const QRectF badge(IconSize * 0.46, 0, IconSize * 0.54, IconSize * 0.46);
        painter.setBrush(QColor(0xC6, 0x48, 0x40));
        painter.drawRoundedRect(badge, badge.height() / 2, badge.height() / 2);
        QFont font = painter.font();
        font.setBold(true);
        font.setPixelSize(int(badge.height() * 0.62));
        painter.setFont(font);
        painter.drawText(badge, Qt::AlignCenter,
                         AOffline > MaxBadgeCount ? QStringLiteral("%1+").arg(MaxBadgeCount)
                                                  : QString::number(AOffline));
    }
    painter.end();
    return QIcon(pixmap);
}
