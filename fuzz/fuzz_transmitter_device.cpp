// A sequence of gateway relays into one Zelt transmitter device, through the device's own path: the
// relay, its frame, the heartbeat record and its mapping into the tree, the RSSI list and the best
// reading, with writes of other code into the tree between relays.
//
// The input is a list of records; the first byte of each gives its kind (low two bits), the relaying
// gateway (next two bits), the secured flag of a built frame (bit 4) and how far the clock moves
// before it (the top three bits, 1.7 s each, so that gateways expire):
//   0  rssi, link, length, that many bytes: a heartbeat frame built around those payload bytes;
//   1  rssi, link, count, count pairs (offset, byte): the last heartbeat payload (at first a typical
//      record) with those bytes changed and, unless a pair names it, its counter one higher;
//   2  length, that many bytes: the relay data as a gateway hands it up, verbatim;
//   3  operation, item, value: a write of other code into the tree (a value as a number or a text,
//      the removal of an item, a new item), replayed in the same order into the reference below.
//
// Checked on every relay:
// - an accepted heartbeat (a record that the parser reads, whose counter the device takes as new)
//   gives exactly one update of the device, with the tree's family and id, ending with "rssiList";
//   anything else gives none, and changes nothing of the tree but the RSSI attributes;
// - every attribute that the relay changed (but "rssiList" outside a heartbeat's update, which the
//   next accepted heartbeat publishes) is in the update, every attribute in it did change, and the
//   last view of each holds the attribute as the tree holds it afterwards;
// - after an accepted heartbeat the tree holds what a fresh mapping of the record into a fresh tree
//   (with the same writes of other code) gives, but for the RSSI attributes and the side version,
//   which keeps its value when the record has none;
// - while no other code wrote the tree: "rssiList" holds the gateways heard within the expiry, in
//   the order they joined, and the best reading is the first of the strongest of them.

#include "FuzzSupport.h"
#include "RezizeFuzzSupport.h"

#include "core/MapAttributeItem.h"
#include "devices/DeviceAttributes.h"
#include "devices/zelt/DevicePayload.h"
#include "devices/zelt/HeartbeatMapping.h"
#include "devices/zelt/TransmitterDevice.h"
#include "devices/zelt/TransmitterPacketBuilder.h"
#include "devices/zelt/TransmitterPacketParser.h"
#include "lib/valuecompare/ValueCompare.h"

#include "tests/support/ZeltTransmitterTestData.h"

#include <QCoreApplication>
#include <QSet>

#include <memory>

using namespace Orvo;
using namespace Orvo::Zelt;
using namespace Orvo::Zelt::TransmitterDevicePayload;
using namespace Orvo::Zelt::TransmitterDevicePayload::Packet::Payload;

