// Heartbeat records in both layouts and the UI feature bit mask they carry.

#include "FuzzSupport.h"

#include "devices/zelt/TransmitterPacketParser.h"

using namespace Orvo::Zelt;
using namespace Orvo::Zelt::TransmitterDevicePayload;
using namespace Orvo::Zelt::TransmitterDevicePayload::Packet::Payload;

namespace {

// The name field as a writer leaves it: the bytes up to the first zero, then zeros.
QByteArray NormalisedName(const QByteArray &field)
{
    const qsizetype end = field.indexOf('\0');
    if (end < 0)
        return field;
    return field.left(end) + QByteArray(field.size() - end, '\0');
}

void CheckMask(uint8_t uiType, uint32_t mask)
{
    QVariant onOff, heartbeatLed, brightnessSupported, brightness, ledsSupported, ledsMode, aux;
    const bool parsed = ParseUiFeatureMask(uiType, mask, onOff, heartbeatLed, brightnessSupported, brightness,
                                           ledsSupported, ledsMode, aux);
    FUZZ_CHECK(parsed == (uiType <= 3));
    if (!parsed || uiType == 0)
        return;
    uint32_t rebuilt = 0;
    FUZZ_CHECK(BuildUiFeatureMask(uiType, onOff, heartbeatLed, brightnessSupported, brightness, ledsSupported, ledsMode,
                                  aux, rebuilt));
    FUZZ_CHECK(rebuilt == (mask & (uiType == 1 ? 0xFFu : 0x7FFu)));
}

} // namespace

SONAVIK_FUZZ_TARGET(payload, size)
{
    Heartbeat_t heartbeat;
    if (TransmitterPacketParser::ParseHeartbeatPayload(payload, heartbeat)) {
        const uint8_t productId = static_cast<uint8_t>(payload.at(0));
        if (IsB14HeartbeatProduct(productId)) {
            FUZZ_CHECK(size >= 84);
            QByteArray expected = payload.left(84);
            expected[48] = expected[49] = expected[71] = '\0'; // not read, not carried
            expected.replace(50, 16, NormalisedName(expected.mid(50, 16)));
            FUZZ_CHECK(RawB14Heartbeat_t(heartbeat).ToByteArray() == expected);
            FUZZ_CHECK(heartbeat.batteryAveragePower == 0 && heartbeat.lowFreqRolloff == 0);
            CheckMask(heartbeat.uiType, heartbeat.uiFeatureBitMask);
        } else {
            FUZZ_CHECK(IsHv320HeartbeatProduct(productId) && size >= 85);
            QByteArray expected = payload.left(85);
            expected.replace(50, 16, NormalisedName(expected.mid(50, 16)));
            FUZZ_CHECK(RawHv320Heartbeat_t(heartbeat).ToByteArray() == expected);
            FUZZ_CHECK(heartbeat.uiType == 0 && heartbeat.uiFeatureBitMask == 0 && heartbeat.batteryTemperature == 0);
        }
        FUZZ_CHECK(heartbeat.name.size() <= 16);
    }
    if (size >= 5) {
        const auto byte = [&payload](int index) {
            return static_cast<uint32_t>(static_cast<uint8_t>(payload.at(index)));
        };
        const uint32_t mask = (byte(1) << 24) | (byte(2) << 16) | (byte(3) << 8) | byte(4);
        CheckMask(static_cast<uint8_t>(byte(0)), mask);
    }
}
