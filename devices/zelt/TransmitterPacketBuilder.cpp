/*
 * Turns a command and its values into the bytes of one transmitter frame. Control runs in layers:
 * a frame builder checks the destination where the command needs it, a payload function encodes
 * the values, and BuildFramePacket puts a plain or secured header in front and hands both to the
 * shared framing helper. No state is kept between calls, so ids, link id and the secured flag
 * travel through each layer as arguments. Values arrive as QVariant and are cut to the width of
 * their wire field by masking. A refused command comes back as an empty array, whereas a command
 * without payload still yields a frame.
 */
#include "devices/zelt/TransmitterPacketBuilder.h"
#include "devices/WireCodec.h"

#include "core/Utils.h"

#include <QHash>

#include <cstring>

namespace Orvo {
namespace Zelt {

using namespace TransmitterDevicePayload;
using namespace TransmitterDevicePayload::Packet::Payload;
using namespace Wire;

namespace {

// Shared by the power and mute mode payloads. The result has one byte even when the value is 0, so
// it is never mistaken for an empty payload. Higher bits are dropped without a warning: 257
// (0x101) is sent as 1.
QByteArray OneBytePayload(const QVariant &value)
{
    return QByteArray(1, static_cast<char>(ToUnsigned(value) & 0xFF));
}

} // namespace

// ---- Frames ----

QByteArray TransmitterPacketBuilder::BuildFrameHeader(Header_t *header, CommandId_e command, uint32_t payloadLength,
                                                      uint16_t sourceId, uint16_t destinationId, uint16_t transactionId,
                                                      uint16_t linkId, bool secured)
{
    // Frames carry only the low 8 bits of their length.
    const uint8_t length = static_cast<uint8_t>((payloadLength + Constants_t::nFramingLength) & 0xFF);
    // Both header layouts are copied through this buffer, so each struct must hold exactly
    // nHeaderLength contiguous bytes. A change to either layout has to keep that size, or the
    // memcpy calls below would cut the header short or read past its end.
    uint8_t bytes[Constants_t::nHeaderLength];
    // The two layouts share the size but not the fields. The secured one finds room for its two
    // link-id bytes by storing length and command in one byte each, where the plain one gives them
    // 16-bit fields. The link id is used in the secured layout only; a plain frame ignores the
    // argument.
    if (secured) {
        SecuredHeader_t securedHeader;
        securedHeader.type = SecuredFrame;
        // Placeholder, like linkIdLow below; ScrambleLinkId overwrites both once the ids are in
        // place.
        securedHeader.linkIdHigh = 0;
        securedHeader.length = length;
        securedHeader.protocol = Constants_t::ucProtocolByte;
        securedHeader.transactionId.Set(transactionId);
        securedHeader.sourceId.Set(sourceId);
        securedHeader.destinationId.Set(destinationId);
        securedHeader.linkIdLow = 0;
        // Only the low byte of the command fits here, so two commands that differ only in their
        // high byte would look the same in a secured frame.
        securedHeader.commandId = static_cast<uint8_t>(static_cast<uint16_t>(command) & 0xFF);
        // Must come after the transaction and destination ids are set, because the scrambling
        // reads them back from the header. Run earlier, it would mix in whatever those fields held
        // before.
        ScrambleLinkId(&securedHeader, linkId);
        std::memcpy(bytes, &securedHeader, sizeof(bytes));
    } else {
        Header_t plainHeader;
        plainHeader.type = PlainFrame;
        // The field is 16 bits wide, but the value was already reduced to 8 bits above, so it
        // stays within 0 to 255 in both layouts.
        plainHeader.length.Set(length);
        plainHeader.protocol = Constants_t::ucProtocolByte;
        plainHeader.transactionId.Set(transactionId);
        plainHeader.sourceId.Set(sourceId);
        plainHeader.destinationId.Set(destinationId);
        plainHeader.commandId.Set(static_cast<uint16_t>(command));
        std::memcpy(bytes, &plainHeader, sizeof(bytes));
    }
    // The output header is optional. For a secured frame it receives the secured layout's bytes
    // even though its type is Header_t, so the caller must read it according to the flag it passed
    // in.
    if (header)
        std::memcpy(header, bytes, sizeof(bytes));
    // This constructor copies the bytes, so the result stays valid after the local buffer is gone.
    return QByteArray(reinterpret_cast<const char *>(bytes), sizeof(bytes));
}

// XORs the link id with both ids and stores the result split into high and low byte. With link id
// 0x1234, transaction 0x0001 and destination 0x00FF the result is 0x12CA, stored as 0x12 and 0xCA.
// XOR undoes itself, so applying the same two ids to 0x12CA gives 0x1234 again. Changing either id
// in the header afterwards makes the stored link id unrecoverable from that header, so scramble
// again after such a change.
void TransmitterPacketBuilder::ScrambleLinkId(SecuredHeader_t *header, uint16_t linkId)
{
    if (!header)
        return;
    const uint16_t transactionId = header->transactionId.Value();
    const uint16_t destinationId = header->destinationId.Value();
    const uint16_t scrambled = static_cast<uint16_t>(linkId ^ transactionId ^ destinationId);
    header->linkIdHigh = static_cast<uint8_t>(scrambled >> 8);
    header->linkIdLow = static_cast<uint8_t>(scrambled & 0xFF);
}

QByteArray TransmitterPacketBuilder::BuildFramePacket(CommandId_e command, const QByteArray &payload, uint16_t sourceId,
                                                      uint16_t destinationId, uint16_t transactionId, uint16_t linkId,
                                                      bool secured)
{
    // The payload size goes into the header, so the payload must be final at this point. No header
    // struct is needed here, only the bytes.
    const QByteArray header = BuildFrameHeader(nullptr, command, static_cast<uint32_t>(payload.size()), sourceId,
                                               destinationId, transactionId, linkId, secured);
    return Constants_t::crcFraming.FrameWithoutCrc(header, payload);
}

// ---- Commands ----

QByteArray TransmitterPacketBuilder::BuildIdentifyMeFramePacket(uint16_t sourceId, uint16_t destinationId,
                                                                uint16_t transactionId, uint16_t linkId, bool secured)
{
    // The destination check lives in this wrapper only. BuildIdentifyMePacket builds the frame for
    // whatever destination it is given, so a caller that uses it directly has to do its own check.
    if (IsBroadcastGroupId(destinationId)) {
        Utils::LogWarning(
            {QStringLiteral("Cannot request identification for a broadcast group id"), QString::number(destinationId)});
        return QByteArray();
    }
    return BuildIdentifyMePacket(sourceId, destinationId, transactionId, linkId, secured);
}

QByteArray TransmitterPacketBuilder::BuildIdentifyMePacket(uint16_t sourceId, uint16_t destinationId,
                                                           uint16_t transactionId, uint16_t linkId, bool secured)
{
    return BuildFramePacket(IdentifyMe, BuildIdentifyMePayload(), sourceId, destinationId, transactionId, linkId,
                            secured);
}

// Matches the key exactly, including case. On a miss propertyId keeps the caller's value, so the
// return value must be checked before using it.
bool TransmitterPacketBuilder::GetConfigSetPropertyId(const QString &key, PropertyId_e &propertyId)
{
    // Built once, on the first call, and only read afterwards. A property added here also needs a
    // case in BuildConfigSetPropertyPayload, which decides how many bytes its value takes.
    static const QHash<QString, PropertyId_e> s_properties = {
        {QStringLiteral("sleepWakeInterval"), SleepWakeIntervalProperty},
        {QStringLiteral("sleepWakeDuration"), SleepWakeDurationProperty},
        {QStringLiteral("paPowerSelected"), PaPowerSelectedProperty},
        {QStringLiteral("rfModemChannel"), RfModemChannelProperty},
        {QStringLiteral("audioMicGain"), AudioMicGainProperty},
        {QStringLiteral("groupMask"), GroupMaskProperty},
        {QStringLiteral("debugFunction"), DebugFunctionProperty},
        {QStringLiteral("frequency"), FrequencyProperty},
        {QStringLiteral("compandingTableSelected"), CompandingTableSelectedProperty},
        {QStringLiteral("lowFreqRolloffSelected"), LowFreqRolloffSelectedProperty},
        {QStringLiteral("uiFeatureBitMask"), UiFeatureBitMaskProperty},
    };
    const auto found = s_properties.constFind(key);
    if (found == s_properties.constEnd())
        return false;
    propertyId = found.value();
    return true;
}

QByteArray TransmitterPacketBuilder::BuildConfigSetFramePacket(const QString &key, const QVariant &value,
                                                               ProductId_e productId, uint16_t sourceId,
                                                               uint16_t destinationId, uint16_t transactionId,
                                                               uint16_t linkId, bool secured)
{
    if (IsBroadcastGroupId(destinationId)) {
        Utils::LogWarning(
            {QStringLiteral("Cannot set Config value for a broadcast group id"), key, QString::number(destinationId)});
        return QByteArray();
    }
    // The name has to be handled before the lookup, since the table has no entry for it and would
    // report it as unknown. This is also the only branch that uses productId.
    if (key == QLatin1String("name"))
        return BuildConfigSetNamePacket(value, productId, sourceId, destinationId, transactionId, linkId, secured);
    // The initial value is never sent: a failed lookup returns before it could be used, and a
    // successful one replaces it.
    PropertyId_e propertyId = AudioMicGainProperty;
    if (!GetConfigSetPropertyId(key, propertyId))
        return QByteArray();
    return BuildConfigSetPropertyPacket(propertyId, value, sourceId, destinationId, transactionId, linkId, secured);
}

QByteArray TransmitterPacketBuilder::BuildConfigSetNamePacket(const QVariant &name, ProductId_e productId,
                                                              uint16_t sourceId, uint16_t destinationId,
                                                              uint16_t transactionId, uint16_t linkId, bool secured)
{
    const QByteArray payload = BuildConfigSetNamePayload(productId, name);
    // An empty payload means that the product was refused. Without this check BuildFramePacket
    // would still wrap it into a ConfigSet frame with nothing in it.
    if (payload.isEmpty())
        return QByteArray();
    return BuildFramePacket(ConfigSet, payload, sourceId, destinationId, transactionId, linkId, secured);
}

QByteArray TransmitterPacketBuilder::BuildConfigSetPropertyPacket(PropertyId_e propertyId, const QVariant &value,
                                                                  uint16_t sourceId, uint16_t destinationId,
                                                                  uint16_t transactionId, uint16_t linkId, bool secured)
{
    return BuildFramePacket(ConfigSet, BuildConfigSetPropertyPayload(propertyId, value), sourceId, destinationId,
                            transactionId, linkId, secured);
}

// Two link ids pass through here: newLinkId is the value to store and travels in the payload,
// while linkId goes into the header of a secured frame. Swapping them would still compile.
QByteArray TransmitterPacketBuilder::BuildLinkIdSetFramePacket(const QVariant &newLinkId, const QVariant &rfChannel,
                                                               uint16_t sourceId, uint16_t destinationId,
                                                               uint16_t transactionId, uint16_t linkId, bool secured)
{
    if (IsBroadcastGroupId(destinationId)) {
        Utils::LogWarning(
            {QStringLiteral("Cannot set LinkId value for a broadcast group id"), QString::number(destinationId)});
        return QByteArray();
    }
    return BuildLinkIdSetPacket(newLinkId, rfChannel, sourceId, destinationId, transactionId, linkId, secured);
}

QByteArray TransmitterPacketBuilder::BuildLinkIdSetPacket(const QVariant &newLinkId, const QVariant &rfChannel,
                                                          uint16_t sourceId, uint16_t destinationId,
                                                          uint16_t transactionId, uint16_t linkId, bool secured)
{
    return BuildFramePacket(LinkIdSet, BuildLinkIdSetPayload(newLinkId, rfChannel), sourceId, destinationId,
                            transactionId, linkId, secured);
}

QByteArray TransmitterPacketBuilder::BuildPowerModeSetFramePacket(const QVariant &powerMode, uint16_t sourceId,
                                                                  uint16_t destinationId, uint16_t transactionId,
                                                                  uint16_t linkId, bool secured)
{
    // There is no destination check, unlike in the identify, config and link id builders, so group
    // ids pass straight through.
    return BuildPowerModeSetPacket(powerMode, sourceId, destinationId, transactionId, linkId, secured);
}

QByteArray TransmitterPacketBuilder::BuildPowerModeSetPacket(const QVariant &powerMode, uint16_t sourceId,
                                                             uint16_t destinationId, uint16_t transactionId,
                                                             uint16_t linkId, bool secured)
{
    return BuildFramePacket(PowerModeSet, BuildPowerModeSetPayload(powerMode), sourceId, destinationId, transactionId,
                            linkId, secured);
}

QByteArray TransmitterPacketBuilder::BuildMuteModeSetFramePacket(const QVariant &muteMode, uint16_t sourceId,
                                                                 uint16_t destinationId, uint16_t transactionId,
                                                                 uint16_t linkId, bool secured)
{
    return BuildMuteModeSetPacket(muteMode, sourceId, destinationId, transactionId, linkId, secured);
}

QByteArray TransmitterPacketBuilder::BuildMuteModeSetPacket(const QVariant &muteMode, uint16_t sourceId,
                                                            uint16_t destinationId, uint16_t transactionId,
                                                            uint16_t linkId, bool secured)
{
    return BuildFramePacket(MuteModeSet, BuildMuteModeSetPayload(muteMode), sourceId, destinationId, transactionId,
                            linkId, secured);
}

QByteArray TransmitterPacketBuilder::BuildHeartbeatFramePacket(const Heartbeat_t &heartbeat, uint16_t sourceId,
                                                               uint16_t destinationId, uint16_t transactionId,
                                                               uint16_t linkId, bool secured)
{
    QByteArray payload;
    // The product id inside the heartbeat, not an argument, picks the raw layout, so it must be
    // set before the call. Each raw type converts the common Heartbeat_t into its own byte form.
    if (IsB14HeartbeatProduct(heartbeat.productId)) {
        payload = RawB14Heartbeat_t(heartbeat).ToByteArray();
    } else if (IsHv320HeartbeatProduct(heartbeat.productId)) {
        payload = RawHv320Heartbeat_t(heartbeat).ToByteArray();
    } else {
        Utils::LogWarning({QStringLiteral("Cannot build heartbeat packet for ZELT transmitter product id"),
                           QString::number(heartbeat.productId)});
        return QByteArray();
    }
    return BuildFramePacket(Heartbeat, payload, sourceId, destinationId, transactionId, linkId, secured);
}

// ---- Payloads ----

QByteArray TransmitterPacketBuilder::BuildConfigSetNamePayload(ProductId_e productId, const QVariant &name)
{
    // Only these three products get a name payload. The empty result is what
    // BuildConfigSetNamePacket tests to give up on the frame.
    if (productId != Hv320 && productId != HvB14 && productId != HvKv70) {
        Utils::LogDebug({QStringLiteral("Cannot build config set name payload for ZELT transmitter product id"),
                         QString::number(static_cast<uint>(productId))});
        return QByteArray();
    }
    // The whole array is sent whatever the length of the name, so ConvertAndFill has to set every
    // byte of it. The payload therefore always has 1 + nNameLength bytes, even for an empty name.
    uint8_t field[Constants_t::nNameLength];
    Utils::ConvertAndFill(name.toString(), field, sizeof(field));
    QByteArray payload;
    payload.reserve(1 + sizeof(field));
    payload.append(static_cast<char>(NameProperty));
    payload.append(reinterpret_cast<const char *>(field), sizeof(field));
    return payload;
}

QByteArray TransmitterPacketBuilder::BuildConfigSetPropertyPayload(PropertyId_e propertyId, const QVariant &value)
{
    QByteArray payload;
    payload.append(static_cast<char>(propertyId));
    const uint64_t number = ToUnsigned(value);
    // The property decides the width of the value: one, two or four bytes after the id byte. Bits
    // beyond that width are dropped silently, so 300 (0x12C) for a one-byte property is sent as
    // 0x2C, which is 44. Range checks belong before this call.
    switch (propertyId) {
    case AudioMicGainProperty:
    case RfModemChannelProperty:
    case UnusedProperty3:
    case PaPowerSelectedProperty:
    case CompandingTableSelectedProperty:
    case LowFreqRolloffSelectedProperty:
    case DebugFunctionProperty: payload.append(static_cast<char>(number & 0xFF)); break;
    case SleepWakeIntervalProperty:
    case SleepWakeDurationProperty: AppendBe16(payload, static_cast<uint16_t>(number & 0xFFFF)); break;
    case FrequencyProperty:
    case GroupMaskProperty:
    case UiFeatureBitMaskProperty: AppendBe32(payload, static_cast<uint32_t>(number & 0xFFFFFFFFu)); break;
    default:
        Utils::LogDebug(
            {QStringLiteral("Unknown Transmitter ConfigSet property"), QString::number(static_cast<uint>(propertyId))});
        break;
    }
    return payload;
}

// Always three bytes: 16 bits of link id, then 8 bits of channel. Larger inputs are masked, so
// link id 0x12345 goes out as 0x2345.
QByteArray TransmitterPacketBuilder::BuildLinkIdSetPayload(const QVariant &newLinkId, const QVariant &rfChannel)
{
    QByteArray payload;
    AppendBe16(payload, static_cast<uint16_t>(ToUnsigned(newLinkId) & 0xFFFF));
    payload.append(static_cast<char>(ToUnsigned(rfChannel) & 0xFF));
    return payload;
}

QByteArray TransmitterPacketBuilder::BuildIdentifyMePayload()
{
    // Empty on purpose: the command carries no data. Here emptiness does not signal a refusal, so
    // the frame is built without testing for it.
    return QByteArray();
}

QByteArray TransmitterPacketBuilder::BuildPowerModeSetPayload(const QVariant &powerMode)
{
    return OneBytePayload(powerMode);
}

QByteArray TransmitterPacketBuilder::BuildMuteModeSetPayload(const QVariant &muteMode)
{
    return OneBytePayload(muteMode);
}

} // namespace Zelt
} // namespace Orvo
