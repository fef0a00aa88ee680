#pragma once

#include <QString>

// The manager each access key last paired with, kept in the settings so the next start can go
// straight back to it. The key itself is never stored: each entry is named by a keyed hash of it
// under a random salt of this installation, so the settings file neither holds the key nor lets
// anyone test guesses against it without the salt.
class TManagerMemory {
public:
    // The identifier remembered for AAccessKey; empty when none.
    static QString Remembered(const QString &AAccessKey);
    static void Remember(const QString &AAccessKey, const QString &AManagerIdentifier);

private:
    static QString EntryName(const QString &AAccessKey);
};
