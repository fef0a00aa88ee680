/*
 * Stores icons in order; Add returns the new icon's position as its index.
 */
#include "widgets/uImageList.h"

TImageList::TImageList(const QStringList &AResources) {
    for (const QString &resource : AResources) {
        Add(QIcon(resource));
    }
}

int TImageList::Add(const QIcon &AIcon) {
    FImages << AIcon;
    return Count() - 1;
}
