#include "link/uLinkDiscovery.h"

#include "link/uLinkFrame.h"
#include "link/uLinkNetwork.h"

#include <QCborArray>

namespace {
namespace Key {
const QString Kind = QStringLiteral("t");
const QString Version = QStringLiteral("v");
const QString Nonce = QStringLiteral("nonce");
const QString Groups = QStringLiteral("groups");
const QString Texts = QStringLiteral("texts");
const QString Pad = QStringLiteral("pad");
const QString Identifier = QStringLiteral("id");
const QString Name = QStringLiteral("name");
const QString Text = QStringLiteral("text");
const QString Port = QStringLiteral("port");
} // namespace Key

const QString QueryKind = QStringLiteral("query");
const QString AnnounceKind = QStringLiteral("announce");
// Whoever sees a query can answer it: what one discovery keeps stays bounded.
constexpr qsizetype CMaxManagers = 256;
constexpr qsizetype CMaxEndpointsPerManager = 8;

QByteArray Encode(const QCborMap &AMap) {
    return AMap.toCborValue().toCbor();
}

// The map of a datagram of AKind in this protocol version, with its nonce.
std::optional<QCborMap> ReadMap(const QByteArray &ADatagram, const QString &AKind) {
    QCborMap map;
    QString error;
    if (!DecodeLinkMap(ADatagram, map, error) || map.value(Key::Kind).toString() != AKind ||
        map.value(Key::Version) != QCborValue(CLinkProtocolVersion) ||
        map.value(Key::Nonce).toByteArray().size() != CDiscoveryNonceSize) {
        return std::nullopt;
    }
    return map;
}

QCborArray TextArray(const QStringList &ATexts) {
    QCborArray array;
    for (const QString &text : ATexts) {
        array.append(text);
    }
    return array;
}

QStringList TextList(const QCborValue &AValue) {
    QStringList texts;
    for (const QCborValue &item : AValue.toArray()) {
        if (item.isString()) {
            texts.append(item.toString());
        }
    }
    return texts;
}
} // namespace

QByteArray TDiscoveryQuery::Write(qsizetype ASize) const {
    QCborMap map{{Key::Kind, QueryKind},
                 {Key::Version, CLinkProtocolVersion},
                 {Key::Nonce, Nonce},
                 {Key::Groups, TextArray(Groups)},
                 {Key::Texts, TextArray(Texts)}};
    QByteArray bytes = Encode(map);
    // The padding's key and its length prefix take 5 to 7 bytes: start from the longest prefix
    // and grow until the size is reached.
    for (qsizetype pad = qMax<qsizetype>(0, ASize - bytes.size() - 7); bytes.size() < ASize;
         ++pad) {
        map[Key::Pad] = QByteArray(pad, '\0');
        bytes = Encode(map);
    }
    return bytes;
}

std::optional<TDiscoveryQuery> TDiscoveryQuery::Read(const QByteArray &ADatagram) {
    const std::optional<QCborMap> map = ReadMap(ADatagram, QueryKind);
    if (!map) {
        return std::nullopt;
    }
    return TDiscoveryQuery{map->value(Key::Nonce).toByteArray(), TextList(map->value(Key::Groups)),
                           TextList(map->value(Key::Texts))};
}

QByteArray TDiscoveryAnnounce::Write() const {
    return Encode(QCborMap{{Key::Kind, AnnounceKind},
                           {Key::Version, CLinkProtocolVersion},
                           {Key::Nonce, Nonce},
                           {Key::Identifier, Identifier},
                           {Key::Name, Name},
                           {Key::Text, Text},
                           {Key::Port, Port}});
}

std::optional<TDiscoveryAnnounce> TDiscoveryAnnounce::Read(const QByteArray &ADatagram) {
    const std::optional<QCborMap> map = ReadMap(ADatagram, AnnounceKind);
    if (!map) {
        return std::nullopt;
    }
    const QString identifier = map->value(Key::Identifier).toString();
    const qint64 port = map->value(Key::Port).toInteger();
    if (identifier.isEmpty() || port <= 0 || port > 65535) {
        return std::nullopt;
    }
    return TDiscoveryAnnounce{map->value(Key::Nonce).toByteArray(), identifier,
                              map->value(Key::Name).toString(), map->value(Key::Text).toString(),
                              static_cast<quint16>(port)};
}

TDiscoveryAnswers::TDiscoveryAnswers(const QByteArray &ANonce, const QString &AOwnIdentifier)
    : FNonce(ANonce)
    , FOwnIdentifier(AOwnIdentifier) {}

bool TDiscoveryAnswers::Add(const TDiscoveryAnnounce &AAnnounce, const QHostAddress &ASource) {
    if (AAnnounce.Nonce != FNonce || AAnnounce.Identifier == FOwnIdentifier) {
        return false;
    }
    const QString endpoint = LinkNetwork::ConnectionString(ASource, AAnnounce.Port);
    const auto known = FEndpoints.find(AAnnounce.Identifier);
    if (known == FEndpoints.end()) {
        if (FManagers.size() >= CMaxManagers) {
            return false;
        }
        FEndpoints.insert(AAnnounce.Identifier, {endpoint});
        FManagers.append({AAnnounce.Identifier, AAnnounce.Name, AAnnounce.Text, endpoint});
        return true;
    }
    if (known->contains(endpoint) || known->size() >= CMaxEndpointsPerManager) {
        return false;
    }
    known->append(endpoint);
    return true;
}
