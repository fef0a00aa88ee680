#pragma once

#include <QIcon>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

// Icons kept in a fixed order and referred to by index, shared by the controls of a window.
class TImageList : public QObject {
    Q_OBJECT

public:
    explicit TImageList(QObject *AOwner = nullptr);

    // Appends AIcon and returns its index.
    int Add(const QIcon &AIcon);
    int Count() const { return FImages.size(); }
    // True when AIndex is in range and holds a usable image.
    bool HasImage(int AIndex) const;
    // The image at AIndex; a null icon when there is none.
    QIcon Image(int AIndex) const;

private:
    QList<QIcon> FImages;
};

// Shows one image of an image list by index, fitted and centred in its box. It hides itself
// when the list holds no image at that index, so a layout gives it no room.
class TGlyph : public QWidget {
    Q_OBJECT

public:
    explicit TGlyph(QWidget *AParent = nullptr);

    TImageList *Images() const { return FImages; }
    void SetImages(TImageList *AImages);
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int AImageIndex);

protected:
    void paintEvent(QPaintEvent *AEvent) override;

private:
    void UpdateVisibility();

    QPointer<TImageList> FImages;
    int FImageIndex = -1;
};
