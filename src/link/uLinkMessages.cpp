/*
 * Converts each link frame kind between its typed struct and the CBOR map sent on the wire. Each
 * ToMap starts from a map holding only the kind, then inserts its fields. Each FromMap checks the
 * types and ranges of the fields it needs and returns nullopt on any mismatch, leaving the kind
 * itself to the caller. Shared helpers check that keys hold text, that sequences are positive and
 * that counts meet a minimum. Optional parts, resume points and resource numbering, are written
 * only when present and read only when their keys exist.
 */
#include "link/uLinkMessages.h"

#include <QCborArray>
#include <QCborValue>

namespace {
// The two outcome words an acknowledgement carries; TAckFrame::FromMap rejects any other word.
const QString CExecuted = QStringLiteral("executed");
const QString CRefused = QStringLiteral("refused");

// True only if every listed key holds CBOR text; a missing key fails because its value is
// undefined, and an empty list gives true.
bool AreStrings(const QCborMap &AMap, std::initializer_list<QString> AKeys) {
    return std::all_of(AKeys.begin(), AKeys.end(),
                       [&AMap](const QString &AKey) { return AMap.value(AKey).isString(); });
}

// Sequences are positive integers: zero is never sent.
std::optional<quint64> SequenceOf(const QCborMap &AMap) {
    const QCborValue value = AMap.value(LinkKeys::Sequence);
    // Zero, a negative integer or any non-integer such as a float or text yields nullopt; a
    // positive qint64 then fits quint64 unchanged.
    if (!value.isInteger() || value.toInteger() <= 0) {
        return std::nullopt;
    }
    return static_cast<quint64>(value.toInteger());
}

// An integer of at least AMinimum under AKey.
std::optional<qint64> CountAt(const QCborMap &AMap, const QString &AKey, qint64 AMinimum) {
    // Called with minimum 1 for runs and 0 for serials and the recovered and lost counts, so a 0
    // passes in the latter but fails as a run.
    const QCborValue value = AMap.value(AKey);
    if (!value.isInteger() || value.toInteger() < AMinimum) {
        return std::nullopt;
    }
    return value.toInteger();
}

// Gives an empty string for a missing or non-text value; where text must be present, callers check
// first with AreStrings.
QString TextAt(const QCborMap &AMap, const QString &AKey) {
    return AMap.value(AKey).toString();
}

QCborMap Frame(const QString &AKind) {
    return QCborMap{{LinkKeys::Kind, AKind}};
}
} // namespace

// Empty for a map with no text kind.
QString LinkFrameKind(const QCborMap &AFrame) {
    return AFrame.value(LinkKeys::Kind).toString();
}

QCborMap LinkSignalFrame(const QString &AKind) {
    return Frame(AKind);
}

QCborMap THelloFrame::ToMap() const {
    QCborMap map = Frame(LinkKinds::Hello);
    map.insert(LinkKeys::Version, Version);
    map.insert(LinkKeys::Identifier, Identifier);
    map.insert(LinkKeys::Name, Name);
    map.insert(LinkKeys::Text, Text);
    return map;
}

std::optional<THelloFrame> THelloFrame::FromMap(const QCborMap &AMap) {
    // The version is read on its own first, so that a peer of another version hears why.
    if (!AMap.value(LinkKeys::Version).isInteger()) {
        return std::nullopt;
    }
    THelloFrame hello;
    // Identifier, name and text are not type-checked: a missing or non-text value becomes an empty
    // string, and the version's value is left to the caller to judge.
    hello.Version = AMap.value(LinkKeys::Version).toInteger();
    hello.Identifier = TextAt(AMap, LinkKeys::Identifier);
    hello.Name = TextAt(AMap, LinkKeys::Name);
    hello.Text = TextAt(AMap, LinkKeys::Text);
    return hello;
}

QCborMap TListFrame::ToMap() const {
    QCborMap map = Frame(LinkKinds::List);
    // Written as qint64; SequenceOf on the reading side accepts it only if it is positive.
    map.insert(LinkKeys::Sequence, static_cast<qint64>(Sequence));
    return map;
}

std::optional<TListFrame> TListFrame::FromMap(const QCborMap &AMap) {
    const std::optional<quint64> sequence = SequenceOf(AMap);
    if (!sequence) {
        return std::nullopt;
    }
    return TListFrame{*sequence};
}

QCborMap TProfilesFrame::ToMap() const {
    QCborArray entries;
    for (const TEntry &entry : Profiles) {
        entries.append(QCborMap{{LinkKeys::Identifier, entry.Identifier},
                                {LinkKeys::Text, entry.Text},
                                {LinkKeys::Group, entry.Group}});
    }
    QCborMap map = Frame(LinkKinds::Profiles);
    map.insert(LinkKeys::Sequence, static_cast<qint64>(Sequence));
    map.insert(LinkKeys::Profiles, entries);
    return map;
}

