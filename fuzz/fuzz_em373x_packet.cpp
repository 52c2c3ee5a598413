// The packets of EM 3732 receivers: the header, configuration and stream reports, the service
// reply, and the receiver device that turns them into attribute values.

#include "FuzzSupport.h"
#include "RezizeFuzzSupport.h"

#include "devices/em373x/DevicePayload.h"
#include "devices/em373x/ReceiverDevice.h"
#include "devices/em373x/ReceiverPacketParser.h"
#include "lib/valuecompare/ValueCompare.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QtEndian>

#include <cstring>
#include <memory>

using namespace Orvo;
using namespace Orvo::Em373x;
using namespace Orvo::Em373x::DevicePayload::Packet;
using namespace Orvo::Em373x::DevicePayload::Packet::Payload;

namespace {

using ChannelItem = Em373x::ReceiverDevice::Attributes::Item::ChannelItem;

// One device for the whole run; its tree's own updates are queued and delivered between inputs.
Em373x::ReceiverDevice &TheDevice()
{
    RezizeFuzz::EnsureApplication();
    static const std::unique_ptr<Em373x::ReceiverDevice> pDevice = []() {
        auto pConnector = QSharedPointer<Em373x::UdpConnector>::create(QStringLiteral("10.213.0.2::5353"));
        pConnector->SetValues({{Em373x::UdpConnector::Attributes::Item::sDeviceId, QStringLiteral("a0b1c2d3e4f5")}});
        auto pNew = std::make_unique<Em373x::ReceiverDevice>(pConnector, 1);
        for (const QString &channel : pNew->GetAllChannels())
            pNew->CreateChannelAttributes(channel);
        return pNew;
    }();
    return *pDevice;
}

uint32_t Le32(const QByteArray &bytes, int offset)
{
    return qFromLittleEndian<uint32_t>(bytes.constData() + offset);
}

// The configuration record read from a payload, written back and read again, holds the same values.
void CheckConfig(const QByteArray &payload)
{
    Config_t config;
    const bool fDecoded = Config_t::FromByteArray(payload, config);
    FUZZ_CHECK(fDecoded == (payload.size() == 333));
    if (!fDecoded)
        return;
    FUZZ_CHECK(config.frequency == Le32(payload, 0));
    FUZZ_CHECK(config.userFreqBank[59] == Le32(payload, 240));
    FUZZ_CHECK(config.label.size() == 6);
    FUZZ_CHECK(config.squelchIndex == uint8_t(payload.at(309)));
    FUZZ_CHECK(config.fieldValid[Config_t::ClockIndexValid] == (payload.at(332) != 0));
    const QByteArray wire = Wire::RawToBytes(RawConfig_t(config));
    FUZZ_CHECK(wire.size() == 333);
    FUZZ_CHECK(wire.mid(297, 15) == payload.mid(297, 15));
    FUZZ_CHECK(wire.left(244) == payload.left(244));
    Config_t again;
    FUZZ_CHECK(Config_t::FromByteArray(wire, again));
    FUZZ_CHECK(Wire::RawToBytes(RawConfig_t(again)) == wire);
}

void CheckStream(const QByteArray &payload)
{
    Stream_t stream;
    const bool fDecoded = Stream_t::FromByteArray(payload, stream);
    FUZZ_CHECK(fDecoded == (payload.size() == 60));
    if (!fDecoded)
        return;
    FUZZ_CHECK(stream.frequencyMin == Le32(payload, 8) && stream.frequencyMax == Le32(payload, 12));
    FUZZ_CHECK(stream.rssiB == qFromLittleEndian<uint16_t>(payload.constData() + 27));
    const QByteArray wire = Wire::RawToBytes(RawStream_t(stream));
    FUZZ_CHECK(wire.mid(8, 10) == payload.mid(8, 10) && wire.mid(25, 9) == payload.mid(25, 9));
}

void CheckVersion(const QByteArray &payload)
{
    static const QRegularExpression version(QStringLiteral("^\\d+\\.\\d+\\.\\d+$"));
    const QString found = ReceiverPacketParser::ParseServiceCommandVersion(payload);
    if (found.isEmpty())
        return;
    FUZZ_CHECK(version.match(found).hasMatch());
    FUZZ_CHECK(QString::fromLatin1(payload.left(80)).contains(QStringLiteral("Device: ") + found));
}

// The device parses the packet: one update for every packet of a header's length, none for a
// shorter one; what it stores stays within what the schema allows.
void CheckDevice(const QByteArray &packet)
{
    Em373x::ReceiverDevice &device = TheDevice();
    int nUpdates = 0;
    const QMetaObject::Connection connection =
        QObject::connect(&device, &Orvo::Device::AttributesUpdated, [&]() { ++nUpdates; });
    device.ParsePacket(packet);
    QObject::disconnect(connection);
    FUZZ_CHECK(nUpdates == (packet.size() >= 31 ? 1 : 0));

    const auto pAttributes = device.GetAttributes();
    for (const QString &channel : device.GetAllChannels()) {
        const AttributeItem::NestedItems_t path{{QStringLiteral("channels"), channel}};
        const QString name = pAttributes->GetValue(path, ChannelItem::s_sChannelName).toString();
        FUZZ_CHECK(name.size() <= 6 && !name.contains(QLatin1Char('?')));
        const QVariant index = pAttributes->GetValue(path, ChannelItem::s_sSquelchValueIndex);
        if (index.isValid()) {
            FUZZ_CHECK(index.toUInt() < 13);
            FUZZ_CHECK(pAttributes->GetValue(path, ChannelItem::s_sSquelchValue).toInt()
                       == Constants_t::SquelchAvailableList.at(int(index.toUInt())));
        }
        const QVariant gain = pAttributes->GetValue(path, ChannelItem::s_sAudioGain);
        if (gain.isValid())
            FUZZ_CHECK(gain.toInt() >= -10 && gain.toInt() <= 18);
        const QString antenna = pAttributes->GetValue(path, ChannelItem::s_sAntennaDiversity).toString();
        FUZZ_CHECK(antenna.isEmpty() || antenna == QStringLiteral("A") || antenna == QStringLiteral("B"));
    }
    QCoreApplication::processEvents();
}

using Value_t = QPair<AttributeItem::NestedItems_t, QString>;

// The values a packet sets when the device parses it: the configuration items of its channel for a
// configuration report that decodes with a squelch index in the list, the stream items of its
// channel for a stream report that decodes, the version for a service reply that names one.
QList<Value_t> ValuesSetBy(const QByteArray &packet)
{
    Frame::Header_t header;
    QByteArray payload;
    if (!ReceiverPacketParser::ParsePacketFrame(packet, header, payload))
        return {};
    const auto channelPath = [](const char *channel) {
        return AttributeItem::NestedItems_t{{QStringLiteral("channels"), QString::fromLatin1(channel)}};
    };
    QList<Value_t> values;
    const auto addConfig = [&](const char *channel) {
        Config_t config;
        if (!Config_t::FromByteArray(payload, config) || config.squelchIndex >= Constants_t::nSquelchIndexOffset + 13)
            return;
        for (const QString &key :
             {ChannelItem::s_sFrequency, ChannelItem::s_sChannelName, ChannelItem::s_sCommandModeValueIndex,
              ChannelItem::s_sLockMode, ChannelItem::s_sAudioGain, ChannelItem::s_sSquelchValueIndex,
              ChannelItem::s_sSquelchValue, ChannelItem::s_sBoosterFeed, ChannelItem::s_sClockValueIndex,
              ChannelItem::s_sUserFreqBank})
            values.append({channelPath(channel), key});
    };
    const auto addStream = [&](const char *channel) {
        Stream_t stream;
        if (!Stream_t::FromByteArray(payload, stream))
            return;
        for (const QString &key :
             {ChannelItem::s_sAudioMute, ChannelItem::s_sAntennaDiversity, ChannelItem::s_sAudioLevelRms,
              ChannelItem::s_sPeakWarning, ChannelItem::s_sCommandStatusAf, ChannelItem::s_sCommandStatusCom})
            values.append({channelPath(channel), key});
        for (const char *antenna : {"A", "B"}) {
            AttributeItem::NestedItems_t path = channelPath(channel);
            path.append({ChannelItem::s_sAntennas, QString::fromLatin1(antenna)});
            values.append({path, Em373x::ReceiverDevice::Attributes::Item::AntennaItem::s_sRssi});
        }
    };
    switch (header.packetId) {
    case ConfigReportChannel1: addConfig("1"); break;
    case ConfigReportChannel2: addConfig("2"); break;
    case StreamReportChannel1: addStream("1"); break;
    case StreamReportChannel2: addStream("2"); break;
    case ServiceCommandReply:
        if (!ReceiverPacketParser::ParseServiceCommandVersion(payload).isEmpty())
            values.append({{}, Em373x::ReceiverDevice::Attributes::Item::DeviceItem::s_sFirmwareVersion});
        break;
    default: break;
    }
    return values;
}

// Split read: every datagram is parsed on its own. A datagram cut in two (at a point taken from the
// input) gives two packets that are never joined, and they leave nothing behind that changes what
// the whole datagram then sets.
void CheckSplit(const QByteArray &packet)
{
    Em373x::ReceiverDevice &device = TheDevice();
    const auto pAttributes = device.GetAttributes();
    const QList<Value_t> values = ValuesSetBy(packet);
    const auto snapshot = [&]() {
        QVariantList snapshot;
        for (const Value_t &value : values)
            snapshot.append(pAttributes->GetValue(value.first, value.second));
        return snapshot;
    };
    device.ParsePacket(packet);
    const QVariantList whole = snapshot();
    const qsizetype at = qsizetype(qHash(packet) % size_t(packet.size() + 1));
    device.ParsePacket(packet.left(at));
    device.ParsePacket(packet.mid(at));
    device.ParsePacket(packet);
    const QVariantList again = snapshot();
    for (qsizetype index = 0; index < whole.size(); ++index)
        FUZZ_CHECK(Utils::IsSameValue(whole.at(index), again.at(index)));
    QCoreApplication::processEvents();
}

} // namespace