namespace {

using ZeltTransmitter = Orvo::Zelt::TransmitterDevice;
using Item = ZeltTransmitter::Attributes::Item;
using ItemViewList_t = AttributeItem::ItemViewList_t;

const QString kDeviceId = QStringLiteral("4660"); // 0x1234
constexpr uint16_t kTransmitterId = 0x1234;
const QString kGateways[] = {QStringLiteral("G0"), QStringLiteral("G1"), QStringLiteral("G2"), QStringLiteral("G3")};

// The tree without the attributes that a relay writes besides a heartbeat's mapping.
QVariantMap WithoutRssi(QVariantMap map)
{
    for (const QString &sItem :
         {Item::sRssiList, Item::sMaxRssi, Item::sMaxRssiGatewayId, Item::sMaxRssiGatewayRfChannel})
        map.remove(sItem);
    return map;
}

// The typical B14 record of the tests, the start of the records that kind 1 changes.
QByteArray TypicalPayload()
{
    return RawB14Heartbeat_t(ZeltTest::TypicalHeartbeat(HvB14, 1)).ToByteArray();
}

// A write of other code into the tree, kept to be replayed into the reference tree.
struct ForeignWrite_t
{
    uint8_t operation = 0;
    QString sItem;
    int8_t value = 0;
};

void ApplyForeignWrite(Orvo::Attributes &tree, const ForeignWrite_t &write)
{
    switch (write.operation % 4) {
    case 0: tree.SetValues({{write.sItem, int(write.value)}}, false); break;
    case 1: tree.SetValues({{write.sItem, QString::number(write.value)}}, false); break;
    case 2: tree.RemoveItem(write.sItem); break;
    default:
        tree.AddProperty(QStringLiteral("fuzzExtra%1").arg(int(write.value)), AttributeItem::SignedInteger,
                         int(write.value));
        break;
    }
}

// What the relay data holds, read with the device's own parsers: the frame fields and, for a
// heartbeat frame whose record reads, the record.
struct Expected_t
{
    bool fRelay = false;
    int8_t rssi = 0;
    bool fHeartbeat = false;
    Heartbeat_t heartbeat;
    uint16_t linkId = 0;
    bool fSecured = false;
};

Expected_t Read(const QByteArray &data)
{
    Expected_t expected;
    QString sGatewayId;
    QByteArray frame;
    expected.fRelay =
        TransmitterPacketParser::ParseGatewayRelayPayload(QStringLiteral("G"), data, sGatewayId, expected.rssi, frame);
    if (!expected.fRelay)
        return expected;
    CommandId_e command = NoCommand;
    uint16_t transactionId = 0;
    QByteArray payload;
    if (TransmitterPacketParser::ParseFramePacket(frame, command, transactionId, expected.linkId, expected.fSecured,
                                                  payload)
        && command == Heartbeat)
        expected.fHeartbeat = TransmitterPacketParser::ParseHeartbeatPayload(payload, expected.heartbeat);
    return expected;
}

struct Gateway_t
{
    QString sId;
    qint64 nHeardMs = 0;
    int rssi = 0;
    uint rfChannel = 0;
};

class Run
{
public:
    Run()
        : m_pDevice(QSharedPointer<ZeltTransmitter>::create(QSharedPointer<DummyConnector>::create(kDeviceId))),
          m_pTree(m_pDevice->GetAttributes())
    {
        m_pDevice->SetClock([this]() { return ZeltTransmitter::Now_t{Base().addMSecs(m_nNowMs), m_nNowMs}; });
        QObject::connect(m_pDevice.data(), &Device::AttributesUpdated, m_pDevice.data(),
                         [this](const QString &sFamily, const QString &sId, const ItemViewList_t &views) {
                             if (!m_fRelaying)
                                 return;
                             ++m_nDeviceUpdates;
                             m_sFamily = sFamily;
                             m_sId = sId;
                             m_views += views;
                         });
        QObject::connect(m_pTree.data(), &Orvo::Attributes::AttributesUpdated, m_pDevice.data(),
                         [this](const QString &, const ItemViewList_t &views) {
                             if (!m_fRelaying)
                                 return;
                             ++m_nTreeUpdates;
                             m_views += views;
                         });
        m_items = m_pTree->GetMap().keys();
    }

    ~Run()
    {
        // The tree's queued updates go out to a device that is still there.
        QCoreApplication::sendPostedEvents();
    }

