/*
 * Plays a gateway for tests over a TCP server, over a pseudo-terminal that stands for the serial
 * line, and over UDP discovery. Bytes from both stream transports end in OnBytes, which cuts them
 * into requests, records each one and passes it to Handle, and Handle answers according to the
 * current mode. Answers pass through one queue ordered by time, from which Pump writes to whatever
 * link is up; discovery replies go straight out of their own socket. The mode, the configuration
 * and the link-down flag are shared by both transports. ListenTcp or PlugSerial has to succeed
 * before a request can arrive.
 */
#include "tests/support/zelt/FakeZeltGateway.h"

#include "devices/zelt/GatewayPacketBuilder.h"
#include "devices/zelt/GatewayPacketParser.h"

#include <QFileInfo>
#include <QNetworkDatagram>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUdpSocket>

#include <cerrno>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace TestSupport {

using namespace Orvo::Zelt;
using namespace Orvo::Zelt::GatewayDevicePayload;
using namespace Orvo::Zelt::GatewayDevicePayload::Packet::Payload;

namespace {

// What the gateway sends in answer to a load or message-kill packet; the application ignores it.
constexpr uint16_t wQueueAcknowledgement = 44;
// The second half of a split answer follows after this long.
constexpr qint64 nSplitGapMs = 20;
// A dropped serial link goes down this long after the answer, so that the answer is read first.
constexpr int nSerialDropDelayMs = 100;

// The termios speeds are codes, not baud numbers, so they need this table. A speed missing from it
// gives 0, which CanHear never accepts.
unsigned int BaudOf(speed_t speed)
{
    switch (speed) {
    case B9600: return 9600;
    case B19200: return 19200;
    case B38400: return 38400;
    case B57600: return 57600;
    case B115200: return 115200;
    case B230400: return 230400;
    default: return 0;
    }
}

} // namespace

FakeZeltGateway::FakeZeltGateway(QObject *parent) : QObject(parent), m_pOutputTimer(new QTimer(this))
{
    m_config.name = QStringLiteral("Fake gateway");
    m_config.rfChannel = 11;
    m_config.rfPower = 3;
    m_config.retryCount = 4;
    m_config.retryInterval = 250;
    m_config.ethernetDisconnectOnIdle = 1;
    m_config.ethernetIdleDisconnectTime = 600;
    m_config.visibleTransmitterExpireTime = 30;
    m_config.backlightEnable = 1;
    // Single shot, because Pump starts it again for whichever output is due next.
    m_pOutputTimer->setSingleShot(true);
    connect(m_pOutputTimer, &QTimer::timeout, this, &FakeZeltGateway::Pump);
    // Due times in the output queue are readings of this clock, so it has to run before the first
    // Queue.
    m_clock.start();
}

FakeZeltGateway::~FakeZeltGateway()
{
    // The pseudo-terminal's descriptors are plain integers that no QObject parent would close.
    Unplug();
    // The socket is a child of the server and dies only in the base destructor; without this, a
    // signal it emits then could reach an object already half destroyed.
    if (m_pClient)
        QObject::disconnect(m_pClient, nullptr, this, nullptr);
}

// Switches the mode alone: buffered input, queued answers and recorded requests stay as they are.
void FakeZeltGateway::SetMode(Mode mode)
{
    m_mode = mode;
}

// Discovery replies and the terminal registers report all three numbers; the metrics reply carries
// only major and minor.
void FakeZeltGateway::SetFirmwareVersion(uint8_t major, uint8_t minor, uint8_t revision)
{
    m_firmwareMajor = major;
    m_firmwareMinor = minor;
    m_firmwareRevision = revision;
}

// Kept as text and sent as it is in the register answer, so a test can also report a version that
// is no number.
void FakeZeltGateway::SetBootloaderVersion(const QString &sMajor, const QString &sMinor, const QString &sRevision)
{
    m_sBootloaderMajor = sMajor;
    m_sBootloaderMinor = sMinor;
    m_sBootloaderRevision = sRevision;
}

// ---- Transports ----

