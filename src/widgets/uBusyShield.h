#pragma once

#include <QWidget>

// Covers its parent while work the operator started is under way: the window keeps painting
// and answering, but clicks and keys that would start a second action are held off, and the
// cursor says the program is busy. Holds nest: the shield goes with the last release.
class TBusyShield : public QWidget {
    Q_OBJECT

public:
    explicit TBusyShield(QWidget *AParent);

    void Hold();
    void Release();
    bool Holding() const { return FHolds > 0; }

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;
    bool event(QEvent *AEvent) override;

private:
    int FHolds = 0;
};