    void Relay(uint8_t gateway, const QByteArray &data, uint rfChannel)
    {
        const Expected_t expected = Read(data);
        const QString &sGatewayId = kGateways[gateway & 3];
        const auto pPayload = QSharedPointer<Zelt::DevicePayload>::create();
        pPayload->type = Zelt::DevicePayload::Relay;
        pPayload->sourceId = sGatewayId;
        pPayload->targetId = kDeviceId;
        pPayload->destinationIds = QStringList{kDeviceId};
        pPayload->data = data;
        pPayload->settings.insert(Zelt::DevicePayload::Settings::sRfChannel, rfChannel);

        const QVariantMap before = m_pTree->GetMap();
        m_views.clear();
        m_nDeviceUpdates = m_nTreeUpdates = 0;
        m_fRelaying = true;
        m_pDevice->RequestSendDevicePayload(pPayload);
        m_fRelaying = false;
        const QVariantMap after = m_pTree->GetMap();

        const bool fAccepted = expected.fHeartbeat && IsNewCounter(expected.heartbeat.heartbeatCounter);
        if (fAccepted)
            m_wLastCounter = expected.heartbeat.heartbeatCounter;
        CheckUpdate(fAccepted, before, after);
        if (fAccepted)
            CheckAgainstFreshMapping(expected, before, after);
        else
            FUZZ_CHECK(Utils::IsSameValue(WithoutRssi(before), WithoutRssi(after)));
        if (expected.fRelay)
            NoteHeard(sGatewayId, expected.rssi, rfChannel & 0xFFu);
        if (expected.fRelay && m_foreignWrites.isEmpty())
            CheckRssi(after);
        // Between relays, as the device's thread would: the tree's queued updates go out.
        QCoreApplication::sendPostedEvents();
    }

    void ForeignWrite(uint8_t operation, uint8_t item, uint8_t value)
    {
        const ForeignWrite_t write{operation, m_items.at(item % m_items.size()), static_cast<int8_t>(value)};
        ApplyForeignWrite(*m_pTree, write);
        m_foreignWrites.append(write);
    }

    void Advance(qint64 nMs) { m_nNowMs += nMs; }

private:
    static QDateTime Base() { return QDateTime(QDate(2026, 5, 1), QTime(20, 0), Qt::UTC); }

    // As the device takes a counter: higher than the last, or at least three lower (a wrap or a
    // restart); the copies that other gateways relay, and late ones, are dropped.
    bool IsNewCounter(uint16_t counter) const
    {
        const int nCounter = counter;
        const int nLast = m_wLastCounter;
        return nCounter > nLast || nLast - nCounter >= 3;
    }

    void CheckUpdate(bool fAccepted, const QVariantMap &before, const QVariantMap &after)
    {
        if (fAccepted) {
            FUZZ_CHECK(m_nDeviceUpdates == 1 && m_nTreeUpdates == 0);
            FUZZ_CHECK(
                m_sFamily
                == after.value(DeviceAttributes::Item::sFamily).toMap().value(QStringLiteral("value")).toString());
            FUZZ_CHECK(m_sId == m_pDevice->GetId());
            FUZZ_CHECK(!m_views.isEmpty() && m_views.last().item == Item::sRssiList);
        } else {
            FUZZ_CHECK(m_nDeviceUpdates == 0 && m_nTreeUpdates <= 1);
        }
        QHash<QString, QVariant> last;
        for (const AttributeItem::ItemView_t &view : std::as_const(m_views)) {
            FUZZ_CHECK(view.path.isEmpty());
            last.insert(view.item, view.value);
        }
        for (auto it = last.cbegin(); it != last.cend(); ++it) {
            if (it.key() == Item::sRssiList) {
                FUZZ_CHECK(fAccepted);
                FUZZ_CHECK(Utils::IsSameValue(it.value(), after.value(Item::sRssiList)));
                continue;
            }
            FUZZ_CHECK(after.contains(it.key()));
            FUZZ_CHECK(!Utils::IsSameValue(before.value(it.key()), after.value(it.key())));
            FUZZ_CHECK(Utils::IsSameValue(it.value(), after.value(it.key())));
        }
        QSet<QString> keys(before.keyBegin(), before.keyEnd());
        keys.unite(QSet<QString>(after.keyBegin(), after.keyEnd()));
        for (const QString &sItem : std::as_const(keys)) {
            if (sItem == Item::sRssiList && !fAccepted)
                continue;
            if (!Utils::IsSameValue(before.value(sItem), after.value(sItem)))
                FUZZ_CHECK(last.contains(sItem));
        }
    }

