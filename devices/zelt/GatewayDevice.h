#pragma once

#include "core/LogRateLimiter.h"
#include "devices/GatewayDevice.h"
#include "devices/zelt/DevicePayload.h"
#include "devices/zelt/GatewayDevicePayload.h"
#include "devices/zelt/TransmitterDevicePayload.h"

#include <QByteArray>
#include <QSharedPointer>
#include <QTimer>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

class QBuffer;

namespace Orvo {
namespace Zelt {

// The protocol engine of a Zelt gateway, the box through which the application hears and commands the
// Zelt transmitters over the gateway's radio link. It is transport-neutral: the Ethernet and the USB
// gateway derive from it and supply the connector, the byte output (WritePacket) and the facts that
// only their connector knows.
//
// Modes: a gateway runs in application, terminal or bootloader mode. The probes and switches write
// their packet, then wait (at most 3 attempts of 500 ms each) with a local event loop on the calling
// thread, during which the reply is read and parsed on that same thread; any valid item of a mode
// confirms that mode. Init finds the gateway in application mode, or in terminal mode and switches it
// to application mode, then loads its attributes; the device id becomes the gateway's serial number.
//
// Receive path: the transport appends every chunk it reads (AppendIncomingData) to the receive buffer
// while it holds the buffer's recursive lock, and the buffer is parsed with the parser of the current
// mode under the same lock; replies are dispatched with the lock held. What does not yet form a
// message stays for the next read; a buffer that grows past nMaxIncomingBufferSize without forming
// one (a stream of noise, or bytes that arrive while no mode is set) is cut to its newest bytes with
// a warning. One parse run dispatches messages for at most nParseSliceNs (at least one): a chunk
// that holds a burst (a second of relays that a peer or the network held back) leaves the rest in the
// buffer for the next run, on a zero-interval timer of the device or at the next read, so that the
// thread's other work gets its turn between them; nothing of it is dropped while it waits (the buffer
// is then bounded at nMaxBacklogBufferSize instead).
//
// Relay: every transmitter frame the gateway hears becomes a Relay payload (devices/zelt/DevicePayload.h)
// emitted with DevicePayloadAvailable; Unicast, Broadcast and StopBroadcast payloads handed in with
// RequestSendDevicePayload are loaded onto the radio, but only in application mode.
//
// Threads and ownership: created and initialised on a pool thread of the gateway controller, then
// moved (with its connector) to the controller's thread, where all later traffic runs. The receive
// buffer is a QObject child of the device, so it moves along; it is used only by the device. A
// parse run that is due when the device moves runs on its new thread. The transaction counter is
// process-wide and atomic. Failures are logged; operations that can fail return false. Packets and
// relays that a peer gets wrong are logged at most once a minute per kind of fault, with the number
// not logged meanwhile.
class GatewayDevice : public Orvo::GatewayDevice
{
    Q_OBJECT

public:
    using OperationMode_e = GatewayDevicePayload::OperationMode_e;

    struct Attributes : public Orvo::GatewayDevice::Attributes
    {
        struct Item : public Orvo::GatewayDevice::Attributes::Item
        {
            struct Family
            {
                inline static const QString sZeltGateway = QStringLiteral("zeltGateway");
            };
        };
    };

    // Longest time one probe or switch attempt waits for its reply, and how many attempts it makes.
    static constexpr uint32_t nModeWaitTimeoutMs = 500;
    static constexpr int nModeAttempts = 3;
    static constexpr uint32_t nModeWaitStepMs = 50;
    static constexpr uint32_t nBootloaderWaitStepMs = 100;
    // A receive buffer that holds more than this after parsing is cut to its newest bytes.
    static constexpr qsizetype nMaxIncomingBufferSize = 64 * 1024;
    // The same while messages wait for the next parse run.
    static constexpr qsizetype nMaxBacklogBufferSize = 16 * nMaxIncomingBufferSize;
    // The longest one parse run dispatches messages for.
    static constexpr qint64 nParseSliceNs = 1'000'000;
    // A relay payload holds a marker byte, the RSSI, a whole transmitter frame (header and check
    // field) and two trailing bytes.
    static constexpr qsizetype nMinRelayPayloadLength = 2 + TransmitterDevicePayload::Constants_t::nFramingLength + 2;

