#pragma once

#include "devices/Scanner.h"

#include <QByteArray>
#include <QHostAddress>
#include <QNetworkDatagram>
#include <QUdpSocket>

namespace Orvo {

// Probes and listens on one UDP socket. On every tick the probe datagram (when one is set) goes out
// once per network interface, and interfaces that appeared since join the multicast group (when one
// is set). Every received datagram that starts with the reply prefix becomes a new UDP connector
// aimed back at its sender, reported with the datagram as discovery payload. One read notification
// takes the pending datagrams for at most its read slice (s_nReadSliceNs unless set otherwise), and
// always at least one, however late the thread runs: Qt does not notify again for a socket that was
// notified and not read from, so a notification left unread would leave the scanner deaf for good.
// The rest follow on the next notifications, in the order they came. Until they are read they wait
// in the socket's receive buffer, which the scanner asks to be s_nReceiveBufferBytes: a burst of a
// thousand small announcements, all sent while the scanner's thread is busy, fits in it whole, and
// the datagram behind the burst is read a few slices later instead of being dropped by the system.
// A system that grants less (Linux caps at net.core.rmem_max) is noted in the debug log.
class UdpScanner : public Scanner
{
    Q_OBJECT

public:
    static constexpr qint64 s_nReadSliceNs = 500'000;
    static constexpr int s_nReceiveBufferBytes = 2 * 1024 * 1024;

    explicit UdpScanner(QObject *parent = nullptr);
    ~UdpScanner() override;

    // (Re)binds the socket to 0.0.0.0:port, shared and reusable, asks for the receive buffer, and
    // joins the group (when it parses) on every multicast-capable interface. An empty prefix accepts
    // every datagram. A failed bind is logged as a warning; the scanner then probes but hears nothing.
    void SetListener(unsigned short port, const QString &multicastGroup, const QByteArray &prefix);
    void SetListener(unsigned short port);
    void SetListener(unsigned short port, const QByteArray &prefix);
    void SetListener(unsigned short port, const QString &multicastGroup);

    void SetProbePacket(const QString &destinationIp, unsigned short port, const QByteArray &data);

    // The longest stretch of one read notification, in nanoseconds (0 or less: one datagram each).
    void SetReadSlice(qint64 nNanoseconds);

    // The port the socket is bound to (the listen port, or the one chosen for port 0); 0 when unbound.
    unsigned short GetBoundPort() const;

protected Q_SLOTS:
    void Scan() override;
    void OnPendingDatagrams();
    void CloseSocket();

private:
    void EnlargeReceiveBuffer();

    QNetworkDatagram m_probeDatagram;
    quint16 m_nListenPort = 0;
    QHostAddress m_multicastGroup;
    // A QObject child of the scanner, deleted with it.
    QUdpSocket *m_pSocket = nullptr;
    QByteArray m_replyPrefix;
    qint64 m_nReadSliceNs = s_nReadSliceNs;
};

} // namespace Orvo
