#pragma once

#include <QByteArray>
#include <QCborMap>
#include <QList>
#include <QString>
#include <optional>

// The session frames, each kind a small type that writes itself to a CBOR map and reads itself
// back. Reading checks every field's type: a frame that reads as nothing breaks the protocol.
namespace LinkKeys {
inline const QString Kind = QStringLiteral("t");
inline const QString Version = QStringLiteral("v");
inline const QString Sequence = QStringLiteral("seq");
inline const QString From = QStringLiteral("from");
inline const QString To = QStringLiteral("to");
inline const QString Identifier = QStringLiteral("id");
inline const QString Name = QStringLiteral("name");
inline const QString Text = QStringLiteral("text");
inline const QString Group = QStringLiteral("group");
inline const QString Profiles = QStringLiteral("profiles");
inline const QString Hint = QStringLiteral("hint");
inline const QString Stream = QStringLiteral("stream");
inline const QString Value = QStringLiteral("value");
inline const QString Outcome = QStringLiteral("outcome");
inline const QString Reason = QStringLiteral("reason");
} // namespace LinkKeys

namespace LinkKinds {
inline const QString Hello = QStringLiteral("hello");
inline const QString Ping = QStringLiteral("ping");
inline const QString Bye = QStringLiteral("bye");
inline const QString List = QStringLiteral("list");
inline const QString Profiles = QStringLiteral("profiles");
inline const QString Connect = QStringLiteral("connect");
inline const QString Disconnect = QStringLiteral("disconnect");
inline const QString Send = QStringLiteral("send");
inline const QString Ack = QStringLiteral("ack");
inline const QString Resource = QStringLiteral("res");
} // namespace LinkKinds

QString LinkFrameKind(const QCborMap &AFrame);

// First frame of each side: who it is and which protocol it speaks.
struct THelloFrame {
    qint64 Version = 0;
    QString Identifier; // the sender's manager identifier
    QString Name;
    QString Text;
    QCborMap ToMap() const;
    static std::optional<THelloFrame> FromMap(const QCborMap &AMap);
};

// Heartbeat and announced goodbye carry nothing but their kind.
QCborMap LinkSignalFrame(const QString &AKind);

// Asks the peer for its enabled profiles.
struct TListFrame {
    quint64 Sequence = 0;
    QCborMap ToMap() const;
    static std::optional<TListFrame> FromMap(const QCborMap &AMap);
};

struct TProfilesFrame {
    struct TEntry {
        QString Identifier;
        QString Text;
        QString Group;
    };
    quint64 Sequence = 0; // the list request it answers
    QList<TEntry> Profiles;
    QCborMap ToMap() const;
    static std::optional<TProfilesFrame> FromMap(const QCborMap &AMap);
};

// A local profile (From) asks to join a profile of the peer (To); acknowledged.
struct TConnectFrame {
    quint64 Sequence = 0;
    QString From;
    QString Text;
    QString Group;
    QString To;
    QCborMap ToMap() const;
    static std::optional<TConnectFrame> FromMap(const QCborMap &AMap);
};

struct TDisconnectFrame {
    QString From;
    QString To;
    QCborMap ToMap() const;
    static std::optional<TDisconnectFrame> FromMap(const QCborMap &AMap);
};

// A stream or text value for one profile of the peer; acknowledged with what the peer did.
struct TSendFrame {
    quint64 Sequence = 0;
    QString From;
    QString To;
    QString Hint;
    bool IsStream = false;
    QByteArray Value;
    QCborMap ToMap() const;
    static std::optional<TSendFrame> FromMap(const QCborMap &AMap);
};

// The answer to a connect or send: what the receiver did with it.
struct TAckFrame {
    enum TOutcome { aoExecuted, aoRefused };
    quint64 Sequence = 0;
    TOutcome Outcome = aoExecuted;
    QString Reason; // why it was refused; empty when executed
    QCborMap ToMap() const;
    static std::optional<TAckFrame> FromMap(const QCborMap &AMap);
};

// A new value of a shared resource, for the mirror of the same name.
struct TResourceFrame {
    QString From;
    QString To;
    QString Name;
    QString Value;
    QCborMap ToMap() const;
    static std::optional<TResourceFrame> FromMap(const QCborMap &AMap);
};
