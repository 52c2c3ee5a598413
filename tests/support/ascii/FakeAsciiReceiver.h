#pragma once

// A fake receiver of the ASCII command protocol for the tests: a TCP server that holds the items of
// one receiver (a profile), answers every GET with its REP in the receiver's framing and every SET
// with the REP of the new value, answers the keep-alive, streams SAMPLE reports, and can be told to
// answer late, stay silent on one item, split one report across two writes, send garbage or drop the
// link. A heartbeat sender announces it to discovery inside the private test network.
//
// Profiles: FakeProfiles::Ad4d() and Ad4q(quadversity) describe the Rezize receivers, Kv70() the
// maker's four-channel Kv70; a family of the same protocol brings its own profile (its item names and
// raw values) and reuses the server unchanged, since the server only looks items up in the profile's
// four tables.
//
// Thread: the fake and its sockets live on the thread that created it and work from its event loop
// (the test thread, whose waits and the device's local event loops both run it). Test-only: it binds
// to loop-back or to the test network's own addresses.

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class QTcpServer;
class QTcpSocket;
class QTimer;
class QUdpSocket;

namespace TestSupport {

// The items a fake receiver knows, each with the raw value text it reports (braces included where
// the receiver sends them). An item that no table holds is answered with "< REP ERR >".
struct FakeReceiverProfile
{
    QString sName;
    QStringList channels;
    // Per channel.
    QStringList antennas;
    QStringList slotIds;
    QMap<QString, QString> deviceItems;
    // Defaults of every channel, antenna and slot; the fake keeps one copy per element.
    QMap<QString, QString> channelItems;
    QMap<QString, QString> antennaItems;
    QMap<QString, QString> slotItems;
    // Channels whose samples StartSampling streams, and their field count (9, 13, 14 or 22 for the
    // Rezize layouts, 3 for the Kv70's).
    QStringList sampledChannels;
    int nSampleFields = 9;
    // Items whose reports carry another name than the one they are asked for (item asked for ->
    // name reported), as receivers in the field answer GROUP_CHANNEL with GROUP_CHAN.
    QMap<QString, QString> reportedAs;
};

namespace FakeProfiles {
// Two channels, two antennas per channel, eight empty slots per channel.
FakeReceiverProfile Ad4d();
// Four channels, four antennas; with quadversity "QUADVERSITY_MODE" is "ON" and samples carry four
// antennas for channels 1 and 3.
FakeReceiverProfile Ad4q(bool fQuadversity);
// The maker's Kv70: model "Orvo KV70-4", four channels with two antennas (no antenna items), no slots,
// three-field samples.
FakeReceiverProfile Kv70();
} // namespace FakeProfiles

class FakeAsciiReceiver : public QObject
{
    Q_OBJECT

public:
    explicit FakeAsciiReceiver(const FakeReceiverProfile &profile, QObject *parent = nullptr);
    ~FakeAsciiReceiver() override;

    // Listens on address:port (port 0: any free port); false when the address cannot be bound.
    bool Listen(const QHostAddress &address = QHostAddress::LocalHost, quint16 port = 0);
    quint16 Port() const;
    QHostAddress Address() const;
    int ClientCount() const { return static_cast<int>(m_clients.size()); }

    // The receiver's state (raw value texts).
    QString DeviceItem(const QString &sItem) const;
    void SetDeviceItem(const QString &sItem, const QString &sRaw);
    QString ChannelItem(const QString &sChannel, const QString &sItem) const;
    void SetChannelItem(const QString &sChannel, const QString &sItem, const QString &sRaw);
    QString AntennaItem(const QString &sChannel, const QString &sAntenna, const QString &sItem) const;
    void SetAntennaItem(const QString &sChannel, const QString &sAntenna, const QString &sItem, const QString &sRaw);
    QString SlotItem(const QString &sChannel, const QString &sSlot, const QString &sItem) const;
    void SetSlotItem(const QString &sChannel, const QString &sSlot, const QString &sItem, const QString &sRaw);
    // A Rezize slot that holds a linked transmitter (its id, model and link state).
    void LinkTransmitter(const QString &sChannel, const QString &sSlot, const QString &sTxId, const QString &sModel,
                         bool fActive);

