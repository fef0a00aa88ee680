/*
 * Encodes and decodes the CBOR datagrams of a UDP discovery, and runs one round of it. A query
 * carries a nonce, groups and texts, optionally padded to a size; an announce carries the same
 * nonce, an identifier, a name, a text and a port. TDiscoveryRound binds a socket, sends the query
 * to every target port at once and again at each moment in CQueryRepeatsMs, and passes each
 * announce it reads to TDiscoveryAnswers. TDiscoveryAnswers keeps only announces that echo the
 * round's nonce and are not the machine's own, within fixed caps. A single-shot timer ends the
 * round, hands the results to OnEnded and deletes the round.
 */
#include "link/uLinkDiscovery.h"

#include "link/uLinkFrame.h"
#include "link/uLinkNetwork.h"

#include <QCborArray>
#include <QNetworkDatagram>
#include <QNetworkProxy>
#include <QTimer>
#include <QUdpSocket>

namespace {
namespace Key {
// These wire keys must be the same on both sides of the exchange.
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
// Announces past this many endpoints for one identifier are dropped.
constexpr qsizetype CMaxEndpointsPerManager = 8;
// The query goes out again at these moments of a discovery (when they fall within it), so a
// lost datagram costs a little time and not a manager.
constexpr int CQueryRepeatsMs[] = {300, 1000};

QByteArray Encode(const QCborMap &AMap) {
    return AMap.toCborValue().toCbor();
}

// The map of a datagram of AKind in this protocol version, with its nonce.
std::optional<QCborMap> ReadMap(const QByteArray &ADatagram, const QString &AKind) {
    QCborMap map;
    QString error;
    // A datagram is rejected when it fails to decode, is of another kind or protocol version, or
    // has a nonce of any other size.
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

// Items that are not strings are skipped, and a value that is not an array gives an empty list.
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
        // Each pass encodes the whole map again. With 60 bytes and a size of 100, pad starts at
        // 33; the 4-byte key, a 2-byte prefix and 33 bytes make 99, so one more pass with 34
        // reaches 100.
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
    // toInteger gives 0 for a value that is not an integer, and the range check below rejects 0.
    const qint64 port = map->value(Key::Port).toInteger();
    // The port must be nonzero and fit a quint16 before the cast.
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

TDiscoveryAnswers::TAdded TDiscoveryAnswers::Add(const TDiscoveryAnnounce &AAnnounce,
                                                 const QHostAddress &ASource) {
    // An announce with another nonce answers some other query and is dropped; the machine's own
    // identifier is dropped so it does not find itself.
    if (AAnnounce.Nonce != FNonce || AAnnounce.Identifier == FOwnIdentifier) {
        return adDropped;
    }
    // The endpoint joins the datagram's source address with the announced port.
    const QString endpoint = LinkNetwork::ConnectionString(ASource, AAnnounce.Port);
    const auto known = FEndpoints.find(AAnnounce.Identifier);
    if (known == FEndpoints.end()) {
        // A new identifier past CMaxManagers is dropped, while known managers can still gain
        // endpoints.
        if (FManagers.size() >= CMaxManagers) {
            return adDropped;
        }
        FEndpoints.insert(AAnnounce.Identifier, {endpoint});
        FManagers.append({AAnnounce.Identifier, AAnnounce.Name, AAnnounce.Text, endpoint});
        return adNewManager;
    }
    // An endpoint already known, or one past the per-manager cap, adds nothing.
    if (known->contains(endpoint) || known->size() >= CMaxEndpointsPerManager) {
        return adDropped;
    }
    known->append(endpoint);
    return adNewEndpoint;
}

TDiscoveryRound::TDiscoveryRound(const TDiscoveryQuery &AQuery, const QString &AOwnIdentifier,
                                 QObject *AParent)
    : QObject(AParent)
    , FQuery(AQuery.Write())
    , FAnswers(AQuery.Nonce, AOwnIdentifier)
    , FSocket(new QUdpSocket(this)) {
    FSocket->setProxy(QNetworkProxy::NoProxy);
    connect(FSocket, &QUdpSocket::readyRead, this, &TDiscoveryRound::Read);
}

bool TDiscoveryRound::Start(const QList<TDiscoveryTarget> &ATargets, int ATimeoutMs,
                            QString &AError) {
    // The timer is set before binding, so a round whose bind fails still ends at ATimeoutMs,
    // reports no answers and deletes itself.
    QTimer::singleShot(ATimeoutMs, this, [this] {
        FSocket->close();
        FBound = false;
        OnEnded(FAnswers.Managers(), FAnswers.Endpoints());
        deleteLater();
    });
    // Port 0 lets the system choose the local port.
    FBound = FSocket->bind(LinkNetwork::ListenAddress(), 0);
    if (!FBound) {
        AError = FSocket->errorString();
        return false;
    }
    for (const int at : CQueryRepeatsMs) {
        if (at < ATimeoutMs) {
            // Each repeat sends to FTargets as it is when it fires, so targets added after Start
            // are asked again too.
            QTimer::singleShot(at, this, [this] { Send(FTargets); });
        }
    }
    // The first sending happens inside AddTargets.
    AddTargets(ATargets);
    return true;
}

void TDiscoveryRound::AddTargets(const QList<TDiscoveryTarget> &ATargets) {
    // Targets added before a successful bind or after the round ended are ignored.
    if (!FBound) {
        return;
    }
    // Each address and port is asked once per sending, however many ways it was named.
    QList<TDiscoveryTarget> added;
    for (const TDiscoveryTarget &target : ATargets) {
        // Targets are matched by address, and only ports that are not yet known and not already
        // listed in this call are kept.
        const auto known =
            std::find_if(FTargets.begin(), FTargets.end(), [&](const TDiscoveryTarget &AKnown) {
                return AKnown.Address == target.Address;
            });
        QList<quint16> ports;
        for (const quint16 port : target.Ports) {
            if ((known == FTargets.end() || !known->Ports.contains(port)) &&
                !ports.contains(port)) {
                ports.append(port);
            }
        }
        if (ports.isEmpty()) {
            continue;
        }
        if (known != FTargets.end()) {
            known->Ports.append(ports);
        } else {
            FTargets.append({target.Address, ports});
        }
        added.append({target.Address, ports});
    }
    // Only new pairs are sent: if address A already has port 4000, adding A with 4000 and 4001
    // sends just 4001.
    Send(added);
}

void TDiscoveryRound::Send(const QList<TDiscoveryTarget> &ATargets) {
    for (const TDiscoveryTarget &target : ATargets) {
        for (const quint16 port : target.Ports) {
            // writeDatagram's result is not checked.
            FSocket->writeDatagram(FQuery, target.Address, port);
        }
    }
}

void TDiscoveryRound::Read() {
    while (FSocket->hasPendingDatagrams()) {
        // At most CMaxDiscoveryDatagram bytes of each datagram are read.
        const QNetworkDatagram datagram = FSocket->receiveDatagram(CMaxDiscoveryDatagram);
        const auto announce = TDiscoveryAnnounce::Read(datagram.data());
        if (announce &&
            FAnswers.Add(*announce, datagram.senderAddress()) == TDiscoveryAnswers::adNewManager) {
            // Only new managers are reported as they arrive; new endpoints of known managers
            // appear only in what OnEnded receives.
            OnManagerFound(FAnswers.Managers().constLast());
        }
    }
}
