#include "devices/em373x/UdpConnector.h"

#include "core/SteadyClock.h"
#include "core/Utils.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QMultiMap>
#include <QNetworkDatagram>
#include <QThread>
#include <QUdpSocket>
#include <QVarLengthArray>

#include <algorithm>
#include <atomic>

namespace Orvo {
namespace Em373x {

namespace {

using Item = UdpConnector::Attributes::Item;

// Datagrams read on one notification at most, as many as four full connector queues: a flood
// cannot hold the socket's thread, and what is left keeps the socket readable, so that Qt notifies
// again on the next pass of the event loop.
constexpr qsizetype nDatagramsPerNotification = 4 * Orvo::UdpConnector::nMaxQueuedDatagrams;
// And the longest one notification reads for (at least one datagram).
constexpr qint64 nReadSliceNs = 500'000;

struct SharedState_t
{
    std::recursive_mutex lock;
    // Receiver address -> connectors registered under it; guarded by lock.
    QMultiMap<QString, UdpConnector *> connectors;
    // Created by the first InitSharedSocket; the pointer is written under lock.
    QUdpSocket *pSocket = nullptr;
    std::atomic<bool> fBound{false};
    std::atomic<quint16> port{0};
    // The texts of the last IPv4 senders, so that a datagram of a known receiver needs no new text of
    // its address; on the socket's thread only.
    struct SenderText_t
    {
        quint32 nIpv4;
        QString sText;
    };
    static constexpr int s_nSenderTexts = 32;
    QVarLengthArray<SenderText_t, s_nSenderTexts> senderTexts;
    int nNextSenderText = 0;
};

SharedState_t &Shared()
{
    static SharedState_t state;
    return state;
}

// Runs while the application object goes, on its thread.
void DeleteSharedSocket()
{
    SharedState_t &shared = Shared();
    const std::lock_guard locker(shared.lock);
    QUdpSocket *pSocket = shared.pSocket;
    if (!pSocket)
        return;
    shared.pSocket = nullptr;
    shared.fBound = false;
    shared.port = 0;
    QObject::disconnect(pSocket, nullptr, nullptr, nullptr);
    // A socket on a thread of its own goes with that thread's last events; one whose thread is gone
    // is left to the end of the process.
    if (pSocket->thread() == QThread::currentThread())
        delete pSocket;
    else if (pSocket->thread() && pSocket->thread()->isRunning())
        pSocket->deleteLater();
}

// The sender's address as the connectors are registered under it (an IPv4 address mapped into IPv6
// as plain IPv4), from the texts made before for the last IPv4 senders (on the socket's thread only).
QString KnownSenderText(SharedState_t &shared, const QHostAddress &address)
{
    bool fIsIpv4 = false;
    const quint32 nIpv4 = address.toIPv4Address(&fIsIpv4);
    if (!fIsIpv4)
        return address.toString();
    for (const SharedState_t::SenderText_t &known : std::as_const(shared.senderTexts)) {
        if (known.nIpv4 == nIpv4)
            return known.sText;
    }
    const QString sText = QHostAddress(nIpv4).toString();
    if (shared.senderTexts.size() < SharedState_t::s_nSenderTexts) {
        shared.senderTexts.append({nIpv4, sText});
    } else {
        shared.senderTexts[shared.nNextSenderText] = {nIpv4, sText};
        shared.nNextSenderText = (shared.nNextSenderText + 1) % SharedState_t::s_nSenderTexts;
    }
    return sText;
}

} // namespace

UdpConnector::UdpConnector(const QString &sId) : Orvo::UdpConnector(sId, Reception::Delivered)
{
    AddReceiverItems();
    connect(this, &UdpConnector::IncomingSharedData, this, &UdpConnector::OnSharedData);
}

UdpConnector::UdpConnector(const Connector::Ptr_t &pOther) : Orvo::UdpConnector(pOther, Reception::Delivered)
{
    // A connector of the scanner lacks the receiver's items; a copy of an EM 3732 connector keeps them.
    AddReceiverItems();
    connect(this, &UdpConnector::IncomingSharedData, this, &UdpConnector::OnSharedData);
}

UdpConnector::~UdpConnector()
{
    // Before anything of the connector goes: from here on the socket finds it no more.
    UnregisterFromMap();
}

void UdpConnector::BuildDefaultAttributes() const
{
    Orvo::UdpConnector::BuildDefaultAttributes();
    AddReceiverItems();
}

void UdpConnector::AddReceiverItems() const
{
    for (const QString &sKey : {Item::sDeviceId, Item::sMacAddress, Item::sDeviceModel}) {
        if (!m_pAttributes->Contains(sKey))
            m_pAttributes->AddProperty(sKey, AttributeItem::String);
    }
}

void UdpConnector::InitSharedSocket(QThread *pThread, quint16 port)
{
    SharedState_t &shared = Shared();
    const std::lock_guard locker(shared.lock);
    if (shared.fBound) {
        const quint16 boundPort = shared.port;
        if (boundPort == port)
            Utils::LogWarning({QStringLiteral("Shared EM373x UDP Socket is already bound")});
        else
            Utils::LogWarning({QStringLiteral("Shared EM373x UDP Socket is already bound to a different port"),
                               QString::number(boundPort), QString::number(port)});
        return;
    }

    if (!shared.pSocket) {
        shared.pSocket = new QUdpSocket();
        if (QCoreApplication::instance())
            qAddPostRoutine(DeleteSharedSocket);
    } else if (shared.pSocket->thread() != QThread::currentThread()) {
        // Only the thread that made the socket may bind it and hand it on.
        Utils::LogWarning({QStringLiteral("Failed to bound shared EM373x UDP Socket"),
                           QStringLiteral("called from a thread that does not own the socket"), QString::number(port)});
        return;
    }

    QUdpSocket *pSocket = shared.pSocket;
    if (!pSocket->bind(QHostAddress(QHostAddress::AnyIPv4), port,
                       QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint)) {
        Utils::LogWarning({QStringLiteral("Failed to bound shared EM373x UDP Socket"), pSocket->errorString(),
                           QString::number(port)});
        return;
    }
    shared.port = pSocket->localPort();
    shared.fBound = true;
    if (pThread && pThread != pSocket->thread())
        pSocket->moveToThread(pThread);
    connect(pSocket, &QUdpSocket::readyRead, pSocket, &UdpConnector::OnPendingData, Qt::DirectConnection);
}

bool UdpConnector::IsSharedSocketBound()
{
    return Shared().fBound;
}

quint16 UdpConnector::GetSharedSocketPort()
{
    return Shared().fBound ? Shared().port.load() : 0;
}

UdpConnector::ConnectorMapLock_t UdpConnector::GetConnectorMapLock()
{
    return ConnectorMapLock_t::create(Shared().lock);
}

QList<UdpConnector *> UdpConnector::GetRegisteredConnectors(const QString &sListenIp)
{
    SharedState_t &shared = Shared();
    const std::lock_guard locker(shared.lock);
    return shared.connectors.values(sListenIp);
}

void UdpConnector::OnPendingData()
{
    SharedState_t &shared = Shared();
    QUdpSocket *pSocket = shared.pSocket;
    if (!pSocket)
        return;
    // Read only here, on Qt's notification, never on a pass of one's own: a pass that empties the
    // socket between two notifications makes Qt's next notification find nothing, and Qt then stops
    // watching the socket for good. Each datagram taken re-arms Qt's notifier; the connectors' queues
    // bound what is kept and count what they drop.
    // Bounded in time as well: a burst of meter readings (each delivery parses and updates its
    // receiver on the spot) is taken a slice at a time between the thread's other work.
    QElapsedTimer slice;
    slice.start();
    for (qsizetype nRead = 0; nRead < nDatagramsPerNotification && pSocket->hasPendingDatagrams()
                              && (nRead == 0 || slice.nsecsElapsed() < nReadSliceNs);
         ++nRead) {
        const QNetworkDatagram datagram = pSocket->receiveDatagram();
        if (!datagram.isValid())
            return;
        const QString sSender = KnownSenderText(shared, datagram.senderAddress());
        const QByteArray data = datagram.data();
        const int nSenderPort = datagram.senderPort();
        const qint64 nReceivedAtMs = Utils::SteadyMs();

        // Held while the datagram is handed over: a connector leaves the map under the same lock
        // before it goes, so none of those found here can be gone while it is signalled. They are
        // taken first (in the map's order for the address) since a delivery may change the map.
        const std::lock_guard locker(shared.lock);
        QVarLengthArray<UdpConnector *, 4> receivers;
        const auto range = std::as_const(shared.connectors).equal_range(sSender);
        for (auto it = range.first; it != range.second; ++it) {
            receivers.append(it.value());
            if (nSenderPort >= 0 && it.value()->m_nOwnPort == nSenderPort)
                it.value()->m_nOwnPortHeardAtMs.store(nReceivedAtMs, std::memory_order_relaxed);
        }
        for (UdpConnector *pConnector : std::as_const(receivers)) {
            // One that a receiver before it removed (a direct delivery may close a device) is skipped.
            if (shared.connectors.contains(sSender, pConnector))
                emit pConnector->IncomingSharedData(data);
        }
    }
}

bool UdpConnector::Init()
{
    if (!GetValue(Item::sHasListener).toBool())
        return true;
    if (!IsSharedSocketBound()) {
        Utils::LogWarning(
            {QStringLiteral("Failed to initialize EM373x UDP connector: shared UDP socket is not bound yet")});
        return false;
    }
    RegisterOntoMap();
    return true;
}

void UdpConnector::Close()
{
    UnregisterFromMap();
    Orvo::UdpConnector::Close();
}

bool UdpConnector::IsConnected() const
{
    return IsSharedSocketBound();
}

qint64 UdpConnector::MsSinceOwnPortHeard() const
{
    const qint64 nHeardAtMs = m_nOwnPortHeardAtMs.load(std::memory_order_relaxed);
    if (nHeardAtMs < 0)
        return -1;
    return std::max<qint64>(0, Utils::SteadyMs() - nHeardAtMs);
}

void UdpConnector::RegisterOntoMap()
{
    SharedState_t &shared = Shared();
    const std::lock_guard locker(shared.lock);
    const QString sKey = GetValue(Item::sListenIp).toString();
    if (shared.connectors.contains(sKey, this))
        return;
    shared.connectors.insert(sKey, this);
    m_fRegistered = true;
    m_nOwnPort = static_cast<quint16>(GetValue(Item::sDestinationPort).toUInt() & 0xFFFF);
    if (shared.pSocket)
        connect(shared.pSocket, &QUdpSocket::disconnected, this, &Connector::Disconnected);
}

void UdpConnector::UnregisterFromMap()
{
    SharedState_t &shared = Shared();
    const std::lock_guard locker(shared.lock);
    bool fRemoved = false;
    for (auto it = shared.connectors.begin(); it != shared.connectors.end(); ++it) {
        if (it.value() == this) {
            shared.connectors.erase(it);
            fRemoved = true;
            m_fRegistered = false;
            break;
        }
    }
    if (fRemoved && shared.pSocket)
        QObject::disconnect(shared.pSocket, nullptr, this, nullptr);
}

void UdpConnector::OnSharedData(const QByteArray &data)
{
    // A delivery queued before Close arrives after it: dropped.
    const std::lock_guard locker(Shared().lock);
    if (m_fRegistered)
        DeliverDatagram(data);
}

} // namespace Em373x
} // namespace Orvo