    // The same record mapped by a fresh mapping into a fresh tree with the same writes of other code.
    void CheckAgainstFreshMapping(const Expected_t &expected, const QVariantMap &before, const QVariantMap &after)
    {
        Orvo::Attributes fresh(Pristine());
        for (const ForeignWrite_t &write : std::as_const(m_foreignWrites))
            ApplyForeignWrite(fresh, write);
        HeartbeatMapping mapping(fresh);
        ItemViewList_t views;
        mapping.Apply(expected.heartbeat, expected.fSecured, expected.linkId, Base().addMSecs(m_nNowMs), views);
        QVariantMap reference = WithoutRssi(fresh.GetMap());
        QVariantMap mapped = WithoutRssi(after);
        const QString &sSide = Item::sFirmwareSideVersion;
        if (mapped.contains(sSide) && reference.contains(sSide)) {
            const QString sValue = QStringLiteral("value");
            const QVariant side = mapped.value(sSide).toMap().value(sValue);
            if (expected.heartbeat.firmwareVersionRevision != 0) {
                FUZZ_CHECK(Utils::IsSameValue(side, reference.value(sSide).toMap().value(sValue)));
            } else {
                const uint nBefore = before.value(sSide).toMap().value(sValue).toUInt();
                FUZZ_CHECK(Utils::IsSameValue(side, QVariant(QString::number(nBefore))));
            }
            mapped.remove(sSide);
            reference.remove(sSide);
        }
        FUZZ_CHECK(Utils::IsSameValue(QVariant(mapped), QVariant(reference)));
    }

    void NoteHeard(const QString &sGatewayId, int8_t rssi, uint rfChannel)
    {
        bool fFound = false;
        for (Gateway_t &gateway : m_heard) {
            if (gateway.sId == sGatewayId) {
                gateway = {sGatewayId, m_nNowMs, rssi, rfChannel};
                fFound = true;
            }
        }
        if (!fFound)
            m_heard.append({sGatewayId, m_nNowMs, rssi, rfChannel});
        m_heard.removeIf([this](const Gateway_t &gateway) {
            return m_nNowMs - gateway.nHeardMs > ZeltTransmitter::s_nRssiExpiryMs;
        });
    }

    void CheckRssi(const QVariantMap &after)
    {
        // A gateway at -128 dBm, the reading below every real one, is never the best: with nothing
        // better, no gateway is.
        QStringList ids;
        Gateway_t best{QString(), 0, -128, 0};
        for (const Gateway_t &gateway : std::as_const(m_heard)) {
            ids.append(gateway.sId);
            if (gateway.rssi > best.rssi)
                best = gateway;
        }
        FUZZ_CHECK(m_pTree->GetIdsList(Item::sRssiList) == ids);
        const QString sValue = QStringLiteral("value");
        FUZZ_CHECK(after.value(Item::sMaxRssi).toMap().value(sValue).toInt() == best.rssi);
        FUZZ_CHECK(after.value(Item::sMaxRssiGatewayId).toMap().value(sValue).toString() == best.sId);
        FUZZ_CHECK(after.value(Item::sMaxRssiGatewayRfChannel).toMap().value(sValue).toUInt() == best.rfChannel);
        for (const Gateway_t &gateway : std::as_const(m_heard)) {
            const AttributeItem::NestedItems_t path{{Item::sRssiList, gateway.sId}};
            FUZZ_CHECK(m_pTree->GetValue(path, Item::RssiMap::sRssi).toInt() == gateway.rssi);
            FUZZ_CHECK(m_pTree->GetValue(path, Item::RssiMap::sRfChannel).toUInt() == gateway.rfChannel);
            FUZZ_CHECK(m_pTree->GetValue(path, Item::RssiMap::sTimestamp).toDateTime()
                       == Base().addMSecs(gateway.nHeardMs));
        }
    }

    // The tree of a transmitter before its first relay.
    static const Orvo::Attributes &Pristine()
    {
        static const auto pDevice =
            QSharedPointer<ZeltTransmitter>::create(QSharedPointer<DummyConnector>::create(kDeviceId));
        return *pDevice->GetAttributes();
    }

