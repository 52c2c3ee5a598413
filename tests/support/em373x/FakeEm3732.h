#pragma once

// A fake EM 3732 two-channel receiver for the tests, on an address of the private test network. It
// answers the mDNS query of the receivers, the configuration queries and sets, the stream
// configurations and the version query as the receiver does, each reply sent to port 8138 of the
// requester from the address and port it advertises. It writes its packets byte by byte from the
// protocol's offsets, independently of the code under test.
//
// Faults on demand: it can fall silent, leave out chosen answers, send truncated or foreign packets,
// and any number of fakes may advertise the same identifier. Lives on the thread that creates it,
// whose event loop must run; it binds nothing but its own address and the mDNS group.

#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>

class QUdpSocket;

namespace TestSupport {

class FakeEm3732 : public QObject
{
    Q_OBJECT

public:
    static constexpr quint16 wReplyPort = 8138;
    static constexpr quint16 wMdnsPort = 5353;

    struct Identity_t
    {
        QString sDeviceId = QStringLiteral("a0b1c2d3e4f5");
        QString sModel = QStringLiteral("EM3732");
        QString sVersion = QStringLiteral("3.1.4");
        QHostAddress address{QStringLiteral("10.213.0.2")};
        // The interface that holds the address: the mDNS group is heard and answered there.
        QString sInterface = QStringLiteral("sv-veth1");
        // 0: an ephemeral port, fixed for the fake's life.
        quint16 port = 0;
        // Where replies go on the requester's host: the receivers' shared port unless a test binds
        // its socket elsewhere.
        quint16 replyPort = wReplyPort;
        // Whether it hears the mDNS group (port 5353, which the tests that bind it share by lock).
        bool fListensMdns = true;
        // TXT strings of the answer; empty: "ID=" and "Model=" with the values above.
        QList<QByteArray> txtStrings;
    };

    // What one channel holds, in wire form.
    struct Channel_t
    {
        quint32 frequency = 0;
        QByteArray bank = QByteArray(240, '\0');
        QByteArray label;
        quint8 frequencySelector2 = 0;
        quint8 frequencySelector1 = 0;
        quint8 reservedSetting = 0;
        quint8 commandMode = 0;
        quint8 lockMode = 0;
        quint8 audioGain = 10; // gain 0
        quint8 squelch = 2;    // index 0
        quint8 boosterFeed = 0;
        quint8 clockIndex = 0;
        quint32 frequencyMin = 470000;
        quint32 frequencyMax = 558000;
        quint8 audioMute = 0;
        quint8 antenna = 1; // "A"
        quint16 rssiA = 0;
        quint16 rssiB = 0;
        quint16 audioLevelRms = 0;
        quint8 peakWarning = 0;
        quint8 commandStatusAf = 0;
        quint8 commandStatusCom = 0;
        quint16 meterRate = 0;
    };

    // One request as it arrived.
    struct Request_t
    {
        quint32 packetId = 0;
        quint32 requesterId = 0;
        QByteArray packet;
        QHostAddress sender;
    };

    explicit FakeEm3732(QObject *parent = nullptr);
    explicit FakeEm3732(const Identity_t &identity, QObject *parent = nullptr);
    ~FakeEm3732() override;

    // Binds the receiver socket and joins the mDNS group; false (with a warning) when it cannot.
    bool Start();
    quint16 Port() const;
    QHostAddress Address() const { return m_identity.address; }
    const Identity_t &Identity() const { return m_identity; }

    Channel_t &Channel(int channel) { return m_channels[channel == 2 ? 1 : 0]; }

    // Silent: nothing is answered or sent, mDNS included; requests are still recorded.
    void SetSilent(bool fSilent) { m_fSilent = fSilent; }
    void SetAnswersMdns(bool fAnswers) { m_fAnswersMdns = fAnswers; }
    void SetAnswersConfig(int channel, bool fAnswers) { m_fAnswersConfig[channel == 2 ? 1 : 0] = fAnswers; }
    void SetAnswersVersion(bool fAnswers) { m_fAnswersVersion = fAnswers; }
    void SetAnswersStreamConfig(bool fAnswers) { m_fAnswersStreamConfig = fAnswers; }
    // Ignoring: configuration sets are recorded but neither applied nor answered (queries are).
    void SetIgnoresSets(bool fIgnores) { m_fIgnoresSets = fIgnores; }
    bool IgnoresSets() const { return m_fIgnoresSets; }
    // Every configuration set is applied and answered this many milliseconds after it arrived (0: at
    // once).
    void SetSetDelay(int nMs) { m_nSetDelayMs = nMs; }

    // Sent to the last requester (before any request: 10.213.0.1) on port 8138.
    void SendConfigReport(int channel);
    void SendStreamReport(int channel);
    void SendServiceReply();
    // A configuration report cut to payloadLength bytes.
    void SendTruncatedConfigReport(int channel, int payloadLength);
    // A packet of an identifier no receiver sends.
    void SendForeignPacket();
    void SendRaw(const QByteArray &packet);
    // The mDNS answer, sent to the group now.
    void Announce();

    // Milliseconds since the last packet went to the requester (-1: none yet). Whatever a device
    // received from the fake came no later than that, so a wait measured from it is never shortened
    // by the time the test took to start its own clock.
    qint64 MsSinceLastSent() const { return m_sinceLastSent.isValid() ? m_sinceLastSent.elapsed() : -1; }

    // Requests received so far, in order (datagrams shorter than a header with identifier 0).
    QList<Request_t> Requests() const { return m_requests; }
    int Count(quint32 packetId) const;
    void ClearRequests() { m_requests.clear(); }

    // The mDNS answer of a receiver, in the layout the receivers use: two answers, then the SRV,
    // TXT and A records, every name written out in full.
    static QByteArray BuildAnswer(const Identity_t &identity, quint16 port);
    static QByteArray Header(quint32 packetId, quint32 requesterId = 0);
    QByteArray ConfigPayload(int channel) const;
    QByteArray StreamPayload(int channel) const;

Q_SIGNALS:
    void RequestReceived(quint32 packetId);

private:
    void OnReceiverData();
    void OnMdnsData();
    void Handle(const Request_t &request);
    void ApplyConfigSet(int channel, const QByteArray &payload);
    void Send(const QByteArray &packet);

    Identity_t m_identity;
    Channel_t m_channels[2];
    QUdpSocket *m_pReceiverSocket = nullptr;
    QUdpSocket *m_pMdnsSocket = nullptr;
    QHostAddress m_replyAddress{QStringLiteral("10.213.0.1")};
    QList<Request_t> m_requests;
    QElapsedTimer m_sinceLastSent;
    bool m_fSilent = false;
    bool m_fAnswersMdns = true;
    bool m_fAnswersConfig[2] = {true, true};
    bool m_fAnswersVersion = true;
    bool m_fAnswersStreamConfig = true;
    bool m_fIgnoresSets = false;
    int m_nSetDelayMs = 0;
};

} // namespace TestSupport