std::optional<TProfilesFrame> TProfilesFrame::FromMap(const QCborMap &AMap) {
    const std::optional<quint64> sequence = SequenceOf(AMap);
    // A missing or non-array profile list fails the whole frame, while an empty array gives a
    // frame with no profiles.
    if (!sequence || !AMap.value(LinkKeys::Profiles).isArray()) {
        return std::nullopt;
    }
    TProfilesFrame frame;
    frame.Sequence = *sequence;
    for (const QCborValue &item : AMap.value(LinkKeys::Profiles).toArray()) {
        // For a non-map item toMap gives an empty map and the test below still rejects it; one
        // malformed entry rejects the whole frame.
        const QCborMap entry = item.toMap();
        if (!item.isMap() ||
            !AreStrings(entry, {LinkKeys::Identifier, LinkKeys::Text, LinkKeys::Group})) {
            return std::nullopt;
        }
        frame.Profiles.append({TextAt(entry, LinkKeys::Identifier), TextAt(entry, LinkKeys::Text),
                               TextAt(entry, LinkKeys::Group)});
    }
    return frame;
}

QCborMap TConnectFrame::ToMap() const {
    QCborMap map = Frame(LinkKinds::Connect);
    map.insert(LinkKeys::Sequence, static_cast<qint64>(Sequence));
    map.insert(LinkKeys::From, From);
    map.insert(LinkKeys::Text, Text);
    map.insert(LinkKeys::Group, Group);
    map.insert(LinkKeys::To, To);
    // The resume key is left out when there are no points, so the map matches a connect that asks
    // for no resume.
    if (!Resume.isEmpty()) {
        QCborArray points;
        for (const TLinkResumePoint &point : Resume) {
            points.append(QCborMap{{LinkKeys::Name, point.Resource},
                                   {LinkKeys::Run, point.Run},
                                   {LinkKeys::Serial, point.Serial}});
        }
        map.insert(LinkKeys::Resume, points);
    }
    return map;
}

std::optional<TConnectFrame> TConnectFrame::FromMap(const QCborMap &AMap) {
    const std::optional<quint64> sequence = SequenceOf(AMap);
    if (!sequence ||
        !AreStrings(AMap, {LinkKeys::From, LinkKeys::To, LinkKeys::Text, LinkKeys::Group})) {
        return std::nullopt;
    }
    TConnectFrame frame{*sequence,
                        TextAt(AMap, LinkKeys::From),
                        TextAt(AMap, LinkKeys::Text),
                        TextAt(AMap, LinkKeys::Group),
                        TextAt(AMap, LinkKeys::To),
                        {}};
    // A missing resume key means no points; a present one must hold an array of at most
    // CLinkMaxResumePoints entries.
    if (!AMap.contains(LinkKeys::Resume)) {
        return frame;
    }
    const QCborValue points = AMap.value(LinkKeys::Resume);
    if (!points.isArray() || points.toArray().size() > CLinkMaxResumePoints) {
        return std::nullopt;
    }
    for (const QCborValue &item : points.toArray()) {
        const QCborMap entry = item.toMap();
        // For example, name with run 5 and serial 0 passes, while run 0 or a missing serial
        // rejects the whole frame.
        const std::optional<qint64> run = CountAt(entry, LinkKeys::Run, 1);
        const std::optional<qint64> serial = CountAt(entry, LinkKeys::Serial, 0);
        if (!item.isMap() || !AreStrings(entry, {LinkKeys::Name}) || !run || !serial) {
            return std::nullopt;
        }
        frame.Resume.append({TextAt(entry, LinkKeys::Name), *run, *serial});
    }
    return frame;
}

QCborMap TDisconnectFrame::ToMap() const {
    QCborMap map = Frame(LinkKinds::Disconnect);
    map.insert(LinkKeys::From, From);
    map.insert(LinkKeys::To, To);
    return map;
}

std::optional<TDisconnectFrame> TDisconnectFrame::FromMap(const QCborMap &AMap) {
    if (!AreStrings(AMap, {LinkKeys::From, LinkKeys::To})) {
        return std::nullopt;
    }
    return TDisconnectFrame{TextAt(AMap, LinkKeys::From), TextAt(AMap, LinkKeys::To)};
}

QCborMap TSendFrame::ToMap() const {
    QCborMap map = Frame(LinkKinds::Send);
    map.insert(LinkKeys::Sequence, static_cast<qint64>(Sequence));
    map.insert(LinkKeys::From, From);
    map.insert(LinkKeys::To, To);
    map.insert(LinkKeys::Hint, Hint);
    map.insert(LinkKeys::Stream, IsStream);
    map.insert(LinkKeys::Value, Value);
    return map;
}

std::optional<TSendFrame> TSendFrame::FromMap(const QCborMap &AMap) {
    const std::optional<quint64> sequence = SequenceOf(AMap);
    // The value must be a CBOR byte string, not text, and the stream flag a boolean; a missing
    // flag fails instead of defaulting to false.
    if (!sequence || !AreStrings(AMap, {LinkKeys::From, LinkKeys::To, LinkKeys::Hint}) ||
        !AMap.value(LinkKeys::Stream).isBool() || !AMap.value(LinkKeys::Value).isByteArray()) {
        return std::nullopt;
    }
    return TSendFrame{*sequence,
                      TextAt(AMap, LinkKeys::From),
                      TextAt(AMap, LinkKeys::To),
                      TextAt(AMap, LinkKeys::Hint),
                      AMap.value(LinkKeys::Stream).toBool(),
                      AMap.value(LinkKeys::Value).toByteArray()};
}

