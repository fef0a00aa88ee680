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
inline const QString Serial = QStringLiteral("sn");
inline const QString Run = QStringLiteral("run");
inline const QString Resume = QStringLiteral("resume");
inline const QString Recovered = QStringLiteral("recovered");
inline const QString Lost = QStringLiteral("lost");
inline const QString Restarted = QStringLiteral("restarted");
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
inline const QString Resumed = QStringLiteral("resumed");
} // namespace LinkKinds

// A connect names at most this many resume points; a longer list breaks the protocol.
constexpr qsizetype CLinkMaxResumePoints = 64;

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

// The last value of a shared resource a mirror received: the publisher's run tag and serial.
struct TLinkResumePoint {
    QString Resource;
    qint64 Run = 0;    // >= 1
    qint64 Serial = 0; // >= 0; 0: nothing of that run yet
};

// A local profile (From) asks to join a profile of the peer (To); acknowledged. Resume, when
// not empty, asks for what the peer's shared resources published after each point.
struct TConnectFrame {
    quint64 Sequence = 0;
    QString From;
    QString Text;
    QString Group;
    QString To;
    QList<TLinkResumePoint> Resume;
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

// A new value of a shared resource, for the mirror of the same name. A numbered value carries
// its serial (from 1) and the publisher's run tag; a peer that numbers nothing leaves both 0.
struct TResourceFrame {
    QString From;
    QString To;
    QString Name;
    QString Value;
    qint64 Serial = 0;
    qint64 Run = 0;
    QCborMap ToMap() const;
    static std::optional<TResourceFrame> FromMap(const QCborMap &AMap);
};

// What a resume point came to, sent before the values it recovers.
struct TResumedFrame {
    QString From;
    QString To;
    QString Name;
    qint64 Run = 0; // the publisher's current run tag
    qint64 Recovered = 0;
    qint64 Lost = 0;
    bool Restarted = false;
    QCborMap ToMap() const;
    static std::optional<TResumedFrame> FromMap(const QCborMap &AMap);
};
