#pragma once

// Test data of the Zelt transmitter side: heartbeat records with every field set, their frames, the
// relay payloads a gateway hands up for them, and a reader of the frames the transmitter side sends.
// Header only; the test programs that include it link orvo_zelt.

#include "devices/zelt/DevicePayload.h"
#include "devices/zelt/GatewayPacketBuilder.h"
#include "devices/zelt/TransmitterPacketBuilder.h"
#include "devices/zelt/TransmitterPacketParser.h"

#include <QByteArray>
#include <QSharedPointer>
#include <QString>

#include <cstdint>

namespace ZeltTest {

using Heartbeat_t = Orvo::Zelt::TransmitterDevicePayload::Packet::Payload::Heartbeat_t;

// A heartbeat of a B14 (product 3) with every field distinct and inside the limits the mapping
// derives for it; tests change the fields they look at.
inline Heartbeat_t TypicalHeartbeat(uint8_t productId = 3, uint16_t counter = 10)
{
    Heartbeat_t heartbeat;
    heartbeat.productId = productId;
    heartbeat.firmwareVersionMajor = 1;
    heartbeat.firmwareVersionMinor = 4;
    heartbeat.firmwareVersionRevision = productId == 1 ? 0 : 2;
    heartbeat.firmwareSideVersion = productId == 1 ? 5 : 0;
    heartbeat.hardwareVersionMajor = 3;
    heartbeat.hardwareVersionMinor = 1;
    heartbeat.lastRssi = -50;
    heartbeat.statusBits = 0x01 | 0x04 | 0x08 | 0x20; // power on, muted, charging, locked
    heartbeat.batteryVoltage = 3700;
    heartbeat.resetCode = 2;
    heartbeat.hardwareFeatures = 6;
    heartbeat.audioMicGain = productId == 1 ? 30 : -3;
    heartbeat.rfModemChannel = 7;
    heartbeat.rfModemPowerInner = 8;
    heartbeat.ledEnable = 1;
    heartbeat.sleepWakeInterval = 2000;
    heartbeat.sleepWakeDuration = 50;
    heartbeat.frequency = 470125;
    heartbeat.frequencyMin = 470000;
    heartbeat.frequencyMax = 542000;
    heartbeat.frequencyStep = 25;
    heartbeat.groupMask = 0x0005;
    heartbeat.uiFeatureBitMask =
        productId == 1 ? 0 : 0x2B6; // on/off 2, LEDs mode 1, heartbeat LED, both supported, aux 2
    heartbeat.paPowerCount = 3;
    heartbeat.paPowerSelected = 2;
    heartbeat.paPowerLevel1 = 11;
    heartbeat.paPowerLevel2 = 12;
    heartbeat.paPowerLevel3 = 13;
    heartbeat.paPowerLevel4 = 14;
    heartbeat.paPowerLevel5 = 15;
    heartbeat.compandingTableAvailable = productId == 1 ? 4 : 0;
    heartbeat.compandingTableSelected = productId == 1 ? 1 : 0;
    heartbeat.name = QStringLiteral("Lead vocal");
    heartbeat.uiType = productId == 1 ? 0 : 2;
    heartbeat.batteryStateOfCharge = 87;
    heartbeat.batteryAverageCurrent = -350;
    heartbeat.batteryTemperature = productId == 1 ? 0 : 26;
    heartbeat.batteryAveragePower = productId == 1 ? 1234 : 0;
    heartbeat.batteryDesignedCapacity = 2000;
    heartbeat.batteryFullAvailableCapacity = 1900;
    heartbeat.batteryRemainingCapacity = 1500;
    heartbeat.rfModemPowerOuter = 9;
    heartbeat.heartbeatCounter = counter;
    heartbeat.mcuTemperature = 36;
    heartbeat.faultCounter = 4;
    heartbeat.lowFreqRolloff = productId == 1 ? 0x1D : 0; // available 3, selected 5
    return heartbeat;
}

// The heartbeat as the transmitter sends it (source id = transmitter id).
inline QByteArray HeartbeatFrame(const Heartbeat_t &heartbeat, uint16_t transmitterId, uint16_t linkId = 0,
                                 bool fSecured = false)
{
    return Orvo::Zelt::TransmitterPacketBuilder::BuildHeartbeatFramePacket(heartbeat, transmitterId, 0, 1, linkId,
                                                                           fSecured);
}

// The data of a relay payload: the payload of the gateway's transmitter reply message for a frame.
inline QByteArray RelayData(const QByteArray &frame, int8_t rssi)
{
    const QByteArray packet = Orvo::Zelt::GatewayPacketBuilder::BuildTransmitterReplyMessagePacket(frame, 1, rssi);
    // Between the 8-byte packet header and the 2-byte CRC.
    return packet.mid(8, packet.size() - 10);
}

// The relay payload a gateway emits for a frame it heard.
inline Orvo::DevicePayload::Ptr_t Relay(const QString &sGatewayId, const QString &sTransmitterId,
                                        const QByteArray &frame, int8_t rssi, uint rfChannel = 5)
{
    const auto pPayload = QSharedPointer<Orvo::Zelt::DevicePayload>::create();
    pPayload->type = Orvo::Zelt::DevicePayload::Relay;
    pPayload->sourceId = sGatewayId;
    pPayload->targetId = sTransmitterId;
    pPayload->destinationIds = QStringList{sTransmitterId};
    pPayload->data = RelayData(frame, rssi);
    pPayload->settings.insert(Orvo::Zelt::DevicePayload::Settings::sRfChannel, rfChannel);
    return pPayload;
}

// A frame sent by the transmitter side, read back.
struct SentFrame
{
    bool fParsed = false;
    Orvo::Zelt::TransmitterDevicePayload::CommandId_e command{};
    uint16_t transactionId = 0;
    uint16_t linkId = 0;
    bool fSecured = false;
    uint16_t destinationId = 0;
    QByteArray payload;
};

inline SentFrame ReadFrame(const QByteArray &frame)
{
    SentFrame sent;
    sent.fParsed = Orvo::Zelt::TransmitterPacketParser::ParseFramePacket(frame, sent.command, sent.transactionId,
                                                                         sent.linkId, sent.fSecured, sent.payload);
    if (frame.size() >= 10)
        sent.destinationId = static_cast<uint16_t>((uint8_t(frame.at(8)) << 8) | uint8_t(frame.at(9)));
    return sent;
}

} // namespace ZeltTest
