#pragma once

#include <QPixmap>
#include <QString>
#include <QWidget>
#include <memory>

class QSvgRenderer;

// An image drawn to fit the widget, centred and keeping its proportions. SVG sources are drawn
// as vectors, so they stay sharp at any size and scale. An image whose `clicked` signal is
// connected takes left clicks; any other image lets mouse events through to the widget below.
class TImage : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString source READ Source WRITE SetSource)

public:
    explicit TImage(QWidget *AParent = nullptr);
    ~TImage() override;

    // A file or resource path (":/icons/lock.svg"); empty shows nothing.
    QString Source() const { return FSource; }
    void SetSource(const QString &ASource);
    // True when the source could be read.
    bool HasImage() const;

    QSize sizeHint() const override;

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent *AEvent) override;
    void mousePressEvent(QMouseEvent *AEvent) override;
    void mouseReleaseEvent(QMouseEvent *AEvent) override;

private:
    bool IsClickable() const;

    QString FSource;
    std::unique_ptr<QSvgRenderer> FSvg;
    QPixmap FPixmap;
    bool FPressed = false;
};
