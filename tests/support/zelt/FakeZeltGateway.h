#pragma once

// A scripted Zelt gateway for the tests of the gateway devices and their controller. It speaks the
// three modes of the gateway protocol with the project's own builders and parsers: in application
// mode it answers the configuration, metrics and configuration-set packets and obeys the switches to
// terminal and bootloader mode; in terminal mode it echoes the register commands, answers register
// reads and obeys the switch back to application mode; in bootloader mode it acknowledges the poke.
// It is reached over a TCP server (loopback, or one of the private test network's addresses), over a
// pseudo-terminal pair that stands in for a USB serial port (SerialPort gives the entry for the
// serial port-list seam), and for discovery it answers the broadcast configuration query with its
// configuration reply.
//
// Faults on request: answer late, split every answer across two writes, add bytes before or after the
// next answer in the same write (a second packet, noise, a short, corrupted or unknown packet), stay
// silent, and drop the link after a chosen answer. On the serial line it answers only when the line
// speed is the one of its mode, as a real serial device would hear nothing but noise otherwise.
//
// Lives on the thread that creates it (normally the test's), whose event loop must run; only
// SerialPort may be called on other threads. Everything it has been sent is recorded as requests.

#include "devices/SerialPortList.h"
#include "devices/zelt/GatewayDevicePayload.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <mutex>

class QSocketNotifier;
class QTcpServer;
class QTcpSocket;
class QTimer;
class QUdpSocket;

namespace TestSupport {

class FakeZeltGateway : public QObject
{
    Q_OBJECT

public:
    using Config_t = Orvo::Zelt::GatewayDevicePayload::Packet::Payload::Config_t;

    enum class Mode
    {
        Application,
        Terminal,
        Bootloader,
    };
    enum class Kind
    {
        ApplicationPacket,
        TerminalLine,
        BootloaderPoke,
    };

    // One message the fake was sent, with the mode it was in when the message arrived.
    struct Request
    {
        Kind kind = Kind::ApplicationPacket;
        Mode mode = Mode::Application;
        // Application: the command id; terminal: the terminal command id.
        uint16_t command = 0;
        uint16_t transactionId = 0;
        uint16_t registerId = 0;
        QByteArray payload;
        // The serial line's speed when the message arrived (0 over TCP).
        unsigned int lineSpeed = 0;
    };

    explicit FakeZeltGateway(QObject *parent = nullptr);
    ~FakeZeltGateway() override;

    // ---- Who it is ----
    void SetMode(Mode mode);
    Mode GetMode() const { return m_mode; }
    void SetSerialNumber(uint16_t serialNumber) { m_serialNumber = serialNumber; }
    uint16_t GetSerialNumber() const { return m_serialNumber; }
    void SetFirmwareVersion(uint8_t major, uint8_t minor, uint8_t revision);
    void SetBootloaderVersion(const QString &sMajor, const QString &sMinor, const QString &sRevision);
    void SetConfig(const Config_t &config) { m_config = config; }
    Config_t GetConfig() const { return m_config; }
    // Whether the switch to terminal mode is obeyed (true by default).
    void SetTerminalModeSupported(bool fSupported) { m_fTerminalModeSupported = fSupported; }
    // Whether terminal commands are echoed before the answer (true by default).
    void SetEchoTerminalCommands(bool fEcho) { m_fEchoTerminalCommands = fEcho; }
    void SetBootloaderAckCode(uint8_t code) { m_bootloaderAckCode = code; }

    // ---- Transports ----
    // Listens for one TCP client at a time (a new one replaces the old); the port, 0 on failure.
    quint16 ListenTcp(const QHostAddress &address = QHostAddress(QHostAddress::LocalHost), quint16 port = 0);
    QHostAddress GetTcpAddress() const;
    quint16 GetTcpPort() const;
    int GetTcpConnectionCount() const { return m_nTcpConnections; }
    bool HasTcpClient() const;
    // A new pseudo-terminal pair (the old one is unplugged first); false when none can be made.
    bool PlugSerial();
    // Closes the serial line's device side, as pulling the USB cable does.
    void Unplug();
    bool IsPlugged() const { return m_master >= 0; }
    // The port-list entry by which a connector finds the pseudo-terminal (callable on any thread: a
    // scanner lists the ports on a pool thread while the test plugs the line anew).
    Orvo::SerialPortEntry_t SerialPort(const QString &sDescription, const QString &sSerialNumber) const;
    // The current speed of the serial line in baud (0 when unplugged or unknown).
    unsigned int GetLineSpeed() const;
    // Whether serial requests are answered only at the line speed of the mode (true by default).
    void SetRequireLineSpeed(bool fRequire) { m_fRequireLineSpeed = fRequire; }

