/*
 * Plays a wireless receiver over TCP for tests and sends multicast heartbeats over UDP. A profile
 * supplies the starting values; the constructor copies them into live maps, which SET commands and
 * the setters then change. Bytes from a client are gathered per socket, cut at each closing
 * bracket, passed to Handle, which applies the test's switches (ignore, drop, silence, hold,
 * delay), then to Answer, which reads or changes the maps and builds the reply text. Replies leave
 * through Send, which may delay or split them. Timers and socket signals run on the event loop, so
 * code that outlives a call checks that its client is still connected.
 */
#include "tests/support/ascii/FakeAsciiReceiver.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUdpSocket>

#include <utility>

namespace TestSupport {

namespace {

const QString s_sErrReport = QStringLiteral("< REP ERR >");
// A client that never ends a command cannot make the fake's buffer grow without bound.
constexpr qsizetype s_nMaxCommandLength = 4096;

// Exactly one digit counts as a channel, which is how channel commands are told from device
// commands. A text such as "10" is taken for a device item name instead, so profiles must keep to
// one-digit channel ids.
bool IsChannelId(const QString &text)
{
    return text.size() == 1 && text.at(0).isDigit();
}

// Values are stored as the wire text, braces included, because Answer pastes them into the report
// unchanged: sModel "AD4D" is stored and sent as "{AD4D}".
QMap<QString, QString> RezizeDeviceItems(const QString &sModel, bool fQuadversity)
{
    return {
        {QStringLiteral("DEVICE_ID"), QStringLiteral("{Stage-L}")},
        {QStringLiteral("ENCRYPTION_MODE"), QStringLiteral("OFF")},
        {QStringLiteral("FLASH"), QStringLiteral("OFF")},
        {QStringLiteral("FW_VER"), QStringLiteral("{2.4.12.0}")},
        {QStringLiteral("MODEL"), QStringLiteral("{%1}").arg(sModel)},
        {QStringLiteral("QUADVERSITY_MODE"), fQuadversity ? QStringLiteral("ON") : QStringLiteral("OFF")},
        {QStringLiteral("RF_BAND"), QStringLiteral("{G56}")},
        {QStringLiteral("TRANSMISSION_MODE"), QStringLiteral("STANDARD")},
    };
}

// Every channel starts from this same table, so all of them are first called "{Lead}" and share
// one frequency. Names here must not repeat in the antenna or slot tables, since Answer looks
// there first and would then demand an index. Sharing a name with the device table, as FLASH does,
// is fine because the channel digit decides.
QMap<QString, QString> RezizeChannelItems()
{
    return {
        {QStringLiteral("ANTENNA_STATUS"), QStringLiteral("BB")},
        {QStringLiteral("ANTENNA_STATUSF2"), QStringLiteral("XX")},
        {QStringLiteral("AUDIO_GAIN"), QStringLiteral("030")},
        {QStringLiteral("AUDIO_LED_BITMAP"), QStringLiteral("000")},
        {QStringLiteral("AUDIO_LEVEL_PEAK"), QStringLiteral("000")},
        {QStringLiteral("AUDIO_LEVEL_RMS"), QStringLiteral("000")},
        {QStringLiteral("AUDIO_MUTE"), QStringLiteral("OFF")},
        {QStringLiteral("CHAN_NAME"), QStringLiteral("{Lead}")},
        {QStringLiteral("CHAN_QUALITY"), QStringLiteral("255")},
        {QStringLiteral("ENCRYPTION_STATUS"), QStringLiteral("OK")},
        {QStringLiteral("FD_MODE"), QStringLiteral("OFF")},
        {QStringLiteral("FLASH"), QStringLiteral("OFF")},
        {QStringLiteral("FREQUENCY"), QStringLiteral("0560375")},
        {QStringLiteral("FREQUENCY2"), QStringLiteral("0000000")},
        {QStringLiteral("GROUP_CHANNEL"), QStringLiteral("{--,--}")},
        {QStringLiteral("GROUP_CHANNEL2"), QStringLiteral("{--,--}")},
        {QStringLiteral("INTERFERENCE_STATUS"), QStringLiteral("NONE")},
        {QStringLiteral("INTERFERENCE_STATUS2"), QStringLiteral("NONE")},
        {QStringLiteral("METER_RATE"), QStringLiteral("00000")},
        {QStringLiteral("TX_BATT_BARS"), QStringLiteral("255")},
        {QStringLiteral("TX_BATT_CHARGE_PERCENT"), QStringLiteral("255")},
        {QStringLiteral("TX_BATT_CYCLE_COUNT"), QStringLiteral("65535")},
        {QStringLiteral("TX_BATT_HEALTH_PERCENT"), QStringLiteral("255")},
        {QStringLiteral("TX_BATT_MINS"), QStringLiteral("65535")},
        {QStringLiteral("TX_BATT_TEMP_C"), QStringLiteral("255")},
        {QStringLiteral("TX_BATT_TEMP_F"), QStringLiteral("255")},
        {QStringLiteral("TX_BATT_TYPE"), QStringLiteral("UNKN")},
        {QStringLiteral("TX_DEVICE_ID"), QStringLiteral("{}")},
        {QStringLiteral("TX_INPUT_PAD"), QStringLiteral("255")},
        {QStringLiteral("TX_LOCK"), QStringLiteral("UNKNOWN")},
        {QStringLiteral("TX_MODEL"), QStringLiteral("UNKNOWN")},
        {QStringLiteral("TX_MUTE_MODE_STATUS"), QStringLiteral("UNKNOWN")},
        {QStringLiteral("TX_OFFSET"), QStringLiteral("255")},
        {QStringLiteral("TX_POLARITY"), QStringLiteral("UNKNOWN")},
        {QStringLiteral("TX_POWER_LEVEL"), QStringLiteral("255")},
        {QStringLiteral("TX_TALK_SWITCH"), QStringLiteral("UNKNOWN")},
    };
}

// The keys do double duty: they give the starting values and tell Answer which items need an
// antenna number after the item name.
QMap<QString, QString> RezizeAntennaItems()
{
    return {
        {QStringLiteral("RSSI"), QStringLiteral("080")},
        {QStringLiteral("RSSIF2"), QStringLiteral("000")},
        {QStringLiteral("RSSI_LED_BITMAP"), QStringLiteral("060")},
        {QStringLiteral("RSSI_LED_BITMAPF2"), QStringLiteral("000")},
    };
}

// As with the antenna table, a key listed here makes Answer expect an index, here the slot number.
// Every slot begins as "EMPTY" until LinkTransmitter or a SET changes it.
QMap<QString, QString> RezizeSlotItems()
{
    return {
        {QStringLiteral("SLOT_BATT_BARS"), QStringLiteral("255")},
        {QStringLiteral("SLOT_BATT_CHARGE_PERCENT"), QStringLiteral("255")},
        {QStringLiteral("SLOT_BATT_CYCLE_COUNT"), QStringLiteral("65535")},
        {QStringLiteral("SLOT_BATT_HEALTH_PERCENT"), QStringLiteral("255")},
        {QStringLiteral("SLOT_BATT_MINS"), QStringLiteral("65535")},
        {QStringLiteral("SLOT_BATT_TYPE"), QStringLiteral("UNKN")},
        {QStringLiteral("SLOT_INPUT_PAD"), QStringLiteral("255")},
        {QStringLiteral("SLOT_OFFSET"), QStringLiteral("255")},
        {QStringLiteral("SLOT_POLARITY"), QStringLiteral("UNKNOWN")},
        {QStringLiteral("SLOT_RF_OUTPUT"), QStringLiteral("UNKNOWN")},
        {QStringLiteral("SLOT_RF_POWER"), QStringLiteral("255")},
        {QStringLiteral("SLOT_RF_POWER_MODE"), QStringLiteral("UNKNOWN")},
        {QStringLiteral("SLOT_SHOWLINK_STATUS"), QStringLiteral("UNKNOWN")},
        {QStringLiteral("SLOT_STATUS"), QStringLiteral("EMPTY")},
        {QStringLiteral("SLOT_TX_DEVICE_ID"), QStringLiteral("{}")},
        {QStringLiteral("SLOT_TX_MODEL"), QStringLiteral("UNKNOWN")},
    };
}

// Builds the common profile from counts; ids are decimal texts counted from 1, so 2 channels give
// "1" and "2". nChannels has to stay at 9 or below for IsChannelId to recognise each id.
FakeReceiverProfile RezizeProfile(const QString &sModel, int nChannels, int nAntennas, bool fQuadversity)
{
    FakeReceiverProfile profile;
    profile.sName = sModel;
    for (int i = 1; i <= nChannels; ++i)
        profile.channels.append(QString::number(i));
    for (int i = 1; i <= nAntennas; ++i)
        profile.antennas.append(QString::number(i));
    for (int i = 1; i <= 8; ++i)
        profile.slotIds.append(QString::number(i));
    profile.deviceItems = RezizeDeviceItems(sModel, fQuadversity);
    profile.channelItems = RezizeChannelItems();
    profile.antennaItems = RezizeAntennaItems();
    profile.slotItems = RezizeSlotItems();
    // With quadversity only channels 1 and 3 stream samples, so that mode needs a profile with at
    // least three channels for both ids to exist.
    profile.sampledChannels = fQuadversity ? QStringList{QStringLiteral("1"), QStringLiteral("3")} : profile.channels;
    // The counts match layouts in SampleFields: five leading fields plus two per antenna, so 5 + 4
    // * 2 = 13 with four antennas and 5 + 2 * 2 = 9 with two.
    profile.nSampleFields = fQuadversity ? 13 : 9;
    return profile;
}

} // namespace

namespace FakeProfiles {

FakeReceiverProfile Ad4d()
{
    return RezizeProfile(QStringLiteral("AD4D"), 2, 2, false);
}

FakeReceiverProfile Ad4q(bool fQuadversity)
{
    return RezizeProfile(QStringLiteral("AD4Q"), 4, 4, fQuadversity);
}

// antennaItems and slotItems stay empty, so no item of this profile takes an index. RSSI is a
// plain channel item here: "< GET 1 RSSI >" is answered with "< REP 1 RSSI -80 >".
FakeReceiverProfile Kv70()
{
    FakeReceiverProfile profile;
    profile.sName = QStringLiteral("KV70");
    profile.channels = QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")};
    profile.antennas = QStringList{QStringLiteral("1"), QStringLiteral("2")};
    profile.deviceItems = {
        {QStringLiteral("DEVICE_ID"), QStringLiteral("{Stage-K}")},
        {QStringLiteral("FLASH"), QStringLiteral("OFF")},
        {QStringLiteral("FW_VER"), QStringLiteral("{1.6.2}")},
        {QStringLiteral("LOCK_STATUS"), QStringLiteral("OFF")},
        {QStringLiteral("MODEL"), QStringLiteral("{Orvo KV70-4}")},
        {QStringLiteral("RF_BAND"), QStringLiteral("{G58}")},
        {QStringLiteral("TRANSMISSION_MODE"), QStringLiteral("STANDARD")},
    };
    profile.channelItems = {
        {QStringLiteral("AUDIO_GAIN"), QStringLiteral("030")},
        {QStringLiteral("AUDIO_LEVEL_PEAK"), QStringLiteral("000")},
        {QStringLiteral("AUDIO_LEVEL_RMS"), QStringLiteral("000")},
        {QStringLiteral("AUDIO_OUT_LVL_SWITCH"), QStringLiteral("MIC")},
        {QStringLiteral("CHAN_NAME"), QStringLiteral("{Vox}")},
        {QStringLiteral("FLASH"), QStringLiteral("OFF")},
        {QStringLiteral("FREQUENCY"), QStringLiteral("0584125")},
        {QStringLiteral("FREQUENCY2"), QStringLiteral("0000000")},
        {QStringLiteral("GROUP_CHANNEL"), QStringLiteral("{--,--}")},
        {QStringLiteral("METER_RATE"), QStringLiteral("00000")},
        {QStringLiteral("RSSI"), QStringLiteral("-80")},
        {QStringLiteral("UNREGISTERED_TX_STATUS"), QStringLiteral("OK")},
    };
    profile.sampledChannels = profile.channels;
    // Selects the short layout of SampleFields, which has no antenna pairs.
    profile.nSampleFields = 3;
    return profile;
}

} // namespace FakeProfiles

// The live maps start as copies of the profile's tables. m_profile is kept as well, because Answer
// still consults it to classify items and to find the reported names, and the sample timer reads
// its channels and field count.
FakeAsciiReceiver::FakeAsciiReceiver(const FakeReceiverProfile &profile, QObject *parent)
    : QObject(parent),
      m_profile(profile),
      m_pServer(new QTcpServer(this)),
      m_pSampleTimer(new QTimer(this)),
      m_device(profile.deviceItems)
{
    // Antennas and slots live in flat maps keyed "channel/index", so slot 3 of channel 1 is "1/3".
    // The accessors and Answer build the same key and must change together with this.
    for (const QString &sChannel : profile.channels) {
        m_channels.insert(sChannel, profile.channelItems);
        for (const QString &sAntenna : profile.antennas)
            m_antennas.insert(sChannel + QLatin1Char('/') + sAntenna, profile.antennaItems);
        for (const QString &sSlot : profile.slotIds)
            m_slots.insert(sChannel + QLatin1Char('/') + sSlot, profile.slotItems);
    }
    connect(m_pServer, &QTcpServer::newConnection, this, &FakeAsciiReceiver::OnNewConnection);
    connect(m_pSampleTimer, &QTimer::timeout, this, [this]() {
        for (const QString &sChannel : m_profile.sampledChannels)
            SendSample(sChannel, SampleFields(m_profile.nSampleFields));
    });
}

// Cuts the client signals first, so that no disconnected handler touches m_clients or m_buffers
// while the object is being torn down. The sockets belong to the server, which is a child of this
// object, and are deleted with it.
FakeAsciiReceiver::~FakeAsciiReceiver()
{
    m_pSampleTimer->stop();
    for (QTcpSocket *pClient : qAsConst(m_clients))
        disconnect(pClient, nullptr, this, nullptr);
}

bool FakeAsciiReceiver::Listen(const QHostAddress &address, quint16 port)
{
    return m_pServer->listen(address, port);
}

// Gives the port actually bound, which a test needs after listening on port 0; it is 0 while the
// server is not listening.
quint16 FakeAsciiReceiver::Port() const
{
    return m_pServer->serverPort();
}

QHostAddress FakeAsciiReceiver::Address() const
{
    return m_pServer->serverAddress();
}

// An unknown item gives an empty string, as do the other getters for an unknown channel, antenna
// or slot.
QString FakeAsciiReceiver::DeviceItem(const QString &sItem) const
{
    return m_device.value(sItem);
}

// Changes the stored value only; clients see it on their next GET unless the test also sends a
// report. Unlike a SET command, this can add an item that the profile does not have.
void FakeAsciiReceiver::SetDeviceItem(const QString &sItem, const QString &sRaw)
{
    m_device.insert(sItem, sRaw);
}

QString FakeAsciiReceiver::ChannelItem(const QString &sChannel, const QString &sItem) const
{
    return m_channels.value(sChannel).value(sItem);
}

void FakeAsciiReceiver::SetChannelItem(const QString &sChannel, const QString &sItem, const QString &sRaw)
{
    // operator[] creates a missing channel, so setting an item on channel "5" of a four-channel
    // profile makes "5" answerable, with that one item alone.
    m_channels[sChannel].insert(sItem, sRaw);
}

QString FakeAsciiReceiver::AntennaItem(const QString &sChannel, const QString &sAntenna, const QString &sItem) const
{
    return m_antennas.value(sChannel + QLatin1Char('/') + sAntenna).value(sItem);
}

// This is the way to change an antenna value, since Answer refuses SET for antenna items. The item
// name must also be in the profile's antennaItems, or Answer will not look for it in this map.
void FakeAsciiReceiver::SetAntennaItem(const QString &sChannel, const QString &sAntenna, const QString &sItem,
                                       const QString &sRaw)
{
    m_antennas[sChannel + QLatin1Char('/') + sAntenna].insert(sItem, sRaw);
}

QString FakeAsciiReceiver::SlotItem(const QString &sChannel, const QString &sSlot, const QString &sItem) const
{
    return m_slots.value(sChannel + QLatin1Char('/') + sSlot).value(sItem);
}

void FakeAsciiReceiver::SetSlotItem(const QString &sChannel, const QString &sSlot, const QString &sItem,
                                    const QString &sRaw)
{
    m_slots[sChannel + QLatin1Char('/') + sSlot].insert(sItem, sRaw);
}

// Updates state without sending a report. The id is wrapped in braces and the model is stored as
// given. For example, id "T1" is reported as "{T1}".
void FakeAsciiReceiver::LinkTransmitter(const QString &sChannel, const QString &sSlot, const QString &sTxId,
                                        const QString &sModel, bool fActive)
{
    SetSlotItem(sChannel, sSlot, QStringLiteral("SLOT_STATUS"),
                fActive ? QStringLiteral("LINKED.ACTIVE") : QStringLiteral("LINKED.INACTIVE"));
    SetSlotItem(sChannel, sSlot, QStringLiteral("SLOT_TX_DEVICE_ID"), QStringLiteral("{%1}").arg(sTxId));
    SetSlotItem(sChannel, sSlot, QStringLiteral("SLOT_TX_MODEL"), sModel);
    SetSlotItem(sChannel, sSlot, QStringLiteral("SLOT_BATT_BARS"), QStringLiteral("004"));
    SetSlotItem(sChannel, sSlot, QStringLiteral("SLOT_RF_OUTPUT"), QStringLiteral("RF_ON"));
    // Only an active transmitter also shows in the channel's own TX items; linking an inactive one
    // leaves those items as they were.
    if (fActive) {
        SetChannelItem(sChannel, QStringLiteral("TX_DEVICE_ID"), QStringLiteral("{%1}").arg(sTxId));
        SetChannelItem(sChannel, QStringLiteral("TX_MODEL"), sModel);
        SetChannelItem(sChannel, QStringLiteral("TX_BATT_BARS"), QStringLiteral("004"));
    }
}

void FakeAsciiReceiver::SplitNextReport(int nPauseMs)
{
    // A negative value in m_nSplitPauseMs means that no split is pending, so a negative pause is
    // raised to 0 and still splits the report.
    m_nSplitPauseMs = qMax(0, nPauseMs);
}

void FakeAsciiReceiver::DropLink()
{
    // Works on a copy because disconnectFromHost can emit disconnected at once, and that handler
    // removes the socket from m_clients during the loop.
    const QList<QTcpSocket *> clients = m_clients;
    for (QTcpSocket *pClient : clients)
        pClient->disconnectFromHost();
}

// Goes straight to SendNow, so neither the reply delay nor a pending split applies to these bytes.
void FakeAsciiReceiver::Write(const QByteArray &bytes)
{
    for (QTcpSocket *pClient : qAsConst(m_clients))
        SendNow(pClient, bytes);
}

// A pending split is used up by the first write that runs, so with several clients only one of
// them receives the halves.
void FakeAsciiReceiver::SendReport(const QString &sReport)
{
    const QList<QTcpSocket *> clients = m_clients;
    for (QTcpSocket *pClient : clients)
        Send(pClient, sReport, m_nReplyDelayMs);
}

// With the fields of SampleFields(3), channel "1" gives "< SAMPLE 1 ALL 100 090 080 >".
void FakeAsciiReceiver::SendSample(const QString &sChannel, const QStringList &fields)
{
    SendReport(QStringLiteral("< SAMPLE %1 ALL %2 >").arg(sChannel, fields.join(QLatin1Char(' '))));
}

void FakeAsciiReceiver::StartSampling(int nIntervalMs)
{
    // Calling this while sampling restarts the timer with the new interval; the first samples come
    // one interval later, not at once.
    m_pSampleTimer->start(nIntervalMs);
}

void FakeAsciiReceiver::StopSampling()
{
    m_pSampleTimer->stop();
}

// Nine fields at level 80 give 005 024 100 090 BB 060 080 060 081: the five leading fields, then a
// bitmap and a level for each antenna.
QStringList FakeAsciiReceiver::SampleFields(int nFields, int nRssi) const
{
    // Pads with zeros to three characters, so 5 becomes "005", while -80 already fills the width
    // and stays "-80".
    const auto number = [](int n) { return QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0')); };
    if (nFields == 3)
        return {number(100), number(90), number(nRssi)};
    // Quality, audio bitmap, peak and RMS level, antenna status.
    QStringList fields{number(5), number(24), number(100), number(90), QStringLiteral("BB")};
    // The level rises by one per antenna, so four antennas at 80 report 80, 81, 82 and 83 and a
    // test can tell a mixed-up order.
    const auto antennas = [&](int nCount, int nLevel) {
        for (int i = 0; i < nCount; ++i)
            fields << number(60) << number(nLevel + i);
    };
    switch (nFields) {
    case 9: antennas(2, nRssi); break;
    case 13: antennas(4, nRssi); break;
    // Two antenna groups with a second status field between them: 5 + 4 + 1 + 4 = 14 here and 5 +
    // 8 + 1 + 8 = 22 below. The second group sits 10 lower, so 80 and 81 are followed by 70 and
    // 71.
    case 14:
        antennas(2, nRssi);
        fields << QStringLiteral("AB");
        antennas(2, nRssi - 10);
        break;
    case 22:
        antennas(4, nRssi);
        fields << QStringLiteral("AB");
        antennas(4, nRssi - 10);
        break;
    // Any other count is filled up with "000". A count below five still returns the five leading
    // fields, except 3, which was handled above.
    default:
        while (fields.size() < nFields)
            fields << number(0);
        break;
    }
    return fields;
}

QString FakeAsciiReceiver::DeviceReport(const QString &sItem, const QString &sRaw)
{
    return QStringLiteral("< REP %1 %2 >").arg(sItem, sRaw);
}

QString FakeAsciiReceiver::ChannelReport(const QString &sChannel, const QString &sItem, const QString &sRaw)
{
    return QStringLiteral("< REP %1 %2 %3 >").arg(sChannel, sItem, sRaw);
}

// The index follows the item name, as in "< REP 1 RSSI 2 080 >". The multi-argument arg() fills
// all places in one pass, so a raw value containing "%1" is not expanded again.
QString FakeAsciiReceiver::IndexReport(const QString &sChannel, const QString &sItem, const QString &sIndex,
                                       const QString &sRaw)
{
    return QStringLiteral("< REP %1 %2 %3 %4 >").arg(sChannel, sItem, sIndex, sRaw);
}

void FakeAsciiReceiver::SetRefusesConnections(bool fRefuses)
{
    // The flag is set before the links drop, so a client that reconnects straight away is already
    // refused.
    m_fRefusesConnections = fRefuses;
    if (fRefuses)
        DropLink();
}

void FakeAsciiReceiver::OnNewConnection()
{
    // One newConnection signal may stand for several waiting clients, so the queue is emptied each
    // time.
    while (QTcpSocket *pClient = m_pServer->nextPendingConnection()) {
        if (m_fRefusesConnections) {
            // The server keeps listening while it refuses, so a client may see its connection
            // succeed and then close. Such a socket never enters m_clients and causes no
            // ClientConnected signal.
            pClient->abort();
            pClient->deleteLater();
            continue;
        }
        m_clients.append(pClient);
        connect(pClient, &QTcpSocket::readyRead, this, [this, pClient]() { OnReadyRead(pClient); });
        // The socket leaves both containers before the signal goes out, so ClientCount is already
        // right for a listening test. Deletion is deferred because the socket is still emitting
        // its own signal.
        connect(pClient, &QTcpSocket::disconnected, this, [this, pClient]() {
            m_clients.removeAll(pClient);
            m_buffers.remove(pClient);
            pClient->deleteLater();
            emit ClientDisconnected();
        });
        emit ClientConnected();
    }
}

// TCP keeps no message borders, so one read may hold several commands or part of one. From "< GET
// MODEL >< GET FW" the first command is handled and "< GET FW" waits in the buffer for the rest.
void FakeAsciiReceiver::OnReadyRead(QTcpSocket *pClient)
{
    QByteArray &buffer = m_buffers[pClient];
    buffer += pClient->readAll();
    for (;;) {
        const qsizetype nEnd = buffer.indexOf('>');
        if (nEnd < 0)
            break;
        const QByteArray command = buffer.left(nEnd + 1);
        buffer.remove(0, nEnd + 1);
        // Anything before the first opening bracket is skipped, and a piece that ends in a closing
        // bracket but has no opening one is dropped without being recorded or answered.
        const qsizetype nStart = command.indexOf('<');
        if (nStart >= 0)
            Handle(pClient, QString::fromUtf8(command.mid(nStart)));
        // Handle may have closed the connection, and the disconnected handler then removes this
        // buffer from m_buffers. The reference would dangle, so the loop must leave before using
        // it again.
        if (!m_clients.contains(pClient))
            return;
    }
    // Only the unfinished remainder is measured, after all complete commands are taken out, so a
    // long burst of whole commands is not cut off.
    if (buffer.size() > s_nMaxCommandLength)
        buffer.clear();
}

void FakeAsciiReceiver::Handle(QTcpSocket *pClient, const QString &sCommand)
{
    // Recorded before any switch is looked at, so Commands() also shows commands that are ignored,
    // left silent, held or refused.
    m_commands.append(sCommand);
    emit CommandReceived(sCommand);

    // Strips the two characters at each end: "< GET 1 RSSI 2 >" becomes GET, 1, RSSI, 2. The
    // framing is checked later in Answer; here value() gives an empty string for a missing word,
    // so short commands need no test.
    const QStringList words = sCommand.mid(2, sCommand.size() - 4).split(QLatin1Char(' '));
    const bool fGet = words.value(0) == QLatin1String("GET");
    if (words.value(0) == QLatin1String("SET")) {
        if (m_fIgnoresSets)
            return;
        if (m_nSetDelayMs > 0) {
            const QPointer<QTcpSocket> pGuard(pClient);
            // Answer runs inside the timer, so the value changes only then and a GET that arrives
            // earlier still reads the old one. The SET is applied even if its client has left;
            // only the reply depends on the connection. This path skips the hold and the per-item
            // delay.
            QTimer::singleShot(m_nSetDelayMs, this, [this, pGuard, sCommand]() {
                const QString sAnswer = Answer(sCommand);
                if (pGuard && m_clients.contains(pGuard.data()) && !sAnswer.isEmpty())
                    Send(pGuard.data(), sAnswer, 0);
            });
            return;
        }
    }
    // The item name comes after the channel if there is one: RSSI in "GET 1 RSSI 2", MODEL in "GET
    // MODEL".
    const QString sItem = IsChannelId(words.value(1)) ? words.value(2) : words.value(1);
    // The emptiness test matters because a bare "< GET >" yields an empty item, which would
    // otherwise match a switch that is not set.
    if (fGet && !m_sDropOnItem.isEmpty() && sItem == m_sDropOnItem) {
        pClient->disconnectFromHost();
        return;
    }
    if (fGet && !m_sSilentItem.isEmpty() && sItem == m_sSilentItem)
        return;
    const QString sAnswer = Answer(sCommand);
    if (sAnswer.isEmpty())
        return;
    if (!m_sHeldItem.isEmpty() && sItem == m_sHeldItem) {
        // The answer text is fixed now, and a held SET is already applied. Later changes to the
        // item do not alter what is released.
        m_held.append({pClient, sAnswer});
        return;
    }
    // An item's own delay replaces the general one and is not added to it: with 50 ms in general
    // and 200 ms for the item, the answer leaves after 200 ms.
    Send(pClient, sAnswer, m_itemDelays.value(sItem, m_nReplyDelayMs));
}

void FakeAsciiReceiver::ReleaseHeldAnswers()
{
    m_sHeldItem.clear();
    // Empties m_held before sending, so the loop runs over its own list and an answer cannot be
    // released twice. The sends use no delay, whatever is set for other replies.
    const QList<QPair<QPointer<QTcpSocket>, QString>> held = std::exchange(m_held, {});
    for (const auto &answer : held) {
        if (answer.first)
            Send(answer.first.data(), answer.second, 0);
    }
}

// Handles both verbs: a SET stores its value first, then both read the map, so a SET is answered
// with the value now in force. Extra words after a complete GET are ignored.
QString FakeAsciiReceiver::Answer(const QString &sCommand)
{
    // Both brackets need their space. "< >" passes because the one space serves both tests, but it
    // is then refused for its unknown verb.
    if (!sCommand.startsWith(QLatin1String("< ")) || !sCommand.endsWith(QLatin1String(" >")))
        return s_sErrReport;
    const QString sInner = sCommand.mid(2, sCommand.size() - 4);
    QStringList words = sInner.split(QLatin1Char(' '));
    const QString sVerb = words.takeFirst();
    const bool fSet = sVerb == QLatin1String("SET");
    if (!fSet && sVerb != QLatin1String("GET"))
        return s_sErrReport;

    // Device item.
    if (!words.isEmpty() && !IsChannelId(words.first())) {
        const QString sItem = words.takeFirst();
        if (!m_device.contains(sItem))
            return s_sErrReport;
        if (fSet) {
            if (words.isEmpty())
                return s_sErrReport;
            // Joining puts back the spaces that the split removed, so a value such as "{Main
            // Stage}" is stored whole.
            m_device.insert(sItem, words.join(QLatin1Char(' ')));
        }
        // The value is looked up under the name asked for and sent under the name in reportedAs,
        // or under the same name if there is no entry.
        return DeviceReport(m_profile.reportedAs.value(sItem, sItem), m_device.value(sItem));
    }
    // Also refuses a bare verb, a channel without an item, and a digit that names no channel, such
    // as "0".
    if (words.size() < 2 || !m_channels.contains(words.first()))
        return s_sErrReport;
    const QString sChannel = words.takeFirst();
    const QString sItem = words.takeFirst();

    // Antenna and slot items carry an index.
    const bool fAntenna = m_profile.antennaItems.contains(sItem);
    const bool fSlot = m_profile.slotItems.contains(sItem);
    if (fAntenna || fSlot) {
        if (words.isEmpty())
            return s_sErrReport;
        const QString sIndex = words.takeFirst();
        const QString sKey = sChannel + QLatin1Char('/') + sIndex;
        // Has to be a reference, so that a SET changes the live map and not a copy.
        QMap<QString, QMap<QString, QString>> &elements = fAntenna ? m_antennas : m_slots;
        if (!elements.contains(sKey))
            return s_sErrReport;
        if (fSet) {
            // Antenna items are read-only to clients; only slot items accept a SET, and it must
            // carry a value.
            if (fAntenna || words.isEmpty())
                return s_sErrReport;
            elements[sKey].insert(sItem, words.join(QLatin1Char(' ')));
        }
        return IndexReport(sChannel, m_profile.reportedAs.value(sItem, sItem), sIndex,
                           elements.value(sKey).value(sItem));
    }
    // The channel was found above, so operator[] cannot create a new one here.
    QMap<QString, QString> &channel = m_channels[sChannel];
    if (!channel.contains(sItem))
        return s_sErrReport;
    if (fSet) {
        if (words.isEmpty())
            return s_sErrReport;
        channel.insert(sItem, words.join(QLatin1Char(' ')));
    }
    return ChannelReport(sChannel, m_profile.reportedAs.value(sItem, sItem), channel.value(sItem));
}

void FakeAsciiReceiver::Send(QTcpSocket *pClient, const QString &sReport, int nDelayMs)
{
    const QByteArray bytes = sReport.toLatin1();
    const QPointer<QTcpSocket> pGuard(pClient);
    const auto write = [this, pGuard, bytes]() {
        // Both tests are needed: the guard is null once the socket is deleted, while a
        // disconnected socket that still awaits deletion is only missing from m_clients.
        if (!pGuard || !m_clients.contains(pGuard.data()))
            return;
        // Checked when the write runs, not when it is queued, so a delayed report can be the one
        // that uses up the split.
        if (m_nSplitPauseMs < 0) {
            SendNow(pGuard.data(), bytes);
            return;
        }
        const int nPause = m_nSplitPauseMs;
        m_nSplitPauseMs = -1;
        // "< REP MODEL {AD4D} >" has 20 bytes, so "< REP MODE" goes first and "L {AD4D} >" follows
        // after the pause.
        const qsizetype nHalf = bytes.size() / 2;
        SendNow(pGuard.data(), bytes.left(nHalf));
        QTimer::singleShot(nPause, this, [this, pGuard, rest = bytes.mid(nHalf)]() {
            if (pGuard && m_clients.contains(pGuard.data()))
                SendNow(pGuard.data(), rest);
        });
    };
    // Without a delay the write happens inside this call. Delayed reports each have their own
    // timer, so a later report with a shorter delay can overtake an earlier one.
    if (nDelayMs > 0)
        QTimer::singleShot(nDelayMs, this, write);
    else
        write();
}

void FakeAsciiReceiver::SendNow(QTcpSocket *pClient, const QByteArray &bytes)
{
    pClient->write(bytes);
    // Flushing hands the bytes to the system now; otherwise they could wait in the socket's buffer
    // and be joined with the next write.
    pClient->flush();
}

FakeHeartbeatSender::FakeHeartbeatSender(QObject *parent) : QObject(parent), m_pSocket(new QUdpSocket(this)) {}

FakeHeartbeatSender::~FakeHeartbeatSender() = default;

// Call this before Send: it picks the local address and sets the multicast options. The share
// flags let other sockets use the same port.
bool FakeHeartbeatSender::Bind(const QHostAddress &address, quint16 port)
{
    if (!m_pSocket->bind(address, port, QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint))
        return false;
    // Out of the interface that holds the address: inside the test network, never a real one.
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    // If no interface holds the address, none is set and the system's own choice of outgoing
    // interface stands, yet Bind still returns true.
    for (const QNetworkInterface &networkInterface : interfaces) {
        const QList<QNetworkAddressEntry> entries = networkInterface.addressEntries();
        for (const QNetworkAddressEntry &entry : entries) {
            if (entry.ip() == address)
                m_pSocket->setMulticastInterface(networkInterface);
        }
    }
    // A time-to-live of 1 keeps the datagrams from passing a router, and loopback lets listeners
    // on this same machine receive them.
    m_pSocket->setSocketOption(QAbstractSocket::MulticastTtlOption, 1);
    m_pSocket->setSocketOption(QAbstractSocket::MulticastLoopbackOption, 1);
    return true;
}

quint16 FakeHeartbeatSender::Port() const
{
    return m_pSocket->localPort();
}

bool FakeHeartbeatSender::Send(const QByteArray &datagram)
{
    // A failed write returns -1, which never equals a size, so errors and short sends both give
    // false.
    return m_pSocket->writeDatagram(datagram, QHostAddress(QStringLiteral("239.255.254.253")), 8427) == datagram.size();
}

// The cid fills two fields, since %1 appears twice. With empty settings the text starts directly
// at "(cid="; otherwise the compact JSON block between its tags comes first.
QByteArray FakeHeartbeatSender::Heartbeat(const QString &sCid, const QString &sFunction, const QVariantMap &settings)
{
    QByteArray heartbeat;
    if (!settings.isEmpty()) {
        heartbeat += "<Orvo>";
        heartbeat += QJsonDocument(QJsonObject::fromVariantMap(settings)).toJson(QJsonDocument::Compact);
        heartbeat += "</Orvo>";
    }
    heartbeat += QStringLiteral("(cid=%1)\n(acn-uacn=%1)\n(acn-fctn=%2)\n(csl-esta.dmp=d:ESTA.EPI19)")
                     .arg(sCid, sFunction)
                     .toLatin1();
    return heartbeat;
}

} // namespace TestSupport
