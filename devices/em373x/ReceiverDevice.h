#pragma once

#include "core/LogRateLimiter.h"
#include "devices/em373x/UdpConnector.h"
#include "devices/ExternalDevicePayload.h"
#include "devices/ReceiverDevice.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QSharedPointer>
#include <QStringList>

namespace Orvo {
namespace Em373x {

// One EM 3732 two-channel receiver: the receiver schema with channels "1" and "2", each with
// antennas "A" and "B", fed from the receiver's UDP packets and turned into requests when the user
// configures it.
//
// Init (on the controller's pool thread) registers the connector on the shared socket and loads:
// the configuration of each channel, then the firmware version, each within one second; the
// receiver's replies reach the device through its connector while the waits run their local event
// loop. A receiver that sends nothing for 10 s fails the next keep-alive check (IsConnected), which
// otherwise queries both channels again.
//
// Liveness is a deadline on the steady clock, set when loading succeeds and again by every packet,
// not a Qt timer: a timer started on the pool thread that loads the device would be handed to the
// controller's thread by a queued re-registration, which a packet restarting it there first would
// turn into a stray timer that outlives the device.
//
// Ownership: the device owns its connector by shared pointer; the connector has the device as
// QObject parent for thread affinity only, so that both move to the controller's thread together. Everything after
// construction runs on the device's thread. Faults of the receiver (short, foreign or malformed packets) are logged and
// change nothing; the warnings of malformed packets are rate-limited per kind (the first, then at most one a minute
// with the number dropped meanwhile), so that a flood of them cannot flood the log.
class ReceiverDevice : public Orvo::ReceiverDevice
{
    Q_OBJECT

public:
    struct Attributes
    {
        struct Item : public Orvo::ReceiverDevice::Attributes::Item
        {
            struct Family
            {
                inline static const QString sEm373xReceiver = QStringLiteral("em373xReceiver");
            };
            struct ChannelIds
            {
                inline static const QString sChannel1 = QStringLiteral("1");
                inline static const QString sChannel2 = QStringLiteral("2");
            };
            struct AntennaIds
            {
                inline static const QString sAntennaA = QStringLiteral("A");
                inline static const QString sAntennaB = QStringLiteral("B");
            };
            struct ChannelItem : public Orvo::ReceiverDevice::Attributes::Item::ChannelItem
            {
                inline static const QString s_sUserFreqBank = QStringLiteral("userFreqBank");
            };
            struct Models
            {
                inline static const QString sEm3732 = QStringLiteral("EM3732");
            };
        };
    };

    static constexpr int nAliveTimeoutMs = 10000;
    static constexpr uint32_t nLoadPollMs = 5;
    static constexpr uint32_t nLoadTimeoutMs = 1000;
    // While a channel loads, its configuration query goes out again on every this many polls.
    static constexpr int nConfigQueryRepeatPolls = 40;
    static constexpr unsigned int nDefaultMeterRate = 100;
    static constexpr unsigned int nStreamParameter = 10000;

    // The device id is the connector's "deviceId" as announced; the connector is copied.
    ReceiverDevice(const QSharedPointer<Em373x::UdpConnector> &pConnector, quint32 requesterId);
    ~ReceiverDevice() override;

    bool Init() override;
    bool IsUpdateable() override;
    bool UpdateFirmware(const FirmwareImages_t &images) override;
    // Until the alive deadline: sends the keep-alive and answers true; false once it has passed (or
    // before loading succeeded).
    bool IsConnected() override;
    void Close() override;
    Connector::Ptr_t GetConnector() const override;
    QStringList GetAllChannels() override;
    QStringList GetAllAntennas() override;

    quint32 GetRequesterId() const { return m_requesterId; }
    // How long the receiver may stay silent (nAliveTimeoutMs unless changed; for tests).
    void SetAliveTimeout(int nTimeoutMs) { m_nAliveTimeoutMs = nTimeoutMs; }

    bool LoadAttributes();
    void CreateChannelAttributes(const QString &channel);
    bool LoadChannelAttributes(const QString &channel);

    void SendKeepAlive();
    bool SendChannelConfigQuery(const QString &channel);
    bool SendStreamConfigQuery(const QString &channel);
    bool SendServiceCommandVersionQuery();
    // Writes one packet; an empty one is never written. A failed write logs a warning.
    bool WritePacket(const QByteArray &packet);

    // One received packet into attribute values and one AttributesUpdated (packets shorter than the
    // header are ignored).
    void ParsePacket(const QByteArray &packet);
    void ParseConfigPacket(const QByteArray &payload, const QString &channel, AttributeItem::ItemViewList_t &changes);
    void ParseStreamPacket(const QByteArray &payload, const QString &channel, AttributeItem::ItemViewList_t &changes);
    void ParseServiceCommandPacket(const QByteArray &payload);

    // Discovery settings of the family.
    static QString GetUdpProbeIp();
    static quint16 GetUdpProbePort();
    static QByteArray GetUdpProbePacket();
    static QString GetUdpListenerMulticastIp();
    static quint16 GetUdpListenerMulticastPort();
    static QByteArray GetExpectedUdpListenerMulticastPacketHeader();
    static unsigned int GetKeepAlivePeriod();
    // The receiver's connector for a scanner's find: null when the answer is not a usable mDNS answer.
    static Connector::Ptr_t BuildUdpConnectorFromScanner(const Connector::Ptr_t &pConnector,
                                                         const ExternalDevicePayload::Ptr_t &pPayload);

public Q_SLOTS:
    // Sets the alive deadline again once the device has loaded, then parses the packet.
    void OnIncomingPacket(QByteArray incomingPacket);

protected Q_SLOTS:
    void SetConfig(const Orvo::AttributeItem::ItemViewList_t &itemViewList) override;
    void SendCommand(const Orvo::AttributeItem::ItemViewList_t &itemViewList) override;
    void ReadDevicePayload(const Orvo::DevicePayload::Ptr_t &pPayload) override;
    // Takes every datagram the connector has queued.
    void OnIncomingData() override;

private:
    static AttributeItem::NestedItems_t ChannelPath(const QString &channel);
    static AttributeItem::NestedItems_t AntennaPath(const QString &channel, const QString &antenna);
    // The request's value as the item stores it (converted, within its limits and length).
    QVariant ValidatedRequest(const AttributeItem::NestedItems_t &path, const QString &key,
                              const QVariant &value) const;
    void WriteFrequency(const QString &channel, const QVariant &value);
    // Utils::LogWarning of a complaint about a packet, rate-limited by its first part.
    void WarnMalformed(QStringList parts);

    const QSharedPointer<Em373x::UdpConnector> m_pConnector;
    const quint32 m_requesterId;
    int m_nAliveTimeoutMs = nAliveTimeoutMs;
    // Expired until loading succeeds; on the device's thread only.
    QDeadlineTimer m_aliveDeadline;
    bool m_fLoaded = false;
    Utils::LogRateLimiter m_complaints;
};

} // namespace Em373x
} // namespace Orvo