QCborMap TAckFrame::ToMap() const {
    QCborMap map = Frame(LinkKinds::Ack);
    map.insert(LinkKeys::Sequence, static_cast<qint64>(Sequence));
    // Any outcome but aoExecuted is written as refused, and only a refusal gets a reason.
    map.insert(LinkKeys::Outcome, Outcome == aoExecuted ? CExecuted : CRefused);
    if (Outcome == aoRefused) {
        map.insert(LinkKeys::Reason, Reason);
    }
    return map;
}

std::optional<TAckFrame> TAckFrame::FromMap(const QCborMap &AMap) {
    const std::optional<quint64> sequence = SequenceOf(AMap);
    const QString outcome = TextAt(AMap, LinkKeys::Outcome);
    // The word is checked first; executed ignores any reason sent, while refused needs a text
    // reason, which may be empty.
    if (!sequence || (outcome != CExecuted && outcome != CRefused)) {
        return std::nullopt;
    }
    if (outcome == CExecuted) {
        return TAckFrame{*sequence, aoExecuted, {}};
    }
    if (!AMap.value(LinkKeys::Reason).isString()) {
        return std::nullopt;
    }
    return TAckFrame{*sequence, aoRefused, TextAt(AMap, LinkKeys::Reason)};
}

QCborMap TResourceFrame::ToMap() const {
    QCborMap map = Frame(LinkKinds::Resource);
    map.insert(LinkKeys::From, From);
    map.insert(LinkKeys::To, To);
    map.insert(LinkKeys::Name, Name);
    map.insert(LinkKeys::Value, Value);
    // Serial 0 marks an unnumbered value: neither serial nor run is written, and FromMap reads
    // such a frame back without them.
    if (Serial > 0) {
        map.insert(LinkKeys::Serial, Serial);
        map.insert(LinkKeys::Run, Run);
    }
    return map;
}

std::optional<TResourceFrame> TResourceFrame::FromMap(const QCborMap &AMap) {
    if (!AreStrings(AMap, {LinkKeys::From, LinkKeys::To, LinkKeys::Name, LinkKeys::Value})) {
        return std::nullopt;
    }
    TResourceFrame frame{TextAt(AMap, LinkKeys::From), TextAt(AMap, LinkKeys::To),
                         TextAt(AMap, LinkKeys::Name), TextAt(AMap, LinkKeys::Value)};
    // Numbered or not at all: a serial without its run (or the reverse) is malformed.
    const QCborValue serial = AMap.value(LinkKeys::Serial);
    const QCborValue run = AMap.value(LinkKeys::Run);
    // isUndefined holds for a missing key, so both absent gives an unnumbered frame, and either
    // one alone fails the integer checks below.
    if (serial.isUndefined() && run.isUndefined()) {
        return frame;
    }
    // Serial 3 with run 7 passes; serial 0, a text run or a missing run rejects the frame.
    if (!serial.isInteger() || serial.toInteger() < 1 || !run.isInteger() || run.toInteger() < 1) {
        return std::nullopt;
    }
    frame.Serial = serial.toInteger();
    frame.Run = run.toInteger();
    return frame;
}

QCborMap TResumedFrame::ToMap() const {
    QCborMap map = Frame(LinkKinds::Resumed);
    map.insert(LinkKeys::From, From);
    map.insert(LinkKeys::To, To);
    map.insert(LinkKeys::Name, Name);
    map.insert(LinkKeys::Run, Run);
    map.insert(LinkKeys::Recovered, Recovered);
    map.insert(LinkKeys::Lost, Lost);
    map.insert(LinkKeys::Restarted, Restarted);
    return map;
}

std::optional<TResumedFrame> TResumedFrame::FromMap(const QCborMap &AMap) {
    // The run must be at least 1 while recovered and lost may be 0; Restarted must be a CBOR
    // boolean, so an integer 0 or 1 fails.
    const std::optional<qint64> run = CountAt(AMap, LinkKeys::Run, 1);
    const std::optional<qint64> recovered = CountAt(AMap, LinkKeys::Recovered, 0);
    const std::optional<qint64> lost = CountAt(AMap, LinkKeys::Lost, 0);
    if (!AreStrings(AMap, {LinkKeys::From, LinkKeys::To, LinkKeys::Name}) || !run || !recovered ||
        !lost || !AMap.value(LinkKeys::Restarted).isBool()) {
        return std::nullopt;
    }
    return TResumedFrame{TextAt(AMap, LinkKeys::From),
                         TextAt(AMap, LinkKeys::To),
                         TextAt(AMap, LinkKeys::Name),
                         *run,
                         *recovered,
                         *lost,
                         AMap.value(LinkKeys::Restarted).toBool()};
}
