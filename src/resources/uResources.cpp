#include "resources/uResources.h"

#include <QFontDatabase>
#include <QStringList>

// Outside any namespace, as the macro requires. The resources live in a static library: naming
// them here keeps the linker from dropping them.
static void RegisterResources() {
    Q_INIT_RESOURCE(monitor_resources);
}

bool LoadApplicationFonts() {
    RegisterResources();
    static const bool loaded = [] {
        bool all = true;
        for (const char *file :
             {"NunitoSans-Regular.ttf", "NunitoSans-SemiBold.ttf", "NunitoSans-Bold.ttf"}) {
            const QString path = QStringLiteral(":/fonts/") + QLatin1String(file);
            if (QFontDatabase::addApplicationFont(path) < 0) {
                qWarning("Fonte %s não carregada", qUtf8Printable(path));
                all = false;
            }
        }
        return all;
    }();
    return loaded;
}
