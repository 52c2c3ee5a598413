#include "devices/UdpConnector.h"

#include "core/Utils.h"
#include "devices/Multicast.h"
#include "devices/NetworkInterfaceList.h"

#include <QEvent>
#include <QHostAddress>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QNetworkProxy>
#include <QTimer>
#include <QUdpSocket>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>

#include <net/if.h>
#include <sys/socket.h>

namespace Orvo {

namespace {

using Item = UdpConnector::Attributes::Item;

quint16 LowPort(const QVariant &value)
{
    return static_cast<quint16>(value.toUInt() & 0xFFFFu);
}

} // namespace

UdpConnector::UdpConnector(const QString &sId) : UdpConnector(sId, Reception::OwnListener) {}

UdpConnector::UdpConnector(const Connector::Ptr_t &pOther) : UdpConnector(pOther, Reception::OwnListener) {}

UdpConnector::UdpConnector(const QString &sId, Reception reception)
    : Connector(ConnectorAttributes::Ptr_t::create(Item::Protocol::sUdp), sId),
      m_pListener(reception == Reception::OwnListener ? new QUdpSocket(this) : nullptr),
      m_pSenderIdleTimer(new QTimer(this))
{
    BuildDefaultAttributes();
    InitSenderIdleTimer();
}

UdpConnector::UdpConnector(const Connector::Ptr_t &pOther, Reception reception)
    : Connector(SourceAttributes(pOther, Item::Protocol::sUdp)),
      m_pListener(reception == Reception::OwnListener ? new QUdpSocket(this) : nullptr),
      m_pSenderIdleTimer(new QTimer(this))
{
    if (!pOther)
        BuildDefaultAttributes();
    InitSenderIdleTimer();
}

void UdpConnector::InitSenderIdleTimer()
{
    m_pSenderIdleTimer->setSingleShot(true);
    m_pSenderIdleTimer->setInterval(s_nKeptSenderIdleMs);
    connect(m_pSenderIdleTimer, &QTimer::timeout, this, [this]() { m_keptSenders.clear(); });
}

UdpConnector::~UdpConnector()
{
    // The listener dies with the connector; nothing of it may reach the half-destroyed connector.
    if (m_pListener)
        QObject::disconnect(m_pListener, nullptr, nullptr, nullptr);
}

bool UdpConnector::event(QEvent *pEvent)
{
    if (pEvent->type() == QEvent::ThreadChange) {
        // Sent on the old thread, before the children hear of the move. Qt takes a running timer
        // along by a queued registration on the new thread; a write there before that call runs
        // starts the idle timer again under a new id, the queued call then registers the old id as
        // well, and that registration outlives the timer and fires on it once it is deleted. So
        // nothing runs when the connector moves: the next write, on the new thread, binds its
        // sockets anew and starts the timer there.
        m_keptSenders.clear();
        m_pSenderIdleTimer->stop();
    }
    return Connector::event(pEvent);
}

UdpConnector::Reception UdpConnector::GetReception() const
{
    return m_pListener ? Reception::OwnListener : Reception::Delivered;
}

quint64 UdpConnector::GetDroppedDatagramCount() const
{
    return m_nDroppedDatagrams;
}

void UdpConnector::BuildDefaultAttributes() const
{
    m_pAttributes->AddProperty(Item::sSenderIp, AttributeItem::String);
    m_pAttributes->AddProperty(Item::sSenderPort, AttributeItem::UnsignedInteger);
    m_pAttributes->AddProperty(Item::sSenderNetworkInterface, AttributeItem::String);
    m_pAttributes->AddProperty(Item::sDestinationIp, AttributeItem::String);
    m_pAttributes->AddProperty(Item::sDestinationPort, AttributeItem::UnsignedInteger);
    m_pAttributes->AddProperty(Item::sHasListener, AttributeItem::Boolean);
    m_pAttributes->AddProperty(Item::sListenIp, AttributeItem::String);
    m_pAttributes->AddProperty(Item::sListenPort, AttributeItem::UnsignedInteger);
    m_pAttributes->AddProperty(Item::sListenNetworkInterface, AttributeItem::String);
    m_pAttributes->AddProperty(Item::sMulticastGroup, AttributeItem::String);
}

bool UdpConnector::Init()
{
    if (!m_pListener) {
        m_fOpen = true;
        return true;
    }
    if (GetValue(Item::sHasListener).toBool())
        return SetListener();
    return true;
}

bool UdpConnector::SetListener()
{
    if (!m_pListener)
        return true;
    if (m_pListener->state() == QAbstractSocket::BoundState)
        Close();

    const QString sListenIp = GetValue(Item::sListenIp).toString();
    const quint16 listenPort = LowPort(GetValue(Item::sListenPort));
    const QHostAddress listenAddress =
        sListenIp.isEmpty() ? QHostAddress(QHostAddress::AnyIPv4) : QHostAddress(sListenIp);

    if (!m_pListener->bind(listenAddress, listenPort,
                           QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint)) {
        Utils::LogWarning({QStringLiteral("Failed to bound listener socket of UDP connector"),
                           m_pListener->errorString(), sListenIp, QString::number(listenPort), GetId()});
        return false;
    }
    const QString sListenInterface = GetValue(Item::sListenNetworkInterface).toString();
    if (!sListenInterface.isEmpty() && !BindListenerToInterface(sListenInterface)) {
        m_pListener->abort();
        return false;
    }

    connect(m_pListener, &QUdpSocket::readyRead, this, &UdpConnector::OnListenerReadyRead);
    connect(m_pListener, &QUdpSocket::disconnected, this, &Connector::Disconnected);

    const QString sGroup = GetValue(Item::sMulticastGroup).toString();
    if (sGroup.isEmpty())
        return true;

    const QHostAddress group(sGroup);
    if (group.isNull()) {
        Utils::LogDebug({QStringLiteral("Invalid multicast group"), sGroup});
        return false;
    }

    Multicast::JoinOnEveryInterface(*m_pListener, group,
                                    QStringLiteral("Failed to join UDP connector into multicast group"));
    return true;
}

bool UdpConnector::BindListenerToInterface(const QString &sInterface)
{
    const QByteArray name = sInterface.toLocal8Bit();
    if (name.size() >= IFNAMSIZ
        || ::setsockopt(int(m_pListener->socketDescriptor()), SOL_SOCKET, SO_BINDTODEVICE, name.constData(),
                        socklen_t(name.size() + 1))
               != 0) {
        Utils::LogWarning({QStringLiteral("Failed to hold listener socket of UDP connector to its interface"),
                           QString::fromLocal8Bit(std::strerror(errno)), sInterface, GetId()});
        return false;
    }
    return true;
}

bool UdpConnector::Open()
{
    if (IsConnected())
        return true;
    return Init();
}

void UdpConnector::Close()
{
    m_queue.clear();
    m_nDroppedInOverflow = 0;
    m_keptSenders.clear();
    m_pSenderIdleTimer->stop();
    if (!m_pListener) {
        m_fOpen = false;
        return;
    }

    Multicast::LeaveOnEveryInterface(*m_pListener, QHostAddress(GetValue(Item::sMulticastGroup).toString()));

    m_pListener->abort();
    if (m_pListener->state() != QAbstractSocket::UnconnectedState)
        m_pListener->waitForDisconnected(30000);

    QObject::disconnect(m_pListener, nullptr, nullptr, nullptr);
}

bool UdpConnector::IsConnected() const
{
    if (!m_pListener)
        return m_fOpen;
    const QAbstractSocket::SocketState state = m_pListener->state();
    return state == QAbstractSocket::ConnectedState || state == QAbstractSocket::BoundState;
}

bool UdpConnector::Write(const QByteArray &data) const
{
    if (!IsConnected())
        return false;

    QNetworkDatagram datagram(data);
    const QString sSenderNetworkInterface = GetValue(Item::sSenderNetworkInterface).toString();
    const QString sSenderIp = GetValue(Item::sSenderIp).toString();
    const quint16 senderPort = LowPort(GetValue(Item::sSenderPort));
    const QString sDestinationIp = GetValue(Item::sDestinationIp).toString();
    const quint16 destinationPort = LowPort(GetValue(Item::sDestinationPort));
    const QHostAddress destinationAddress =
        sDestinationIp.isEmpty() ? QHostAddress(QHostAddress::AnyIPv4) : QHostAddress(sDestinationIp);
    datagram.setDestination(destinationAddress, destinationPort);
    // Only sockets on an ephemeral port are kept; those of interfaces not written through now go.
    const bool fKeep = senderPort == 0;
    std::vector<KeptSender_t> kept = std::exchange(m_keptSenders, {});

    bool fAnySent = false;
    const QList<QNetworkInterface> interfaces = NetworkInterfaceList::Get();
    for (const QNetworkInterface &networkInterface : interfaces) {
        if (!sSenderNetworkInterface.isEmpty() && sSenderNetworkInterface != networkInterface.humanReadableName())
            continue;

        const int nIndex = networkInterface.index();
        const QHostAddress senderAddress =
            sSenderIp.isEmpty() ? Utils::GetLocalIpAddress(networkInterface) : QHostAddress(sSenderIp);

        std::unique_ptr<QUdpSocket> pSender;
        if (fKeep) {
            const auto found = std::find_if(kept.begin(), kept.end(), [&](const KeptSender_t &sender) {
                return sender.nInterfaceIndex == nIndex && sender.address == senderAddress && sender.pSocket
                       && sender.pSocket->state() == QAbstractSocket::BoundState;
            });
            if (found != kept.end())
                pSender = std::move(found->pSocket);
        }
        if (!pSender)
            pSender = BindSender(senderAddress, senderPort, sSenderIp);
        if (!pSender)
            continue;

        datagram.setInterfaceIndex(static_cast<uint>(nIndex));
        const qint64 written = pSender->writeDatagram(datagram);
        pSender->flush();
        if (written < data.size()) {
            // The socket is not kept: the next write binds a fresh one.
            Utils::LogWarning({QStringLiteral("Incomplete write to UDP connector"), GetId()});
            continue;
        }
        fAnySent = true;
        if (fKeep)
            m_keptSenders.push_back({nIndex, senderAddress, std::move(pSender)});
    }
    // What was not written through now (interfaces gone, addresses changed, a fixed port) closes here.
    if (!m_keptSenders.empty())
        m_pSenderIdleTimer->start();
    return fAnySent;
}

std::unique_ptr<QUdpSocket> UdpConnector::BindSender(const QHostAddress &address, quint16 port,
                                                     const QString &sSenderIp) const
{
    auto pSender = std::make_unique<QUdpSocket>(const_cast<UdpConnector *>(this));
    // The datagram leaves from an address of the interface itself, to equipment on that network:
    // it never goes through a proxy, so the system's proxy resolver is not asked for every one.
    pSender->setProxy(QNetworkProxy::NoProxy);
    if (!pSender->bind(address, port, QAbstractSocket::DefaultForPlatform)) {
        Utils::LogWarning({QStringLiteral("Failed to bound sender socket of UDP connector"), pSender->errorString(),
                           sSenderIp, QString::number(port), GetId()});
        return nullptr;
    }
    return pSender;
}

bool UdpConnector::Read(QByteArray &data) const
{
    if (!IsConnected())
        return false;

    // One datagram per read; its data is exactly as long as the datagram that arrived.
    data = m_queue.isEmpty() ? QByteArray() : m_queue.dequeue();
    if (!m_queue.isEmpty()) {
        SignalRemainingDatagrams();
    } else if (m_nDroppedInOverflow > 0) {
        Utils::LogWarning({QStringLiteral("UDP connector caught up after its queue overflowed"),
                           QStringLiteral("%1 datagrams dropped").arg(m_nDroppedInOverflow), GetId()});
        m_nDroppedInOverflow = 0;
    }
    return true;
}

void UdpConnector::DeliverDatagram(const QByteArray &data)
{
    if (!IsConnected()) {
        Utils::LogDebug({QStringLiteral("Datagram for a closed UDP connector dropped"), GetId()});
        return;
    }
    Enqueue(data);
    emit IncomingData();
}

void UdpConnector::OnListenerReadyRead()
{
    // Drain whatever is pending: every datagram taken re-arms Qt's read notifier, and a notification
    // that finds nothing pending leaves it armed, so the socket is heard again whatever the reader
    // does. Bounded per pass, so that a flood cannot hold the thread; what is left raises the
    // notifier again on the next pass.
    bool fAny = false;
    for (qsizetype n = 0; n < 4 * nMaxQueuedDatagrams && m_pListener->hasPendingDatagrams(); ++n) {
        const QNetworkDatagram datagram = m_pListener->receiveDatagram(-1);
        if (!datagram.isValid())
            break;
        Enqueue(datagram.data());
        fAny = true;
    }
    if (fAny)
        emit IncomingData();
}

void UdpConnector::Enqueue(const QByteArray &data)
{
    if (m_queue.size() >= nMaxQueuedDatagrams) {
        m_queue.dequeue();
        ++m_nDroppedDatagrams;
        if (m_nDroppedInOverflow++ == 0)
            Utils::LogWarning({QStringLiteral("UDP connector queue full, oldest datagram dropped"), GetId()});
    }
    m_queue.enqueue(data);
}

void UdpConnector::SignalRemainingDatagrams() const
{
    if (m_fResignalQueued)
        return;
    m_fResignalQueued = true;
    auto *pSelf = const_cast<UdpConnector *>(this);
    QMetaObject::invokeMethod(
        pSelf,
        [pSelf]() {
            pSelf->m_fResignalQueued = false;
            if (pSelf->IsConnected() && !pSelf->m_queue.isEmpty())
                emit pSelf->IncomingData();
        },
        Qt::QueuedConnection);
}

} // namespace Orvo
