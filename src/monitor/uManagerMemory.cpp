/*
 * Stores in QSettings the manager last paired with each access key, under an entry named by an
 * HMAC-SHA256 of the key keyed with a per-installation salt, and creates the salt on first use.
 */
#include "monitor/uManagerMemory.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QSettings>

namespace {
const QString SaltKey = QStringLiteral("managers/salt");
const QString EntryPrefix = QStringLiteral("managers/last/");

QByteArray Salt(QSettings &ASettings) {
    QByteArray salt = QByteArray::fromBase64(ASettings.value(SaltKey).toByteArray());
    // A salt that is missing or shorter than 16 bytes is replaced by 32 fresh random bytes, after
    // which entries named under an earlier salt are no longer found.
    if (salt.size() < 16) {
        salt.resize(32);
        QRandomGenerator::system()->generate(salt.begin(), salt.end());
        ASettings.setValue(SaltKey, salt.toBase64());
    }
    return salt;
}
} // namespace

QString TManagerMemory::EntryName(const QString &AAccessKey) {
    QSettings settings;
    const QByteArray tag = QMessageAuthenticationCode::hash(AAccessKey.toUtf8(), Salt(settings),
                                                            QCryptographicHash::Sha256);
    // The entry name is the prefix plus the 64 hex digits of the 32-byte tag.
    return EntryPrefix + QString::fromLatin1(tag.toHex());
}

QString TManagerMemory::Remembered(const QString &AAccessKey) {
    // An empty key returns empty without opening the settings, so no salt is created for it.
    if (AAccessKey.isEmpty()) {
        return {};
    }
    return QSettings().value(EntryName(AAccessKey)).toString();
}

void TManagerMemory::Remember(const QString &AAccessKey, const QString &AManagerIdentifier) {
    if (AAccessKey.isEmpty() || AManagerIdentifier.isEmpty()) {
        return;
    }
    QSettings().setValue(EntryName(AAccessKey), AManagerIdentifier);
}