    const QSharedPointer<ZeltTransmitter> m_pDevice;
    const QSharedPointer<Orvo::Attributes> m_pTree;
    QStringList m_items;
    qint64 m_nNowMs = 1000000;
    uint16_t m_wLastCounter = 0;
    QList<ForeignWrite_t> m_foreignWrites;
    QList<Gateway_t> m_heard;
    bool m_fRelaying = false;
    int m_nDeviceUpdates = 0;
    int m_nTreeUpdates = 0;
    QString m_sFamily;
    QString m_sId;
    ItemViewList_t m_views;
};

QByteArray RelayData(const QByteArray &frame, uint8_t rssi)
{
    QByteArray data;
    data.append('\x01');
    data.append(static_cast<char>(rssi));
    data += frame;
    data.append(2, '\0');
    return data;
}

class Reader
{
public:
    explicit Reader(const QByteArray &bytes) : m_bytes(bytes) {}
    bool AtEnd() const { return m_nAt >= m_bytes.size(); }
    uint8_t Byte() { return AtEnd() ? 0 : static_cast<uint8_t>(m_bytes.at(m_nAt++)); }
    QByteArray Bytes(qsizetype nCount)
    {
        const QByteArray bytes = m_bytes.mid(m_nAt, nCount);
        m_nAt += bytes.size();
        return bytes;
    }

private:
    const QByteArray &m_bytes;
    qsizetype m_nAt = 0;
};

} // namespace

SONAVIK_FUZZ_TARGET(input, size)
{
    (void)size;
    RezizeFuzz::EnsureApplication();
    static const QByteArray typical = TypicalPayload();
    Run run;
    QByteArray last = typical;
    Reader reader(input);
    uint16_t transactionId = 1;
    while (!reader.AtEnd()) {
        const uint8_t head = reader.Byte();
        const uint8_t gateway = (head >> 2) & 3;
        const bool fSecured = (head & 0x10) != 0;
        run.Advance(qint64(head >> 5) * 1700);
        switch (head & 3) {
        case 0:
        case 1: {
            const uint8_t rssi = reader.Byte();
            const uint16_t linkId = static_cast<uint16_t>(reader.Byte() * 0x0101);
            const uint8_t count = reader.Byte();
            QByteArray payload;
            if ((head & 3) == 0) {
                payload = reader.Bytes(count);
            } else {
                payload = last;
                bool fCounterNamed = false;
                for (int i = 0; i < count && !reader.AtEnd(); ++i) {
                    const uint8_t offset = reader.Byte();
                    const uint8_t value = reader.Byte();
                    if (payload.isEmpty())
                        break;
                    const qsizetype index = offset % payload.size();
                    payload[index] = static_cast<char>(value);
                    fCounterNamed = fCounterNamed || index == 79 || index == 80;
                }
                if (!fCounterNamed && payload.size() > 80) {
                    const uint16_t counter = static_cast<uint16_t>(
                        ((static_cast<uint8_t>(payload.at(79)) << 8) | static_cast<uint8_t>(payload.at(80))) + 1);
                    payload[79] = static_cast<char>(counter >> 8);
                    payload[80] = static_cast<char>(counter & 0xFF);
                }
            }
            last = payload;
            const QByteArray frame = TransmitterPacketBuilder::BuildFramePacket(Heartbeat, payload, kTransmitterId, 0,
                                                                                transactionId++, linkId, fSecured);
            run.Relay(gateway, RelayData(frame, rssi), rssi % 16);
            break;
        }
        case 2: {
            const uint8_t length = reader.Byte();
            run.Relay(gateway, reader.Bytes(length), length % 16);
            break;
        }
        default: {
            const uint8_t operation = reader.Byte();
            const uint8_t item = reader.Byte();
            const uint8_t value = reader.Byte();
            run.ForeignWrite(operation, item, value);
            break;
        }
        }
    }
}
