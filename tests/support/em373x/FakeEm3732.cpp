/*
 * Plays a two-channel receiver over UDP: it binds a port, records incoming datagrams, keeps
 * per-channel state and replies in the receiver's binary layout. OnReceiverData stores a request
 * and passes it to Handle, which changes the state and replies through Send. Replies go to the
 * address of the latest sender at the identity's reply port, not to the port the request came
 * from. A second, optional socket listens for mDNS queries and answers them with an announcement
 * that carries the bound port. Start must succeed before anything can be sent; until then the
 * sending methods do nothing.
 */
#include "tests/support/em373x/FakeEm3732.h"

#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QtEndian>
#include <QTimer>
#include <QUdpSocket>
#include <QVariant>

namespace TestSupport {

namespace {

// Packet identifiers as the receivers use them.
constexpr quint32 kConfigRequest[2] = {0x06120601, 0x06120606};
// In these two-element tables index 0 belongs to channel 1 and index 1 to channel 2.
constexpr quint32 kConfigReport[2] = {0x06120602, 0x06120607};
constexpr quint32 kStreamRequest[2] = {0x07010701, 0x06121001};
constexpr quint32 kStreamReport[2] = {0x06120605, 0x06120610};
constexpr quint32 kServiceQuery = 0xCA1E3A87;
constexpr quint32 kServiceReply = 0xCA1E3774;
constexpr quint32 kForeign = 0x0BADF00D;
constexpr int kHeaderLength = 31;
// The last change flag read by ApplyConfigSet is at offset 332, so this is the smallest payload it
// can index without running past the end.
constexpr int kConfigLength = 333;
constexpr int kStreamLength = 60;

const QHostAddress kMdnsGroup(QStringLiteral("224.0.0.251"));

// Writes in place and does not grow the array: the caller must have sized it to at least offset +
// 2. The offset may be odd (25 in StreamPayload), as the Qt endian functions need no alignment.
void PutLe16(QByteArray &bytes, int offset, quint16 value)
{
    qToLittleEndian<quint16>(value, bytes.data() + offset);
}

void PutLe32(QByteArray &bytes, int offset, quint32 value)
{
    qToLittleEndian<quint32>(value, bytes.data() + offset);
}

quint32 Le32(const QByteArray &bytes, int offset)
{
    return qFromLittleEndian<quint32>(bytes.constData() + offset);
}

// DNS fields are big-endian, unlike the receiver's own packets, hence the separate helpers.
void AppendBe16(QByteArray &bytes, quint16 value)
{
    bytes.append(char(value >> 8));
    bytes.append(char(value & 0xFF));
}

void AppendBe32(QByteArray &bytes, quint32 value)
{
    AppendBe16(bytes, quint16(value >> 16));
    AppendBe16(bytes, quint16(value & 0xFFFF));
}

// A name in DNS label form, closing zero included.
QByteArray Name(const QList<QByteArray> &labels)
{
    // Names are written out in full, without compression: "local" becomes the byte 5, the five
    // letters and a zero, 7 bytes in all. OnMdnsData relies on this for its plain byte comparison.
    QByteArray name;
    for (const QByteArray &label : labels) {
        name.append(char(label.size()));
        name.append(label);
    }
    name.append('\0');
    return name;
}

QByteArray Record(const QByteArray &name, quint16 type, quint16 recordClass, const QByteArray &data)
{
    QByteArray record = name;
    AppendBe16(record, type);
    AppendBe16(record, recordClass);
    // Time to live, in seconds.
    AppendBe32(record, 120);
    AppendBe16(record, quint16(data.size()));
    record += data;
    return record;
}

// Returns a zero-based index, or -1 when the identifier is in neither slot; callers add 1 to get
// the channel number the other methods take.
int ChannelIndex(quint32 packetId, const quint32 (&ids)[2])
{
    return packetId == ids[0] ? 0 : (packetId == ids[1] ? 1 : -1);
}

const QList<QByteArray> kServiceLabels{"_em373x", "_sub", "_sennheiser", "_udp", "local"};

} // namespace

FakeEm3732::FakeEm3732(QObject *parent) : FakeEm3732(Identity_t(), parent) {}

FakeEm3732::FakeEm3732(const Identity_t &identity, QObject *parent) : QObject(parent), m_identity(identity)
{
    m_channels[0].label = "CH1???";
    m_channels[1].label = "CH2???";
}

FakeEm3732::~FakeEm3732() = default;

bool FakeEm3732::Start()
{
    m_pReceiverSocket = new QUdpSocket(this);
    if (!m_pReceiverSocket->bind(m_identity.address, m_identity.port)) {
        qWarning("fake EM 3732: bind %s failed: %s", qPrintable(m_identity.address.toString()),
                 qPrintable(m_pReceiverSocket->errorString()));
        return false;
    }
    connect(m_pReceiverSocket, &QUdpSocket::readyRead, this, &FakeEm3732::OnReceiverData);
    const QNetworkInterface networkInterface = QNetworkInterface::interfaceFromName(m_identity.sInterface);
    // The multicast settings need a bound socket, so they come after bind. Without the interface,
    // announcements would leave by the system's default route; loopback lets listeners on the same
    // machine hear them.
    m_pReceiverSocket->setMulticastInterface(networkInterface);
    m_pReceiverSocket->setSocketOption(QAbstractSocket::MulticastLoopbackOption, QVariant(1));

    if (!m_identity.fListensMdns)
        return true;
    // Only the group's datagrams reach a socket bound to the group address.
    m_pMdnsSocket = new QUdpSocket(this);
    // Sharing the address lets several fakes listen on the same group and port at once.
    if (!m_pMdnsSocket->bind(kMdnsGroup, wMdnsPort, QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint)
        || !m_pMdnsSocket->joinMulticastGroup(kMdnsGroup, networkInterface)) {
        qWarning("fake EM 3732: mDNS listener failed: %s", qPrintable(m_pMdnsSocket->errorString()));
        return false;
    }
    connect(m_pMdnsSocket, &QUdpSocket::readyRead, this, &FakeEm3732::OnMdnsData);
    return true;
}

quint16 FakeEm3732::Port() const
{
    // Once bound, the socket's real port counts: with a configured port of 0 the system picks one.
    return m_pReceiverSocket ? m_pReceiverSocket->localPort() : m_identity.port;
}

// Counts what was received, including requests that were ignored or left unanswered; identifier 0
// counts the datagrams too short for a header.
int FakeEm3732::Count(quint32 packetId) const
{
    int count = 0;
    for (const Request_t &request : m_requests)
        count += request.packetId == packetId ? 1 : 0;
    return count;
}

QByteArray FakeEm3732::Header(quint32 packetId, quint32 requesterId)
{
    QByteArray header(kHeaderLength, '\0');
    PutLe32(header, 0, packetId);
    PutLe32(header, 16, requesterId);
    return header;
}

QByteArray FakeEm3732::ConfigPayload(int channel) const
{
    const Channel_t &state = m_channels[channel == 2 ? 1 : 0];
    QByteArray payload(kConfigLength, '\0');
    PutLe32(payload, 0, state.frequency);
    payload.replace(4, 240, state.bank.leftJustified(240, '\0', true));
    payload.replace(297, 6, state.label.leftJustified(6, '?', true));
    // The order must match the table in ApplyConfigSet, since both use the offset 303 + i.
    const quint8 settings[9] = {
        state.frequencySelector2, state.frequencySelector1, state.reservedSetting, state.commandMode,
        state.lockMode,           state.audioGain,          state.squelch,         state.boosterFeed,
        state.clockIndex};
    for (int i = 0; i < 9; ++i)
        payload[303 + i] = char(settings[i]);
    return payload;
}

QByteArray FakeEm3732::StreamPayload(int channel) const
{
    const Channel_t &state = m_channels[channel == 2 ? 1 : 0];
    QByteArray payload(kStreamLength, '\0');
    PutLe32(payload, 8, state.frequencyMin);
    PutLe32(payload, 12, state.frequencyMax);
    payload[16] = char(state.audioMute);
    payload[17] = char(state.antenna);
    PutLe16(payload, 25, state.rssiA);
    PutLe16(payload, 27, state.rssiB);
    PutLe16(payload, 29, state.audioLevelRms);
    payload[31] = char(state.peakWarning);
    payload[32] = char(state.commandStatusAf);
    payload[33] = char(state.commandStatusCom);
    return payload;
}

QByteArray FakeEm3732::BuildAnswer(const Identity_t &identity, quint16 port)
{
    // A device id "a0b1c2d3e001" gives the instance label "EM3732-D3E001".
    const QByteArray instanceLabel = "EM3732-" + identity.sDeviceId.right(6).toUpper().toLatin1();
    const QByteArray instance = Name({instanceLabel, "_sennheiser", "_udp", "local"});
    const QByteArray host = Name({instanceLabel, "local"});

    QByteArray answer;
    AppendBe16(answer, 0);      // identifier
    AppendBe16(answer, 0x8400); // response, authoritative
    AppendBe16(answer, 0);      // questions
    // The two counts must equal the records appended below: two pointers here, then SRV, TXT and A
    // as additional records.
    AppendBe16(answer, 2);      // answers
    AppendBe16(answer, 0);      // authority records
    AppendBe16(answer, 3);      // additional records
    answer += Record(Name(kServiceLabels), 12, 1, instance);
    answer += Record(Name({"_services", "_dns-sd", "_udp", "local"}), 12, 1, Name({"_sennheiser", "_udp", "local"}));

    QByteArray srv;
    AppendBe16(srv, 0); // priority
    AppendBe16(srv, 0); // weight
    AppendBe16(srv, port);
    srv += host;
    // Class 0x8001 is the Internet class with the mDNS cache-flush bit, for records that belong to
    // this device alone; the shared pointer records above use plain 1.
    answer += Record(instance, 33, 0x8001, srv);

    QList<QByteArray> strings = identity.txtStrings;
    if (strings.isEmpty())
        strings = {"ID=" + identity.sDeviceId.toUtf8(), "Model=" + identity.sModel.toUtf8()};
    QByteArray txt;
    for (const QByteArray &string : strings) {
        // The length prefix is one byte, so a string may hold at most 255 bytes; "ID=a0b1c2d3e001"
        // gets the prefix 15.
        txt.append(char(string.size()));
        txt.append(string);
    }
    answer += Record(instance, 16, 0x8001, txt);

    QByteArray a;
    AppendBe32(a, identity.address.toIPv4Address());
    answer += Record(host, 1, 0x8001, a);
    return answer;
}

// Works without a query and regardless of m_fAnswersMdns, which governs replies to queries only.
void FakeEm3732::Announce()
{
    if (m_fSilent || !m_pReceiverSocket)
        return;
    m_pReceiverSocket->writeDatagram(BuildAnswer(m_identity, Port()), kMdnsGroup, wMdnsPort);
}

void FakeEm3732::OnMdnsData()
{
    while (m_pMdnsSocket->hasPendingDatagrams()) {
        const QByteArray data = m_pMdnsSocket->receiveDatagram().data();
        // A query (response bit clear) with one question for the receivers' service name.
        const QByteArray name = Name(kServiceLabels);
        // The response bit must be tested: a looped-back announcement carries the same service
        // name at offset 12 and would otherwise trigger another one without end. The name takes 37
        // bytes, so a query needs at least 12 + 37 + 4 = 53; the last four are type and class,
        // whose values are not compared.
        const bool fQuery = data.size() >= 12 + name.size() + 4 && (quint8(data.at(2)) & 0x80) == 0
                            && data.mid(12, name.size()) == name;
        if (fQuery && m_fAnswersMdns)
            Announce();
    }
}

void FakeEm3732::OnReceiverData()
{
    // Drains the socket, because readyRead is not emitted again while datagrams are left unread.
    while (m_pReceiverSocket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_pReceiverSocket->receiveDatagram();
        const QByteArray packet = datagram.data();
        Request_t request;
        // Datagrams shorter than a header are recorded with identifier 0 and not answered.
        if (packet.size() >= kHeaderLength) {
            request.packetId = Le32(packet, 0);
            request.requesterId = Le32(packet, 16);
        }
        request.packet = packet;
        request.sender = datagram.senderAddress();
        m_requests.append(request);
        m_replyAddress = request.sender;
        if (packet.size() >= kHeaderLength)
            Handle(request);
        // Emitted after Handle, so a slot sees the new state, except for a set that is still
        // delayed.
        emit RequestReceived(request.packetId);
    }
}

void FakeEm3732::Handle(const Request_t &request)
{
    const QByteArray payload = request.packet.mid(kHeaderLength);
    const int configChannel = ChannelIndex(request.packetId, kConfigRequest);
    if (configChannel >= 0 && payload.size() == kConfigLength) {
        // A zero at offset 315 marks a set, anything else a query. Queries skip both the ignoring
        // and the delay, so during a delay they still report the old values.
        const bool fSet = payload.at(315) == 0;
        if (fSet && m_fIgnoresSets)
            return;
        if (fSet && m_nSetDelayMs > 0) {
            // The payload is captured by value because the request is gone when the timer fires;
            // with this as context, the timer does not fire after the fake is destroyed.
            QTimer::singleShot(m_nSetDelayMs, this, [this, configChannel, payload]() {
                ApplyConfigSet(configChannel + 1, payload);
                if (m_fAnswersConfig[configChannel])
                    SendConfigReport(configChannel + 1);
            });
            return;
        }
        if (fSet)
            ApplyConfigSet(configChannel + 1, payload);
        if (m_fAnswersConfig[configChannel])
            SendConfigReport(configChannel + 1);
        return;
    }
    const int streamChannel = ChannelIndex(request.packetId, kStreamRequest);
    if (streamChannel >= 0 && payload.size() == 13) {
        // The rate is stored even when no report is sent, and neither m_fIgnoresSets nor the set
        // delay applies here.
        m_channels[streamChannel].meterRate = qFromLittleEndian<quint16>(payload.constData());
        if (m_fAnswersStreamConfig)
            SendStreamReport(streamChannel + 1);
        return;
    }
    if (request.packetId == kServiceQuery && m_fAnswersVersion)
        SendServiceReply();
}

// Changes only the fields whose flag byte is nonzero and leaves the rest as they were. Setting i
// has its value at 303 + i and its flag at 324 + i: audioGain, i = 5, uses 308 and 329. The caller
// must pass a full-length payload, which Handle checks.
void FakeEm3732::ApplyConfigSet(int channel, const QByteArray &payload)
{
    Channel_t &state = Channel(channel);
    if (payload.at(319)) {
        state.frequency = Le32(payload, 0);
    }
    if (payload.at(320))
        state.bank = payload.mid(4, 240);
    if (payload.at(323))
        state.label = payload.mid(297, 6);
    quint8 *settings[9] = {
        &state.frequencySelector2, &state.frequencySelector1, &state.reservedSetting, &state.commandMode,
        &state.lockMode,           &state.audioGain,          &state.squelch,         &state.boosterFeed,
        &state.clockIndex};
    for (int i = 0; i < 9; ++i) {
        if (payload.at(324 + i))
            *settings[i] = quint8(payload.at(303 + i));
    }
}

// The common exit for packets from the receiver port other than announcements, so being silent
// stops them all. The elapsed timer restarts only when a packet is handed to the socket.
void FakeEm3732::Send(const QByteArray &packet)
{
    if (m_fSilent || !m_pReceiverSocket)
        return;
    m_pReceiverSocket->writeDatagram(packet, m_replyAddress, m_identity.replyPort);
    m_sinceLastSent.start();
}

void FakeEm3732::SendConfigReport(int channel)
{
    Send(Header(kConfigReport[channel == 2 ? 1 : 0]) + ConfigPayload(channel));
}

void FakeEm3732::SendStreamReport(int channel)
{
    Send(Header(kStreamReport[channel == 2 ? 1 : 0]) + StreamPayload(channel));
}

void FakeEm3732::SendServiceReply()
{
    const QByteArray text = "[servicecommand]version\r\nDevice: " + m_identity.sVersion.toLatin1()
                            + "\r\nBootloader: 1.0.0\r\nHardware: B\r\n";
    QByteArray payload(4, '\0');
    PutLe16(payload, 2, quint16(text.size()));
    payload += text;
    // Pads the text to 1031 bytes, so the payload is 1035 bytes whatever the version's length, as
    // long as the text fits; the length field counts the text without padding.
    payload += QByteArray(1031 - text.size(), '\0');
    Send(Header(kServiceReply) + payload);
}

// The header stays whole and only the payload is cut: a length of 100 gives a packet of 131 bytes,
// while 333 or more sends the full report.
void FakeEm3732::SendTruncatedConfigReport(int channel, int payloadLength)
{
    Send(Header(kConfigReport[channel == 2 ? 1 : 0]) + ConfigPayload(channel).left(payloadLength));
}

// A normal header with an identifier outside the tables above, followed by filler, 95 bytes in
// all.
void FakeEm3732::SendForeignPacket()
{
    Send(Header(kForeign) + QByteArray(64, '\x5A'));
}

// Adds no header, but silence and the reply address apply as for other packets.
void FakeEm3732::SendRaw(const QByteArray &packet)
{
    Send(packet);
}

} // namespace TestSupport
