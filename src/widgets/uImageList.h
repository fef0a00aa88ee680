#pragma once

#include <QIcon>
#include <QList>
#include <QPixmap>
#include <QString>

// Images referred to by index, like a toolkit image list: controls keep an index, not a picture.
class TImageList {
public:
    TImageList() = default;
    // One image per resource path, in order (SVG or bitmap).
    explicit TImageList(const QStringList &AResources);

    int Add(const QIcon &AIcon);
    int Count() const { return static_cast<int>(FImages.size()); }
    // True when AIndex names an image.
    bool HasImage(int AIndex) const { return AIndex >= 0 && AIndex < Count(); }
    QIcon Icon(int AIndex) const { return HasImage(AIndex) ? FImages.at(AIndex) : QIcon(); }
    QPixmap Pixmap(int AIndex, const QSize &ASize) const { return Icon(AIndex).pixmap(ASize); }

private:
    QList<QIcon> FImages;
};
