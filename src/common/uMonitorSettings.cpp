/*
 * Reads each setting from its environment variable first, then from QSettings under the
 * application's organisation and name, then from a built-in default.
 */
#include "common/uMonitorSettings.h"

#include <QSettings>

QString TMonitorSettings::Text(const char *AKey, const char *AEnvironment,
                               const QString &ADefault) {
    const QString fromEnvironment = qEnvironmentVariable(AEnvironment);
    // An empty variable counts as unset, so the environment cannot set a value to empty.
    if (!fromEnvironment.isEmpty()) {
        return fromEnvironment;
    }
    return QSettings().value(QLatin1String(AKey), ADefault).toString();
}

int TMonitorSettings::Integer(const char *AKey, const char *AEnvironment, int ADefault) {
    bool ok = false;
    // The default passes through as text and is parsed back; text that is not a whole number, such
    // as "12a", yields ADefault.
    const int value = Text(AKey, AEnvironment, QString::number(ADefault)).toInt(&ok);
    return ok ? value : ADefault;
}

QString TMonitorSettings::AccessKeyCipherKey() {
    return Text("access/cipherKey", "MONITOR_ACCESS_CIPHER_KEY",
                QStringLiteral("%Lqe8#Wz3!Kd$Rm-Pj7&Xn2Ya!4C"));
}

QString TMonitorSettings::ManagerPairingPassword() {
    return Text("link/managerPairingPassword", "MONITOR_MANAGER_PAIRING_PASSWORD",
                QStringLiteral("{A7E3D614-2B8C-4F9E-8D07-5E1B3C96F240}"));
}

QString TMonitorSettings::MonitorPairingPassword() {
    return Text("link/monitorPairingPassword", "MONITOR_PAIRING_PASSWORD",
                QStringLiteral("{5C1E6F02-7D94-4B3A-9E61-0F2D8C4A7B19}"));
}

QString TMonitorSettings::InterfaceLanguage() {
    return Text("interface/language", "MONITOR_LANGUAGE", QString());
}