    using IncomingBufferLock_t = QSharedPointer<std::unique_lock<std::recursive_mutex>>;

    explicit GatewayDevice(const QString &sId);
    ~GatewayDevice() override;

    bool Init() override;
    // True in bootloader mode, or when the bootloader version is known and is not "1.10".
    bool IsUpdateable() override;
    // No image transfer exists: always false.
    bool UpdateFirmware(const FirmwareImages_t &images) override;

    // Application mode, or else terminal mode followed by the switch to application mode.
    bool IsGatewayDevice();
    bool LoadAttributes();

    // The USB description that identifies a gateway: "Gateway".
    static QString GetExpectedUsbDescription();

    // Probes: each confirms the mode by a query and a reply, and restores the mode held before when
    // no reply came.
    bool IsApplicationMode();
    bool IsTerminalMode();
    bool IsBootloaderMode();
    // Waits only (no packet) until the mode is confirmed.
    bool WaitForApplicationMode();
    bool WaitForTerminalMode();
    bool WaitForBootloaderMode();
    // Switches; each leaves the mode undetermined after three failed attempts.
    bool SetApplicationMode();
    bool SetTerminalMode();
    bool SetBootloaderMode();

    OperationMode_e GetOperationMode() const;
    // The code of the last bootloader acknowledgement ('X' before any came).
    uint8_t GetLastBootloaderAckCode() const;
    // Whether the transport can reach a terminal mode at all (USB yes, Ethernet no).
    bool HasTerminalCapability() const;

    // Holds the receive buffer's recursive lock while the pointer lives.
    IncomingBufferLock_t IncomingBufferLock();
    // Parses the receive buffer with the parser of the current mode.
    void ParseIncomingData();
    // What the receive buffer holds (bytes not yet consumed).
    QByteArray GetIncomingData();

    // One configuration change: records the request and, for the nine configuration keys, sends the
    // whole configuration with the requested values.
    void SetConfig(const AttributeItem::NestedItems_t &path, const QString &sKey, const QVariant &value);

    // A frame heard by the gateway (the payload of a transmitter reply message) becomes a Relay payload.
    void SendToTransmitter(const QByteArray &relayPayload);
    // Sends the message kill for every transmitter, which ends the broadcast in progress.
    void StopCurrentBroadcast();

    // The process-wide transaction counter: advanced by one (wrapping) for every packet that carries a
    // transaction id; the new value is used.
    static uint16_t NextTransactionId();
    static uint16_t GetTransactionId();

    // The configuration record as the nine configuration attributes: the record at the start of a
    // ConfigReply or ConfigSet payload (false, with the codec's debug line, when the payload is too
    // short), and the record of nine attribute values (value gives the value of a key: the tree's
    // current or requested one). A real gateway and the simulated one share them.
    static bool ReadConfigValues(const QByteArray &payload, AttributeItem::ItemViewList_t &values);
    static GatewayDevicePayload::Packet::Payload::Config_t
    ConfigOfValues(const std::function<QVariant(const QString &)> &value);

    // Whether firmware of that version can stop a broadcast on demand: later than 1.10.3. Missing
    // parts read as 0.
    static bool IsBroadcastStopSupported(const QVariant &major, const QVariant &minor, const QVariant &revision);

protected Q_SLOTS:
    // Calls the three-argument form for every view, in list order.
    void SetConfig(const Orvo::AttributeItem::ItemViewList_t &itemViewList) override;
    void ReadDevicePayload(const Orvo::DevicePayload::Ptr_t &pPayload) override;

protected:
    virtual void ParseMetricsReplyPayload(const QByteArray &payload);
    // Writes the bytes to the connector (logging a failure).
    virtual void WritePacket(const QByteArray &packet) = 0;
    // Fills the attributes when the gateway is found in bootloader mode.
    virtual void LoadBootloaderModeAttributes() = 0;
    // Copies the connector's facts into the attributes.
    virtual void LoadAttributesFromConnector() = 0;

    void SetOperationMode(OperationMode_e mode);
    void SetTerminalCapability(bool fCapable);

    // Appends a chunk read from the connector and parses the buffer, holding the buffer's lock.
    void AppendIncomingData(const QByteArray &data);

