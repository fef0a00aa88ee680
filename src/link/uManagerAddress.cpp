#include "link/uManagerAddress.h"

#include "link/uLinkNetwork.h"

#include <QCoreApplication>
#include <QUrl>

namespace {
// Longer than any name with a port: what is beyond it is not an address.
constexpr qsizetype CMaxText = 270;
constexpr qsizetype CMaxName = 253;
constexpr qsizetype CMaxLabel = 63;
// How much of a rejected text the message repeats.
constexpr qsizetype CMaxEcho = 60;

// The rejected text as the message shows it: one line, and not too long.
QString Echo(const QString &AText) {
    QString echo = AText.left(CMaxEcho);
    for (QChar &character : echo) {
        if (character.category() == QChar::Other_Control ||
            character.category() == QChar::Other_Format) {
            character = u'?';
        }
    }
    return AText.size() > CMaxEcho ? echo + u'…' : echo;
}

bool AllDigits(QStringView AText) {
    return !AText.isEmpty() && std::all_of(AText.begin(), AText.end(), [](QChar AChar) {
        return AChar >= u'0' && AChar <= u'9';
    });
}

// Four decimal numbers up to 255, nothing else ("127.1" and the like are not taken).
std::optional<QHostAddress> Ipv4(const QString &AText) {
    const QStringList parts = AText.split(u'.');
    if (parts.size() != 4) {
        return std::nullopt;
    }
    quint32 value = 0;
    for (const QString &part : parts) {
        if (!AllDigits(part) || part.size() > 3 || part.toUInt() > 255) {
            return std::nullopt;
        }
        value = (value << 8) | part.toUInt();
    }
    return QHostAddress(value);
}

std::optional<QHostAddress> Ipv6(const QString &AText) {
    const QHostAddress address(AText);
    if (address.protocol() != QAbstractSocket::IPv6Protocol) {
        return std::nullopt;
    }
    return address;
}

// A DNS name: labels of letters, digits and hyphens (international names in their ASCII form),
// none starting or ending with a hyphen, and a last label that is not a number.
bool IsHostName(const QString &AText) {
    const QString ascii = QString::fromLatin1(QUrl::toAce(AText));
    QString name = ascii.endsWith(u'.') ? ascii.chopped(1) : ascii;
    if (name.isEmpty() || name.size() > CMaxName) {
        return false;
    }
    const QStringList labels = name.split(u'.');
    for (const QString &label : labels) {
        const bool valid =
            !label.isEmpty() && label.size() <= CMaxLabel && !label.startsWith(u'-') &&
            !label.endsWith(u'-') && std::all_of(label.begin(), label.end(), [](QChar AChar) {
                return AChar.unicode() < 128 && (AChar.isLetterOrNumber() || AChar == u'-');
            });
        if (!valid) {
            return false;
        }
    }
    return !AllDigits(labels.constLast());
}

} // namespace

std::optional<TManagerAddress> TManagerAddress::Parse(const QString &AText, QString *AError) {
    const QString text = AText.trimmed();
    const auto fail = [AError](const QString &AMessage) -> std::optional<TManagerAddress> {
        if (AError != nullptr) {
            *AError = AMessage;
        }
        return std::nullopt;
    };
    const QString invalid =
        QCoreApplication::translate("TManagerAddress", "Endereço inválido: %1").arg(Echo(text));
    if (text.isEmpty()) {
        return fail(
            QCoreApplication::translate("TManagerAddress", "Informe o endereço do gerente."));
    }
    // A web address or a user name before the host is no discovery address, whatever its port.
    if (text.size() > CMaxText || text.contains(u'/') || text.contains(u'@')) {
        return fail(invalid);
    }

    QString host = text;
    QString port;
    bool hasPort = false;
    if (text.startsWith(u'[')) {
        const qsizetype close = text.indexOf(u']');
        if (close < 0) {
            return fail(invalid);
        }
        host = text.mid(1, close - 1);
        const QString rest = text.mid(close + 1);
        if (!rest.isEmpty()) {
            if (!rest.startsWith(u':')) {
                return fail(invalid);
            }
            hasPort = true;
            port = rest.mid(1);
        }
        if (!Ipv6(host)) {
            return fail(invalid);
        }
    } else if (text.count(u':') == 1) {
        const qsizetype colon = text.indexOf(u':');
        host = text.left(colon);
        hasPort = true;
        port = text.mid(colon + 1);
    }
    // Two colons or more without brackets: a bare IPv6 address, which cannot carry a port.

    TManagerAddress address;
    if (hasPort) {
        const uint number = port.toUInt();
        if (!AllDigits(port) || port.size() > 5 || number == 0 || number > 65535) {
            return fail(QCoreApplication::translate("TManagerAddress", "Porta inválida: %1")
                            .arg(port.isEmpty()
                                     ? QCoreApplication::translate("TManagerAddress", "vazia")
                                     : Echo(port)));
        }
        address.FPort = static_cast<quint16>(number);
    }
    if (const auto literal = host.contains(u':') ? Ipv6(host) : Ipv4(host)) {
        // An IPv4 address written as IPv6 (::ffff:a.b.c.d) is asked as IPv4.
        address.FAddress = LinkNetwork::NormaliseAddress(*literal);
        if (!LinkNetwork::IsUnicast(address.FAddress)) {
            return fail(
                QCoreApplication::translate(
                    "TManagerAddress", "Endereço inválido: %1 não é o endereço de um computador.")
                    .arg(Echo(host)));
        }
        address.FHost = address.FAddress.toString();
        return address;
    }
    if (host.contains(u':') || !IsHostName(host)) {
        return fail(invalid);
    }
    // Names are the same in any case: one spelling, so that a name is kept only once.
    address.FHost = host.toLower();
    return address;
}

QList<quint16> TManagerAddress::Ports() const {
    return FPort != 0 ? QList<quint16>{FPort} : LinkNetwork::DiscoveryPorts();
}

QString TManagerAddress::ToString() const {
    if (FPort == 0) {
        return FHost;
    }
    const QString host = FHost.contains(u':') ? u'[' + FHost + u']' : FHost;
    return host + u':' + QString::number(FPort);
}
