#pragma once

#include <QString>

// Settings of the program: the platform's standard settings store, with an environment variable
// in front of each so tests and demos can override them without touching the operator's files.
class TMonitorSettings {
public:
    // Key of the cipher that protects the stored access key.
    static QString AccessKeyCipherKey();
    // Password this monitor answers when a manager asks for one while pairing.
    static QString ManagerPairingPassword();
    // The monitor's own link password (asked of anyone pairing with the monitor).
    static QString MonitorPairingPassword();
    // The interface language asked for ("pt_BR" or "en"); empty leaves it to the system's locale.
    static QString InterfaceLanguage();

    // Generic lookup: the environment variable when set and not empty, else the settings key,
    // else ADefault.
    static QString Text(const char *AKey, const char *AEnvironment, const QString &ADefault);
    static int Integer(const char *AKey, const char *AEnvironment, int ADefault);
};