    // For the transports, on the connector GetConnector gives:
    // connects its incoming-data and loss signals to this device;
    void AttachConnector();
    // its Init, then the gateway's; the connector is closed again when it does not open;
    bool InitConnectorAndGateway();
    // cuts every signal of it (no late data may reach a device being let go), then closes it;
    void DetachAndCloseConnector();
    // reads what has arrived (holding the buffer's lock) and appends it; sFailureText is logged with
    // the device id when reading fails.
    void ReadConnector(const QString &sFailureText);

    void ParseApplicationModePackets();
    void ParseTerminalModePackets();
    void ParseBootloaderModePackets();
    void ParseApplicationModePayload(GatewayDevicePayload::ApplicationMode::CommandId_e commandId,
                                     uint16_t transactionId, const QByteArray &payload);
    void ParseTerminalModePayload(GatewayDevicePayload::TerminalMode::CommandId_e commandId, uint16_t registerId,
                                  const QByteArray &value);
    void ParseBootloaderModePayload(GatewayDevicePayload::BootloaderMode::CommandId_e commandId,
                                    GatewayDevicePayload::BootloaderMode::AckCode_e ackCode);
    void ParseConfigReplyPayload(const QByteArray &payload);
    void ParseRegisterReplyPayload(uint16_t registerId, const QByteArray &value);
    void UpdateFirmwareVersionAttribute();
    void UpdateBootloaderVersionAttribute();

    // A move to another thread takes a parse run that is due along as a queued call (see the .cpp).
    bool event(QEvent *pEvent) override;

private:
    // Parses one message at data[position] or later; on success dispatches it. next as the parsers
    // give it.
    using StreamParser_t = std::function<bool(const QByteArray &data, uint32_t position, uint32_t &next)>;

    // Runs up to nModeAttempts attempts, each followed by a wait of nModeWaitTimeoutMs for the target
    // mode; true as soon as one attempt is confirmed.
    bool RunModeAttempts(OperationMode_e target, uint32_t stepMs, const std::function<void()> &attempt);
    bool WaitForMode(OperationMode_e target, uint32_t stepMs);
    // A probe: the mode held before comes back when no attempt is confirmed.
    bool Probe(OperationMode_e probing, OperationMode_e target, uint32_t stepMs, const std::function<void()> &write);
    // Runs one stream parser over the receive buffer (holding its lock) and drops what it consumed.
    void ParseBufferedStream(const StreamParser_t &parseNext);
    // Cuts the buffer to its newest bytes when it exceeds the limit.
    void LimitIncomingBuffer();
    // The next parse run of a buffer that a run left messages in.
    void ContinueParsing();
    // Replaces the buffer's contents.
    void StoreIncomingData(const QByteArray &data);
    void UpdateVersionAttribute(const QString &sItem);
    void SetVersionPart(const QString &sItem, const QString &sSubItem, const QByteArray &text);

    std::atomic<uint8_t> m_operationMode{GatewayDevicePayload::Undetermined};
    std::atomic<uint8_t> m_lastBootloaderAckCode{GatewayDevicePayload::BootloaderMode::NoAck};
    bool m_fTerminalCapable = false;
    // A QObject child of the device, so that it follows the device to the controller's thread.
    QBuffer *const m_pIncomingBuffer;
    std::recursive_mutex m_incomingBufferLock;
    // What the last read of the connector took (under the buffer's lock): kept with its room, so that
    // a read allocates nothing once the array has grown to the size of the reads.
    QByteArray m_readBytes;
    // Counts every change of the buffer's contents, so that a parse run knows whether the buffer is
    // still the one it read.
    quint64 m_nIncomingBufferWrites = 0;
    // Set while the buffer is over its limit, so that one overflow is reported once.
    bool m_fIncomingBufferOverflow = false;
    // Set while a parse run that ran out of time left messages in the buffer.
    bool m_fParseBacklog = false;
    // Starts the next parse run of a backlog; a QObject child of the device, for its thread.
    QTimer *const m_pParseTimer;
    // Holds a flood of one kind of bad packet or relay to one log line a minute.
    Utils::LogRateLimiter m_complaints;
    // The settings of the last relay ("rfChannel" := the gateway's own), shared by the relays that
    // follow while the gateway's channel stays: a relay then builds no map of its own.
    QVariantMap m_relaySettings;

    static std::atomic<uint16_t> s_wTransactionId;
};

} // namespace Zelt
} // namespace Orvo