    // Behaviour.
    // GETs of this item are never answered (an empty item: all are answered).
    void SetSilentItem(const QString &sItem) { m_sSilentItem = sItem; }
    // Every answer goes out this many milliseconds late.
    void SetReplyDelay(int nMs) { m_nReplyDelayMs = nMs; }
    // Answers to this item only go out late.
    void SetItemDelay(const QString &sItem, int nMs) { m_itemDelays.insert(sItem, nMs); }
    // Answers to this item (GET or SET) are held back, in order, until ReleaseHeldAnswers: a reply
    // that is late by as long as the test needs, whatever the load of the machine.
    void HoldAnswers(const QString &sItem) { m_sHeldItem = sItem; }
    // Sends the held answers now, in order, and answers that item at once from now on.
    void ReleaseHeldAnswers();
    int HeldAnswerCount() const { return static_cast<int>(m_held.size()); }
    // The next report goes out in two writes, the second nPauseMs after the first.
    void SplitNextReport(int nPauseMs = 30);
    // Ignoring: SET commands are recorded but neither applied nor answered (GETs are answered).
    void SetIgnoresSets(bool fIgnores) { m_fIgnoresSets = fIgnores; }
    bool IgnoresSets() const { return m_fIgnoresSets; }
    // Every SET is applied and answered this many milliseconds after it arrived (0: at once); the
    // commands behind it are answered meanwhile.
    void SetSetDelay(int nMs) { m_nSetDelayMs = nMs; }
    // Refusing: every client connection is closed now and every new one as it comes, until off.
    void SetRefusesConnections(bool fRefuses);
    bool RefusesConnections() const { return m_fRefusesConnections; }
    // The connection is closed as soon as this item is asked for (the request is not answered).
    void DropLinkOnRequest(const QString &sItem) { m_sDropOnItem = sItem; }
    // Closes every client connection now.
    void DropLink();
    // Raw bytes to every client (garbage, hand-made reports).
    void Write(const QByteArray &bytes);
    // A report text to every client, through the same path as answers (delays and splits apply).
    void SendReport(const QString &sReport);
    // One SAMPLE report for the channel with the given fields.
    void SendSample(const QString &sChannel, const QStringList &fields);
    // The profile's samples of every sampled channel, every nIntervalMs.
    void StartSampling(int nIntervalMs);
    void StopSampling();
    // Sample fields of a layout: levels around the given RF level (3: peak, RMS and RF level).
    QStringList SampleFields(int nFields, int nRssi = 80) const;

    // Every command received, in order, as its text ("< GET MODEL >").
    QStringList Commands() const { return m_commands; }
    int CommandCount(const QString &sCommand) const { return static_cast<int>(m_commands.count(sCommand)); }
    void ClearCommands() { m_commands.clear(); }

    // The report texts the receiver sends.
    static QString DeviceReport(const QString &sItem, const QString &sRaw);
    static QString ChannelReport(const QString &sChannel, const QString &sItem, const QString &sRaw);
    static QString IndexReport(const QString &sChannel, const QString &sItem, const QString &sIndex,
                               const QString &sRaw);

Q_SIGNALS:
    void CommandReceived(const QString &sCommand);
    void ClientConnected();
    void ClientDisconnected();

private:
    void OnNewConnection();
    void OnReadyRead(QTcpSocket *pClient);
    void Handle(QTcpSocket *pClient, const QString &sCommand);
    // The REP for a GET or SET, or "< REP ERR >"; empty when the command is not understood.
    QString Answer(const QString &sCommand);
    void Send(QTcpSocket *pClient, const QString &sReport, int nDelayMs);
    void SendNow(QTcpSocket *pClient, const QByteArray &bytes);

    FakeReceiverProfile m_profile;
    QTcpServer *m_pServer = nullptr;
    QTimer *m_pSampleTimer = nullptr;
    QList<QTcpSocket *> m_clients;
    QMap<QTcpSocket *, QByteArray> m_buffers;
    QMap<QString, QString> m_device;
    QMap<QString, QMap<QString, QString>> m_channels;
    QMap<QString, QMap<QString, QString>> m_antennas;
    QMap<QString, QMap<QString, QString>> m_slots;
    QStringList m_commands;
    QString m_sSilentItem;
    QString m_sDropOnItem;
    int m_nReplyDelayMs = 0;
    QMap<QString, int> m_itemDelays;
    QString m_sHeldItem;
    QList<QPair<QPointer<QTcpSocket>, QString>> m_held;
    int m_nSplitPauseMs = -1;
    bool m_fIgnoresSets = false;
    int m_nSetDelayMs = 0;
    bool m_fRefusesConnections = false;
};

// Sends discovery heartbeats to the receivers' multicast group (239.255.254.253:8427) from one local
// address and port, out of the interface that holds that address.
class FakeHeartbeatSender : public QObject
{
    Q_OBJECT

public:
    explicit FakeHeartbeatSender(QObject *parent = nullptr);
    ~FakeHeartbeatSender() override;

    // Binds the sending socket (port 0: any free port); false when it cannot.
    bool Bind(const QHostAddress &address, quint16 port = 0);
    quint16 Port() const;
    // One datagram to the group; false when it did not go out whole.
    bool Send(const QByteArray &datagram);

    // A heartbeat text naming the cid and the function ("AD4Q"), optionally behind a settings block.
    static QByteArray Heartbeat(const QString &sCid, const QString &sFunction,
                                const QVariantMap &settings = QVariantMap());

private:
    QUdpSocket *m_pSocket = nullptr;
};

} // namespace TestSupport