quint16 FakeZeltGateway::ListenTcp(const QHostAddress &address, quint16 port)
{
    if (!m_pServer) {
        m_pServer = new QTcpServer(this);
        connect(m_pServer, &QTcpServer::newConnection, this, &FakeZeltGateway::OnNewTcpConnection);
    }
    // With port 0 the system picks a free port, which is why the real one is returned. A second
    // call while the server listens fails in QTcpServer and gives 0.
    if (!m_pServer->listen(address, port))
        return 0;
    return m_pServer->serverPort();
}

QHostAddress FakeZeltGateway::GetTcpAddress() const
{
    return m_pServer ? m_pServer->serverAddress() : QHostAddress();
}

quint16 FakeZeltGateway::GetTcpPort() const
{
    return m_pServer ? m_pServer->serverPort() : 0;
}

bool FakeZeltGateway::HasTcpClient() const
{
    return m_pClient && m_pClient->state() == QAbstractSocket::ConnectedState;
}

void FakeZeltGateway::OnNewTcpConnection()
{
    while (QTcpSocket *pSocket = m_pServer->nextPendingConnection()) {
        // A new client replaces the old one. The old socket is disconnected from this object
        // before the abort, so nothing it still emits is taken for input of the new connection.
        if (m_pClient) {
            QObject::disconnect(m_pClient, nullptr, this, nullptr);
            m_pClient->abort();
            m_pClient->deleteLater();
        }
        m_pClient = pSocket;
        // A fresh connection ends the silence that DropLink imposed.
        m_fLinkDown = false;
        ++m_nTcpConnections;
        // Half a packet left by the previous client must not be joined to the first bytes of this
        // one.
        m_input.clear();
        connect(pSocket, &QTcpSocket::readyRead, this, [this, pSocket]() { OnBytes(pSocket->readAll()); });
        connect(pSocket, &QTcpSocket::disconnected, pSocket, &QObject::deleteLater);
    }
}

bool FakeZeltGateway::PlugSerial()
{
    // Closes a pair that is still open, so that plugging in twice leaks no descriptors.
    Unplug();
    char name[256] = {};
    if (::openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0) {
        // The other methods take any descriptor of 0 or more as open, so a failure has to leave
        // both at -1.
        m_master = m_slave = -1;
        return false;
    }
    {
        // The lock covers the path only, so SerialPort can read it while this object's thread
        // plugs in a new line.
        const std::lock_guard locker(m_slavePathLock);
        m_sSlavePath = QString::fromLocal8Bit(name);
    }
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    // A raw line at the speed a gateway starts with, until the connector sets its own.
    termios settings{};
    if (::tcgetattr(m_slave, &settings) == 0) {
        ::cfmakeraw(&settings);
        ::cfsetispeed(&settings, B115200);
        ::cfsetospeed(&settings, B115200);
        ::tcsetattr(m_slave, TCSANOW, &settings);
    }
    m_input.clear();
    m_fLinkDown = false;
    m_pSerialNotifier = new QSocketNotifier(m_master, QSocketNotifier::Read, this);
    connect(m_pSerialNotifier, &QSocketNotifier::activated, this, &FakeZeltGateway::OnSerialReadable);
    return true;
}

// Can be called repeatedly, also with nothing plugged in. The notifier goes before the descriptors
// close, since it would otherwise watch a number that is invalid or already reused. The slave path
// is kept, so SerialPort goes on naming the last line.
void FakeZeltGateway::Unplug()
{
    if (m_pSerialNotifier) {
        m_pSerialNotifier->setEnabled(false);
        delete m_pSerialNotifier;
        m_pSerialNotifier = nullptr;
    }
    if (m_master >= 0)
        ::close(m_master);
    if (m_slave >= 0)
        ::close(m_slave);
    m_master = m_slave = -1;
}

Orvo::SerialPortEntry_t FakeZeltGateway::SerialPort(const QString &sDescription, const QString &sSerialNumber) const
{
    Orvo::SerialPortEntry_t entry;
    {
        const std::lock_guard locker(m_slavePathLock);
        entry.systemLocation = m_sSlavePath;
    }
    // The port name is the last part of the path: "/dev/pts/5" gives "5".
    entry.portName = QFileInfo(entry.systemLocation).fileName();
    entry.description = sDescription;
    entry.manufacturer = QStringLiteral("Test");
    entry.serialNumber = sSerialNumber;
    return entry;
}

