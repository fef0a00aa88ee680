#include "notifications/uNotificationIcons.h"

#include "notifications/uImageList.h"

void AddNotificationIcons(TImageList *AImages) {
    // The icons are compiled into this static library; register them before the first use.
    Q_INIT_RESOURCE(notifications);
    for (const char *name : {"information", "warning", "success", "error"}) {
        AImages->Add(
            QIcon(QStringLiteral(":/notifications/icons/%1.svg").arg(QLatin1String(name))));
    }
}
