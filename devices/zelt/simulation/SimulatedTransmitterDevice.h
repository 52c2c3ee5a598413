#pragma once

#include "devices/DummyConnector.h"
#include "devices/simulation/SimulatedTransmitterDevice.h"
#include "devices/TransmitterDevice.h"
#include "devices/zelt/DevicePayload.h"

#include <QByteArray>
#include <QTimer>
#include <QVariantMap>

#include <atomic>
#include <cstdint>

namespace Orvo {
namespace Zelt {

// A simulated Zelt transmitter (family "zeltSimulatedTransmitter"): it sends a heartbeat frame at its
// sleep/wake interval with a jitter of a third of it (on average at the interval), its MCU temperature drifting by at
// most 5 degrees per heartbeat and its battery running down to 5 % and charging back to 95 %. Every frame leaves as a
// device payload of type 3 (source id = the device id, no destination: it reaches every simulated
// gateway the controller is paired with), which a simulated gateway passes to the application.
//
// Settings: "deviceId" (read by the controller). Beyond what a stand-in strictly needs, a settings
// key that names a top-level attribute of the transmitter tree sets that attribute's start value
// (for example "sleepWakeInterval", "name"), and "applyConfiguration" true makes the transmitter
// obey the frames relayed to it (configuration, power and mute mode, link id), those addressed to it
// and those of the broadcast id or of a group its "groupMask" holds, so that a request of the
// application comes back in a later heartbeat. Without it, relays change nothing.
//
// Ownership and thread: the controller's map owns the device; the device owns its dummy connector
// (shared pointer, id = device id) and its heartbeat timer (a QObject child). It lives on the thread
// on which the framework keeps it, the controller's, where the timer runs. The transaction counter of
// the heartbeat frames is shared by every simulated transmitter and atomic. Frames it cannot read are
// dropped with a debug line.
class SimulatedTransmitterDevice : public Orvo::SimulatedTransmitterDevice
{
    Q_OBJECT

public:
    struct Attributes
    {
        struct Item : public Orvo::TransmitterDevice::Attributes::Item
        {
            struct Family
            {
                inline static const QString sZeltSimulatedTransmitter = QStringLiteral("zeltSimulatedTransmitter");
            };
        };
        struct Settings
        {
            inline static const QString sDeviceId = QStringLiteral("deviceId");
            inline static const QString sApplyConfiguration = QStringLiteral("applyConfiguration");
        };
    };

    // Between the simulators, a payload of type 3 carries a simulated transmitter's frame to the
    // simulated gateways (between the real devices the same number is a frame for a gateway to load).
    static constexpr DevicePayload::Type_e nFramePayloadType = DevicePayload::Unicast;

    // A heartbeat period lies within the interval ± the interval divided by this (± 500 ms at the
    // default 1500 ms), so that the heartbeats come at the interval on average, whatever it is.
    static constexpr int nHeartbeatJitterDivisor = 3;
    // The shortest heartbeat period, whatever the interval says.
    static constexpr int nMinHeartbeatPeriodMs = 1;
    // The MCU temperature moves by at most this from one heartbeat to the next.
    static constexpr int nTemperatureStep = 5;
    // The battery charges from at most this, and discharges from at least the other.
    static constexpr uint nBatteryChargeFrom = 5;
    static constexpr uint nBatteryDischargeFrom = 95;

    SimulatedTransmitterDevice(const QString &sId, const QVariantMap &settings);
    ~SimulatedTransmitterDevice() override;

    // Sets the timer to the next heartbeat period and starts it; true.
    bool Init() override;
    // Whether the heartbeat timer runs.
    bool IsConnected() override;
    // Stops the heartbeat timer.
    void Close() override;
    Connector::Ptr_t GetConnector() const override;

    void UpdateMcuTemperature();
    void UpdateBatteryStateOfCharge();
    // Advances "heartbeatCounter" (16 bits, wrapping) and draws the next period in milliseconds.
    int GenerateHeartbeatPeriod();
    // The heartbeat frame of the current attribute values, with the next transaction id.
    QByteArray BuildHeartbeatFramePacket();
    // Emits the frame as a type-3 payload for every simulated gateway.
    void SendToGateway(const QByteArray &frame);

    // The heartbeat timer (tests read its interval).
    const QTimer *GetHeartbeatTimer() const { return m_pHeartbeatTimer; }

    // While ignoring, the transmitter obeys no relayed frame and keeps beating: a setting of the
    // application never takes. Off at the start.
    void SetIgnoringRelays(bool fIgnoring) { m_fIgnoringRelays = fIgnoring; }
    bool IsIgnoringRelays() const { return m_fIgnoringRelays; }
    // A relayed frame is obeyed this many milliseconds after it arrived (0: at once).
    void SetRelayDelay(int nMs) { m_nRelayDelayMs = nMs; }
    // While out of range, the heartbeat cycles go on (counter, battery) but no frame leaves, as a
    // transmitter that no gateway hears. In range at the start.
    void SetOutOfRange(bool fOutOfRange) { m_fOutOfRange = fOutOfRange; }

public Q_SLOTS:
    // One heartbeat cycle: temperature, battery, next period, frame.
    void SendHeartbeat();

protected Q_SLOTS:
    void SetConfig(const Orvo::AttributeItem::ItemViewList_t &itemViewList) override;
    void SendCommand(const Orvo::AttributeItem::ItemViewList_t &itemViewList) override;
    // With "applyConfiguration", obeys the frame of a relay addressed to this transmitter.
    void ReadDevicePayload(const Orvo::DevicePayload::Ptr_t &pPayload) override;

private:
    void ApplyFrame(const QByteArray &frame);
    // Whether a frame for that destination is this transmitter's: its own id, the broadcast id, or
    // the id of a group that its "groupMask" names.
    bool IsAddressedTo(uint16_t destinationId) const;
    void ApplyConfigSet(const QByteArray &payload);
    // The id of this transmitter in its frames.
    uint16_t GetTransmitterId() const;

    const QSharedPointer<DummyConnector> m_pConnector;
    QTimer *const m_pHeartbeatTimer;
    const bool m_fApplyConfiguration;
    bool m_fIgnoringRelays = false;
    int m_nRelayDelayMs = 0;
    bool m_fOutOfRange = false;

    static std::atomic<uint16_t> s_wTransactionId;
};

} // namespace Zelt
} // namespace Orvo
