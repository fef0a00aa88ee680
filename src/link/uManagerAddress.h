#pragma once

#include <QHostAddress>
#include <QList>
#include <QString>
#include <optional>

// Where a manager can be asked directly, when the broadcast of discovery does not reach it (a
// manager in another subnet): a host name or an IP address, and the discovery port it listens on.
class TManagerAddress {
public:
    // Reads "host", "host:port", "a.b.c.d", "a.b.c.d:port", a bare IPv6 address ("::1"), or one
    // in brackets ("[::1]", "[::1]:port"); white space around it is ignored. Nothing, with the
    // reason in Portuguese in AError, for an empty text, a bad port, or anything else.
    static std::optional<TManagerAddress> Parse(const QString &AText, QString *AError = nullptr);

    // The name or the address, without brackets.
    const QString &Host() const { return FHost; }
    // The port given; 0 when none was.
    quint16 Port() const { return FPort; }
    // The address itself; null when Host is a name that has to be looked up.
    const QHostAddress &Address() const { return FAddress; }
    bool IsName() const { return FAddress.isNull(); }
    // The discovery ports asked there: the one given, else every port of the discovery range,
    // where the managers of one host bind one each.
    QList<quint16> Ports() const;
    // The address as Parse reads it back: "host", "host:port", "::1" or "[::1]:port".
    QString ToString() const;

    bool operator==(const TManagerAddress &AOther) const {
        return FHost == AOther.FHost && FPort == AOther.FPort;
    }
    bool operator!=(const TManagerAddress &AOther) const { return !(*this == AOther); }

private:
    QString FHost;
    QHostAddress FAddress;
    quint16 FPort = 0;
};
