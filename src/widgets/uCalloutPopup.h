#pragma once

#include <QFrame>
#include <QPointer>

// A white rounded callout that opens over its window below an anchor control, with a small
// pointer towards it. A click anywhere outside it or Escape closes it.
class TCalloutPopup : public QFrame {
    Q_OBJECT

public:
    explicit TCalloutPopup(QWidget *AParent = nullptr);

    // Opens below AAnchor's centre, moved by AOffset and kept inside the window.
    void Popup(QWidget *AAnchor, QPoint AOffset);
    void ClosePopup();
    bool IsOpen() const { return isVisible(); }

Q_SIGNALS:
    void Closed();

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;
    void paintEvent(QPaintEvent *AEvent) override;

private:
    static constexpr int PointerHeight = 8;
    int FPointerX = 0;
};