    // ---- Discovery ----
    // Hears broadcast configuration queries on UDP port 20342 and answers each with the configuration
    // reply, sent from replyAddress:replySourcePort to the query's sender.
    bool AnswerDiscovery(const QHostAddress &replyAddress, quint16 replySourcePort);
    // The configuration reply datagram: the TCP address, a serial number (the discovery serial
    // number, by default the gateway's), the firmware version.
    QByteArray BuildDiscoveryReply(uint16_t transactionId) const;
    void SetDiscoverySerialNumber(uint32_t serialNumber)
    {
        m_discoverySerialNumber = serialNumber;
        m_fDiscoverySerialSet = true;
    }
    int GetDiscoveryQueryCount() const { return m_nDiscoveryQueries; }

    // ---- Faults ----
    void SetReplyDelay(int delayMs) { m_nReplyDelayMs = delayMs; }
    void SetSplitReplies(bool fSplit) { m_fSplitReplies = fSplit; }
    // Nothing is answered (requests are still recorded).
    void SetSilent(bool fSilent) { m_fSilent = fSilent; }
    // Bytes written in the same write before or after the next answer only.
    void PrependToNextReply(const QByteArray &bytes) { m_prefix = bytes; }
    void AppendToNextReply(const QByteArray &bytes) { m_appendix = bytes; }
    // The link goes down right after the n-th answer from now on (1 = the next one); 0: never.
    void DropLinkAfterReply(int nReply);
    // Writes bytes now (after any answer still waiting).
    void Send(const QByteArray &bytes);

    // ---- Packets ----
    QByteArray BuildConfigReply(uint16_t transactionId) const;
    QByteArray BuildMetricsReply(uint16_t transactionId) const;
    // An application packet with a correct CRC around any payload.
    static QByteArray BuildApplicationPacket(uint16_t command, const QByteArray &payload, uint16_t transactionId = 0);
    // The packet with one payload (or header) byte changed, so that its CRC no longer holds.
    static QByteArray Corrupt(const QByteArray &packet);
    static QByteArray BuildRegisterValueLine(uint16_t registerId, const QString &sValue);
    static QByteArray BuildBootloaderAck(uint8_t code);

    // ---- What it was sent ----
    QList<Request> GetRequests() const { return m_requests; }
    int CountApplication(uint16_t command) const;
    int CountTerminal(uint16_t command, int registerId = -1) const;
    int CountPokes() const;
    void ClearRequests() { m_requests.clear(); }
    int GetReplyCount() const { return m_nReplies; }
    // Every byte it was sent, in order.
    QByteArray GetReceivedBytes() const { return m_received; }

Q_SIGNALS:
    void RequestReceived();
    void LinkDropped();

private:
    struct Output_t
    {
        qint64 dueMs = 0;
        QByteArray bytes;
        bool fDropAfter = false;
    };

    void OnNewTcpConnection();
    void OnSerialReadable();
    void OnDiscoveryDatagrams();
    void OnBytes(const QByteArray &bytes);
    void Handle(const Request &request);
    bool CanHear() const;
    void Answer(const QByteArray &bytes);
    void Queue(const QByteArray &bytes, qint64 delayMs, bool fDropAfter);
    void Pump();
    void WriteNow(const QByteArray &bytes);
    void DropLink();
    QString RegisterValue(uint16_t registerId) const;

    Mode m_mode = Mode::Application;
    uint16_t m_serialNumber = 4660;
    uint8_t m_firmwareMajor = 1;
    uint8_t m_firmwareMinor = 10;
    uint8_t m_firmwareRevision = 4;
    QString m_sBootloaderMajor = QStringLiteral("1");
    QString m_sBootloaderMinor = QStringLiteral("11");
    QString m_sBootloaderRevision = QStringLiteral("2");
    Config_t m_config;
    bool m_fTerminalModeSupported = true;
    bool m_fEchoTerminalCommands = true;
    uint8_t m_bootloaderAckCode = 0x06;
    uint32_t m_discoverySerialNumber = 0;
    bool m_fDiscoverySerialSet = false;

    int m_nReplyDelayMs = 0;
    bool m_fSplitReplies = false;
    bool m_fSilent = false;
    QByteArray m_prefix;
    QByteArray m_appendix;
    int m_nDropAfterReply = 0;
    // Set from a dropped link until a new one comes up: nothing more is answered on the old one.
    bool m_fLinkDown = false;
    bool m_fRequireLineSpeed = true;

    QTcpServer *m_pServer = nullptr;
    QPointer<QTcpSocket> m_pClient;
    int m_nTcpConnections = 0;
    int m_master = -1;
    int m_slave = -1;
    // The pseudo-terminal's device side, guarded by its lock: SerialPort reads it on any thread.
    mutable std::mutex m_slavePathLock;
    QString m_sSlavePath;
    QSocketNotifier *m_pSerialNotifier = nullptr;
    QUdpSocket *m_pDiscoverySocket = nullptr;
    QUdpSocket *m_pReplySocket = nullptr;
    int m_nDiscoveryQueries = 0;

    QByteArray m_input;
    QByteArray m_received;
    QList<Request> m_requests;
    int m_nReplies = 0;
    QList<Output_t> m_output;
    QTimer *m_pOutputTimer = nullptr;
    QElapsedTimer m_clock;
};

} // namespace TestSupport