SONAVIK_FUZZ_TARGET(input, size)
{
    Frame::Header_t header;
    QByteArray payload;
    const bool fFramed = ReceiverPacketParser::ParsePacketFrame(input, header, payload);
    FUZZ_CHECK(fFramed == (size >= 31));
    if (fFramed) {
        FUZZ_CHECK(header.packetId == Le32(input, 0));
        FUZZ_CHECK(header.requesterId == Le32(input, 16));
        FUZZ_CHECK(header.headerFlag == (input.at(26) != 0));
        FUZZ_CHECK(payload == input.mid(31));
    } else {
        payload = input;
    }
    // Every record is tried on whatever arrived, whatever its identifier.
    CheckConfig(payload);
    CheckStream(payload);
    CheckVersion(payload);
    CheckDevice(input);
    CheckSplit(input);

    // Work linear in the input (the bounded-work check of the Rezize targets): the payload repeated
    // to a long packet, under each of the identifiers the device parses.
    if (!RezizeFuzz::ScaleRequested(input))
        return;
    const QByteArray body = input.size() > 31 ? input.mid(31) : QByteArray(1, '\0');
    for (const uint32_t packetId :
         {uint32_t(ConfigReportChannel1), uint32_t(StreamReportChannel2), uint32_t(ServiceCommandReply)}) {
        QByteArray header = input.left(31).leftJustified(31, '\0');
        qToLittleEndian<uint32_t>(packetId, header.data());
        RezizeFuzz::CheckBoundedWork(body, body.size(), [&header](const QByteArray &bytes) {
            const QByteArray packet = header + bytes;
            TheDevice().ParsePacket(packet);
            CheckConfig(bytes);
            CheckVersion(bytes);
        });
    }
}