// Both ends of a pseudo-terminal share one set of line settings, so the slave descriptor held here
// shows the speed the connector has set on its own. Gives 0 when nothing is plugged in.
unsigned int FakeZeltGateway::GetLineSpeed() const
{
    if (m_slave < 0)
        return 0;
    termios settings{};
    if (::tcgetattr(m_slave, &settings) != 0)
        return 0;
    return BaudOf(::cfgetospeed(&settings));
}

void FakeZeltGateway::OnSerialReadable()
{
    QByteArray bytes;
    char buffer[4096];
    // The master is non-blocking, so this reads until the line is empty and hands everything over
    // as one block.
    for (;;) {
        const ssize_t got = ::read(m_master, buffer, sizeof buffer);
        if (got > 0) {
            bytes.append(buffer, static_cast<qsizetype>(got));
            continue;
        }
        // EIO: the connector has closed its side; nothing more to read until it opens again.
        if (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            m_pSerialNotifier->setEnabled(false);
        break;
    }
    if (!bytes.isEmpty())
        OnBytes(bytes);
}

// ---- Discovery ----

bool FakeZeltGateway::AnswerDiscovery(const QHostAddress &replyAddress, quint16 replySourcePort)
{
    // One socket listens on the discovery port, the other sends from the given address, so that a
    // reply carries that address as its source. Calling again replaces both.
    delete m_pDiscoverySocket;
    delete m_pReplySocket;
    m_pDiscoverySocket = new QUdpSocket(this);
    m_pReplySocket = new QUdpSocket(this);
    if (!m_pDiscoverySocket->bind(QHostAddress(QHostAddress::AnyIPv4), UdpConstants_t::wDiscoveryPort,
                                  QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint))
        return false;
    if (!m_pReplySocket->bind(replyAddress, replySourcePort))
        return false;
    // Connected only once both sockets are bound, because the handler replies through the second
    // one.
    connect(m_pDiscoverySocket, &QUdpSocket::readyRead, this, &FakeZeltGateway::OnDiscoveryDatagrams);
    return true;
}

void FakeZeltGateway::OnDiscoveryDatagrams()
{
    while (m_pDiscoverySocket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_pDiscoverySocket->receiveDatagram();
        Broadcast::CommandId_e commandId{};
        uint16_t transactionId = 0;
        QByteArray payload;
        if (!GatewayPacketParser::ParseBroadcastPacket(datagram.data(), commandId, transactionId, payload)
            || commandId != Broadcast::BroadcastConfigQuery)
            continue;
        // Counted before the silence check, so a test can see that a query came although it got no
        // reply.
        ++m_nDiscoveryQueries;
        if (m_fSilent)
            continue;
        m_pReplySocket->writeDatagram(BuildDiscoveryReply(transactionId), datagram.senderAddress(),
                                      static_cast<quint16>(datagram.senderPort()));
    }
}

QByteArray FakeZeltGateway::BuildDiscoveryReply(uint16_t transactionId) const
{
    BroadcastConfigReply_t reply;
    reply.macAddress = QStringLiteral("02:00:0a:d5:00:02");
    reply.ipAddress = GetTcpAddress().toIPv4Address();
    reply.subnetMask = QHostAddress(QStringLiteral("255.255.255.0")).toIPv4Address();
    reply.gatewayAddress = QHostAddress(QStringLiteral("10.213.0.254")).toIPv4Address();
    reply.name = m_config.name;
    reply.productId = 1;
    reply.modelName = QStringLiteral("Fake gateway");
    // Discovery can announce another serial number than the one the metrics reply and the terminal
    // register report.
    reply.serialNumber = m_fDiscoverySerialSet ? m_discoverySerialNumber : m_serialNumber;
    reply.versionBytes[0] = m_firmwareMajor;
    reply.versionBytes[1] = m_firmwareMinor;
    reply.versionBytes[2] = m_firmwareRevision;
    reply.versionBytes[3] = 1;
    return GatewayPacketBuilder::BuildBroadcastConfigReplyPacket(reply, transactionId);
}

// ---- What comes in ----

void FakeZeltGateway::OnBytes(const QByteArray &bytes)
{
    // This keeps every byte ever received for the tests, while m_input holds only what has not
    // been cut into requests yet.
    m_received += bytes;
    m_input += bytes;
    const QByteArray poke = GatewayPacketBuilder::BuildDummyPacket();
    const uint32_t size = static_cast<uint32_t>(m_input.size());
    uint32_t position = 0;
    QList<Request> requests;
    while (position < size) {
        const char first = m_input.at(position);
        if (first == static_cast<char>(ApplicationMode::Constants_t::ucStartByte)) {
            // A poke is looked for before an application packet, since both are tried at the same
            // start byte. A shorter piece that matches the beginning of a poke waits for more
            // bytes.
            const QByteArray candidate = m_input.mid(position, poke.size());
            if (candidate.size() < poke.size() && poke.startsWith(candidate))
                break; // the rest of a poke may still come
            if (candidate == poke) {
                Request request;
                request.kind = Kind::BootloaderPoke;
                requests.append(request);
                position += static_cast<uint32_t>(poke.size());
                continue;
            }
            OperationMode_e mode{};
            ApplicationMode::CommandId_e commandId{};
            uint16_t transactionId = 0;
            QByteArray payload;
            uint32_t next = 0;
            if (GatewayPacketParser::ParseNextApplicationModePacket(m_input, position, mode, commandId, transactionId,
                                                                    payload, next)) {
                // The parser reports where the packet ends, so its start is counted back from
                // there. If that is not the current position, the parser skipped bytes: for a
                // packet 3 bytes further on, start is position + 3, the packet is left alone for
                // now and the scan moves one byte. This way a poke or terminal line in between is
                // not swallowed.
                const uint32_t start =
                    next - static_cast<uint32_t>(payload.size()) - ApplicationMode::Constants_t::nFramingLength;
                if (start == position) {
                    Request request;
                    request.kind = Kind::ApplicationPacket;
                    request.command = commandId;
                    request.transactionId = transactionId;
                    request.payload = payload;
                    requests.append(request);
                    position = next;
                    continue;
                }
            } else if (next == position) {
                break; // the rest of the packet may still come
            }
            // No packet begins at this byte, so only this one is skipped and the search goes on
            // behind it.
            ++position;
            continue;
        }
        if (first == TerminalMode::Constants_t::cLineStart) {
            const qsizetype end = m_input.indexOf(TerminalMode::Constants_t::cLineEnd, position);
            if (end < 0)
                break;
            // The length includes the end character: from position 2 to an end at 9 it is 8 bytes.
            // A line that does not parse is dropped whole, without a request.
            const QByteArray line = m_input.mid(position, end - position + 1);
            OperationMode_e mode{};
            TerminalMode::CommandId_e commandId{};
            uint16_t registerId = 0;
            QByteArray value;
            if (GatewayPacketParser::ParseTerminalModePacket(line, mode, commandId, registerId, value)) {
                Request request;
                request.kind = Kind::TerminalLine;
                request.command = commandId;
                request.registerId = registerId;
                request.payload = value;
                requests.append(request);
            }
            position = static_cast<uint32_t>(end + 1);
            continue;
        }
        ++position;
    }
    // What stays is the beginning of an unfinished packet, poke or line. Trimming comes before the
    // handling below, so that input arriving while a slot of RequestReceived runs does not find
    // the same requests again.
    m_input = m_input.mid(position);

    for (Request &request : requests) {
        // Taken before Handle, which may change the mode: the packet that asks for the bootloader
        // is recorded under Application, and a request behind it in the same block already meets
        // the bootloader.
        request.mode = m_mode;
        request.lineSpeed = GetLineSpeed();
        // Recorded even if Handle then stays silent, so the counts tell what arrived, not what was
        // answered.
        m_requests.append(request);
        Handle(request);
        emit RequestReceived();
    }
}

// Without a serial line everything is heard. With one, the speed must be 38400 in bootloader mode
// and 115200 otherwise: a poke sent at 115200 to the bootloader gets no answer. The check does not
// ask which transport a request came by.
bool FakeZeltGateway::CanHear() const
{
    if (m_master < 0 || !m_fRequireLineSpeed)
        return true;
    const unsigned int expected = m_mode == Mode::Bootloader ? 38400u : 115200u;
    return GetLineSpeed() == expected;
}

void FakeZeltGateway::Handle(const Request &request)
{
    if (m_fSilent || m_fLinkDown || !CanHear())
        return;
    switch (m_mode) {
    case Mode::Application:
        if (request.kind != Kind::ApplicationPacket)
            return;
        switch (request.command) {
        case ApplicationMode::ConfigQuery: Answer(BuildConfigReply(request.transactionId)); break;
        case ApplicationMode::ConfigSet: {
            Config_t config;
            // A payload that cannot be read leaves the configuration as it was; the reply goes out
            // either way and shows what is held now.
            if (Config_t::FromByteArray(request.payload, config))
                m_config = config;
            Answer(BuildConfigReply(request.transactionId));
            break;
        }
        case ApplicationMode::MetricsQuery: Answer(BuildMetricsReply(request.transactionId)); break;
        case ApplicationMode::SetTerminalMode:
            // A mode switch is never answered. Without terminal support the gateway stays in
            // application mode and goes on answering its packets.
            if (m_fTerminalModeSupported)
                m_mode = Mode::Terminal;
            break;
        case ApplicationMode::SetBootloaderMode: m_mode = Mode::Bootloader; break;
        case ApplicationMode::TransmitterLoadMessage:
        case ApplicationMode::TransmitterMessageKill:
            Answer(BuildApplicationPacket(wQueueAcknowledgement, QByteArray(), request.transactionId));
            break;
        default: break;
        }
        break;
    case Mode::Terminal: {
        if (request.kind != Kind::TerminalLine)
            return;
        QByteArray answer;
        if (m_fEchoTerminalCommands)
            answer = request.command == TerminalMode::ReadRegister
                         ? GatewayPacketBuilder::BuildReadRegisterPacket(
                             static_cast<TerminalMode::Register_e>(request.registerId))
                         : GatewayPacketBuilder::BuildWriteRegisterPacket(
                             static_cast<TerminalMode::Register_e>(request.registerId),
                             static_cast<uint8_t>(request.payload.toUInt()));
        // The value line is joined to the echo, so both count as one answer for delays, splitting
        // and dropping. A write changes no register; its one effect is the return to application
        // mode, and without the echo it gets no answer.
        if (request.command == TerminalMode::ReadRegister) {
            answer += BuildRegisterValueLine(request.registerId, RegisterValue(request.registerId));
        } else if (request.command == TerminalMode::WriteRegister && request.registerId == TerminalMode::OperatingMode
                   && request.payload.toUInt() == TerminalMode::ucApplicationModeValue) {
            m_mode = Mode::Application;
        }
        if (!answer.isEmpty())
            Answer(answer);
        break;
    }
    case Mode::Bootloader:
        // Nothing but a poke is answered here, and no request leads out of this mode; a test does
        // that with SetMode.
        if (request.kind == Kind::BootloaderPoke)
            Answer(BuildBootloaderAck(m_bootloaderAckCode));
        break;
    }
}

QString FakeZeltGateway::RegisterValue(uint16_t registerId) const
{
    switch (registerId) {
    case TerminalMode::SerialNumber: return QString::number(m_serialNumber);
    case TerminalMode::FirmwareVersionMajor: return QString::number(m_firmwareMajor);
    case TerminalMode::FirmwareVersionMinor: return QString::number(m_firmwareMinor);
    case TerminalMode::FirmwareVersionRevision: return QString::number(m_firmwareRevision);
    case TerminalMode::OperatingMode: return QStringLiteral("1");
    case TerminalMode::BootloaderVersionMajor: return m_sBootloaderMajor;
    case TerminalMode::BootloaderVersionMinor: return m_sBootloaderMinor;
    case TerminalMode::BootloaderVersionRevision: return m_sBootloaderRevision;
    default: return QStringLiteral("0");
    }
}

// ---- What goes out ----

void FakeZeltGateway::Answer(const QByteArray &bytes)
{
    // Prefix and appendix serve a single answer and are then cleared.
    const QByteArray whole = m_prefix + bytes + m_appendix;
    m_prefix.clear();
    m_appendix.clear();
    ++m_nReplies;
    bool fDrop = false;
    // Counts down once per answer: set to 2, the first answer leaves 1 and the second reaches 0
    // and drops the link. At 0 the feature is off.
    if (m_nDropAfterReply > 0 && --m_nDropAfterReply == 0)
        fDrop = true;
    if (m_fSplitReplies && whole.size() > 1) {
        // Nine bytes become 4 and 5. With a delay of 50 ms the parts are due after 50 and 70 ms,
        // and a drop waits for the second part.
        const qsizetype half = whole.size() / 2;
        Queue(whole.left(half), m_nReplyDelayMs, false);
        Queue(whole.mid(half), m_nReplyDelayMs + nSplitGapMs, fDrop);
    } else {
        Queue(whole, m_nReplyDelayMs, fDrop);
    }
}

// Counts from this call on, and only what passes through Answer: discovery replies and Send do not
// count.
void FakeZeltGateway::DropLinkAfterReply(int nReply)
{
    m_nDropAfterReply = nReply;
}

// For bytes nobody asked for: silence, mode and line speed are not checked, but it still waits
// behind answers already queued.
void FakeZeltGateway::Send(const QByteArray &bytes)
{
    Queue(bytes, 0, false);
}

void FakeZeltGateway::Queue(const QByteArray &bytes, qint64 delayMs, bool fDropAfter)
{
    // With the last entry due at 500 and the clock at 420, an output without delay is also due at
    // 500, not 420.
    Output_t output;
    // Never before what is queued already: the order of the answers is kept.
    output.dueMs = qMax(m_clock.elapsed() + delayMs, m_output.isEmpty() ? 0 : m_output.last().dueMs);
    output.bytes = bytes;
    output.fDropAfter = fDropAfter;
    m_output.append(output);
    // An output that is due now is written within this call, without a turn of the event loop.
    Pump();
}

void FakeZeltGateway::Pump()
{
    while (!m_output.isEmpty() && m_output.first().dueMs <= m_clock.elapsed()) {
        // Copied out of the queue before writing, because DropLink empties the queue.
        const Output_t output = m_output.takeFirst();
        WriteNow(output.bytes);
        if (output.fDropAfter)
            DropLink();
    }
    // Time passes between the loop and this line, so the difference may already be 0 or negative;
    // 1 ms is the least. Should the timer fire a little early, Pump finds nothing due and starts
    // it again.
    if (!m_output.isEmpty())
        m_pOutputTimer->start(static_cast<int>(qMax<qint64>(1, m_output.first().dueMs - m_clock.elapsed())));
}

void FakeZeltGateway::WriteNow(const QByteArray &bytes)
{
    // Not an either-or: with a client connected and a serial line plugged in, both receive the
    // bytes.
    if (m_pClient && m_pClient->state() == QAbstractSocket::ConnectedState) {
        m_pClient->write(bytes);
        m_pClient->flush();
    }
    if (m_master >= 0) {
        qsizetype written = 0;
        // The terminal may accept only part of the bytes at a time. The loop ends when it takes no
        // more, so a full line never holds up the test's thread.
        while (written < bytes.size()) {
            const ssize_t n =
                ::write(m_master, bytes.constData() + written, static_cast<size_t>(bytes.size() - written));
            if (n <= 0)
                break;
            written += static_cast<qsizetype>(n);
        }
    }
}

void FakeZeltGateway::DropLink()
{
    // Answers queued behind the dropping one are never sent, and the flag keeps Handle silent
    // until a new client connects or the line is plugged in again.
    m_output.clear();
    m_fLinkDown = true;
    if (m_pClient) {
        // After what was written has gone out.
        m_pClient->disconnectFromHost();
    }
    if (m_master >= 0)
        QTimer::singleShot(nSerialDropDelayMs, this, &FakeZeltGateway::Unplug);
    // Emitted at once: a serial line is still open at this moment and closes only after the delay.
    emit LinkDropped();
}

// ---- Packets ----

QByteArray FakeZeltGateway::BuildConfigReply(uint16_t transactionId) const
{
    return GatewayPacketBuilder::BuildConfigReplyPacket(&m_config, transactionId);
}

QByteArray FakeZeltGateway::BuildMetricsReply(uint16_t transactionId) const
{
    Metrics_t metrics;
    metrics.productId = 1;
    metrics.hardwareVersion = 1;
    // Major in the high byte, minor in the low one: version 3.12 gives 0x030C, which is 780.
    metrics.firmwareVersion = static_cast<uint16_t>((m_firmwareMajor << 8) | m_firmwareMinor);
    metrics.serialNumber = m_serialNumber;
    return GatewayPacketBuilder::BuildMetricsReplyPacket(metrics, transactionId);
}

// The command is a plain number, so a test can build packets with any id. The length is cut to 16
// bits, so the payload may have at most 65535 bytes.
QByteArray FakeZeltGateway::BuildApplicationPacket(uint16_t command, const QByteArray &payload, uint16_t transactionId)
{
    return GatewayPacketBuilder::BuildApplicationModePacket(static_cast<ApplicationMode::CommandId_e>(command),
                                                            reinterpret_cast<const uint8_t *>(payload.constData()),
                                                            static_cast<uint16_t>(payload.size()), transactionId);
}

// XOR with a value other than zero always changes the byte (0x01 becomes 0x5B), while length and
// CRC stay, so the two no longer fit together. Corrupting twice restores the packet, and one under
// 3 bytes comes back unchanged.
QByteArray FakeZeltGateway::Corrupt(const QByteArray &packet)
{
    QByteArray corrupted = packet;
    // The byte before the CRC: the payload's last byte, or the command id's low byte.
    if (corrupted.size() >= 3)
        corrupted[corrupted.size() - 3] = static_cast<char>(corrupted.at(corrupted.size() - 3) ^ 0x5A);
    return corrupted;
}

// Register 5 with the value 12 gives the header, then "5,12" and the line end.
QByteArray FakeZeltGateway::BuildRegisterValueLine(uint16_t registerId, const QString &sValue)
{
    return (TerminalMode::RegisterValue_t::sHeader + QString::number(registerId) + QLatin1Char(',') + sValue
            + QLatin1Char(TerminalMode::Constants_t::cLineEnd))
        .toLatin1();
}

// Only the third byte varies, so a test can let the bootloader acknowledge with a code of its
// choice.
QByteArray FakeZeltGateway::BuildBootloaderAck(uint8_t code)
{
    using Constants = BootloaderMode::Constants_t;
    QByteArray ack;
    ack.append(static_cast<char>(Constants::ucStartByte));
    ack.append(static_cast<char>(Constants::ucAckByte1));
    ack.append(static_cast<char>(code));
    ack.append(static_cast<char>(Constants::ucAckByte3));
    ack.append(static_cast<char>(Constants::ucAckByte4));
    ack.append(static_cast<char>(Constants::ucAckByte5));
    return ack;
}

// ---- Counting ----

int FakeZeltGateway::CountApplication(uint16_t command) const
{
    int count = 0;
    for (const Request &request : m_requests)
        count += request.kind == Kind::ApplicationPacket && request.command == command ? 1 : 0;
    return count;
}

// A negative registerId counts the command for all registers.
int FakeZeltGateway::CountTerminal(uint16_t command, int registerId) const
{
    int count = 0;
    for (const Request &request : m_requests)
        count += request.kind == Kind::TerminalLine && request.command == command
                         && (registerId < 0 || request.registerId == registerId)
                     ? 1
                     : 0;
    return count;
}

// Pokes count in every mode, also those that came while the gateway was not in its bootloader.
int FakeZeltGateway::CountPokes() const
{
    int count = 0;
    for (const Request &request : m_requests)
        count += request.kind == Kind::BootloaderPoke ? 1 : 0;
    return count;
}

} // namespace TestSupport
