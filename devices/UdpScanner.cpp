#include "devices/UdpScanner.h"

#include "core/Attributes.h"
#include "core/Utils.h"
#include "devices/Multicast.h"
#include "devices/NetworkInterfaceList.h"
#include "devices/UdpConnector.h"

#include <QElapsedTimer>
#include <QNetworkInterface>

namespace Orvo {

UdpScanner::UdpScanner(QObject *parent) : Scanner(parent), m_pSocket(new QUdpSocket(this)) {}

UdpScanner::~UdpScanner()
{
    CloseSocket();
}

void UdpScanner::SetListener(unsigned short port, const QString &multicastGroup, const QByteArray &prefix)
{
    if (m_pSocket->state() == QAbstractSocket::BoundState)
        CloseSocket();

    m_replyPrefix = prefix;
    m_nListenPort = port;

    const bool fBound = m_pSocket->bind(QHostAddress(QHostAddress::AnyIPv4), m_nListenPort,
                                        QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint);
    connect(m_pSocket, &QUdpSocket::readyRead, this, &UdpScanner::OnPendingDatagrams);

    // An empty or unparsable text leaves the group null.
    m_multicastGroup = QHostAddress();
    if (!multicastGroup.isEmpty())
        m_multicastGroup.setAddress(multicastGroup);

    if (fBound) {
        EnlargeReceiveBuffer();
        Multicast::JoinOnEveryInterface(*m_pSocket, m_multicastGroup, QStringLiteral("Failed to join multicast group"));
    } else {
        // Probes still go out, but no answer can be heard: discovery would be silently dead.
        Utils::LogWarning({QStringLiteral("Failed to bind the listener socket of UDP scanner"),
                           m_pSocket->errorString(), QString::number(m_nListenPort)});
    }
}

void UdpScanner::EnlargeReceiveBuffer()
{
    // The system's default (about 200 KiB on Linux) holds some 250 small datagrams: the rest of a
    // larger burst, and whatever comes right behind it, would be lost before the first slice is read.
    m_pSocket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, s_nReceiveBufferBytes);
    const qint64 nGranted = m_pSocket->socketOption(QAbstractSocket::ReceiveBufferSizeSocketOption).toLongLong();
    if (nGranted < s_nReceiveBufferBytes)
        Utils::LogDebug({QStringLiteral("UDP scanner receive buffer smaller than asked"), QString::number(nGranted),
                         QString::number(s_nReceiveBufferBytes), QString::number(m_nListenPort)});
}

void UdpScanner::SetListener(unsigned short port)
{
    SetListener(port, QString(), QByteArray());
}

void UdpScanner::SetListener(unsigned short port, const QByteArray &prefix)
{
    SetListener(port, QString(), prefix);
}

void UdpScanner::SetListener(unsigned short port, const QString &multicastGroup)
{
    SetListener(port, multicastGroup, QByteArray());
}

void UdpScanner::SetProbePacket(const QString &destinationIp, unsigned short port, const QByteArray &data)
{
    m_probeDatagram.setDestination(QHostAddress(destinationIp), port);
    m_probeDatagram.setData(data);
}

void UdpScanner::SetReadSlice(qint64 nNanoseconds)
{
    m_nReadSliceNs = nNanoseconds;
}

unsigned short UdpScanner::GetBoundPort() const
{
    return m_pSocket->state() == QAbstractSocket::BoundState ? m_pSocket->localPort() : 0;
}

void UdpScanner::Scan()
{
    // Interfaces that appeared while the program runs join at the next tick.
    Multicast::RejoinOnEveryInterface(*m_pSocket, m_multicastGroup,
                                      QStringLiteral("New network interface has joined multicast group"));
    if (!m_probeDatagram.isValid())
        return;
    const QList<QNetworkInterface> interfaces = NetworkInterfaceList::Get();
    for (const QNetworkInterface &networkInterface : interfaces) {
        m_probeDatagram.setSender(Utils::GetLocalIpAddress(networkInterface), 0);
        m_probeDatagram.setInterfaceIndex(static_cast<uint>(networkInterface.index()));
        m_pSocket->writeDatagram(m_probeDatagram);
    }
}

void UdpScanner::OnPendingDatagrams()
{
    // Each datagram becomes a connector and a payload, some tens of microseconds of the thread: a
    // burst of discovery answers is taken a slice at a time. What is left keeps the socket readable,
    // so Qt notifies again on the next pass of the event loop, but only for a socket that was read
    // from since its last notification: the first datagram is taken even when the thread was held
    // up past the slice before it got here.
    QElapsedTimer slice;
    slice.start();
    for (bool fFirst = true; m_pSocket->state() == QAbstractSocket::BoundState && m_pSocket->hasPendingDatagrams()
                             && (fFirst || slice.nsecsElapsed() < m_nReadSliceNs);
         fFirst = false) {
        const QNetworkDatagram datagram = m_pSocket->receiveDatagram();
        const QByteArray data = datagram.data();
        if (!m_replyPrefix.isEmpty() && !data.startsWith(m_replyPrefix))
            continue;

        // Dotted IPv4 also for senders that reach the IPv4 socket as mapped addresses.
        bool fIsIpv4 = false;
        const quint32 nIpv4 = datagram.senderAddress().toIPv4Address(&fIsIpv4);
        const QString sSenderIp = fIsIpv4 ? QHostAddress(nIpv4).toString() : datagram.senderAddress().toString();
        const int nSenderPort = datagram.senderPort();

        const QString sConnectorId = sSenderIp + Attributes::sIdSeparator + QString::number(nSenderPort);
        auto pConnector = QSharedPointer<UdpConnector>::create(sConnectorId);
        pConnector->SetValues({{UdpConnector::Attributes::Item::sDestinationIp, sSenderIp},
                               {UdpConnector::Attributes::Item::sDestinationPort, nSenderPort}});

        const auto pPayload = ExternalDevicePayload::Ptr_t::create(data);
        emit ConnectorFound(pConnector, pPayload);
    }
}

void UdpScanner::CloseSocket()
{
    Multicast::LeaveOnEveryInterface(*m_pSocket, m_multicastGroup);
    m_pSocket->abort();
    if (m_pSocket->state() != QAbstractSocket::UnconnectedState)
        m_pSocket->waitForDisconnected(30000);
    disconnect(m_pSocket, nullptr, nullptr, nullptr);
}

} // namespace Orvo
