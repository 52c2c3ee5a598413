// Heartbeat records in both layouts, read by the parser and by a heartbeat reader, and the UI feature
// bit mask they carry.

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

// Whether two records hold the same fields (between them the two layouts write every field).
bool SameRecord(const Heartbeat_t &a, const Heartbeat_t &b)
{
    return RawB14Heartbeat_t(a).ToByteArray() == RawB14Heartbeat_t(b).ToByteArray()
           && RawHv320Heartbeat_t(a).ToByteArray() == RawHv320Heartbeat_t(b).ToByteArray() && a.name == b.name
           && a.heartbeatCounter == b.heartbeatCounter;
}

// A heartbeat reader gives what the parser gives, payload after payload: the input, the input with
// another counter (bytes 79 and 80 in both layouts), that with one more byte changed (the one its
// last byte names), the input again.
void CheckReader(const QByteArray &payload)
{
    QByteArray counted = payload;
    if (counted.size() > 80) {
        counted[79] = static_cast<char>(counted.at(79) ^ 0x01);
        counted[80] = static_cast<char>(counted.at(80) ^ 0x80);
    }
    QByteArray changed = counted;
    if (!changed.isEmpty()) {
        const qsizetype index = static_cast<uint8_t>(changed.back()) % changed.size();
        changed[index] = static_cast<char>(changed.at(index) ^ 0x10);
    }
    HeartbeatReader reader;
    for (const QByteArray &each : {payload, counted, changed, payload}) {
        Heartbeat_t parsed;
        Heartbeat_t read;
        const bool fParsed = TransmitterPacketParser::ParseHeartbeatPayload(each, parsed);
        FUZZ_CHECK(reader.Read(each, read) == fParsed);
        FUZZ_CHECK(SameRecord(read, parsed));
    }
}

} // namespace

SONAVIK_FUZZ_TARGET(payload, size)
{
    CheckReader(payload);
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
