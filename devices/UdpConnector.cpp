#include "devices/UdpConnector.h"

#include "core/Utils.h"

#include <QHostAddress>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QUdpSocket>

#include <memory>

namespace Orvo {

namespace {

using Item = UdpConnector::Attributes::Item;

quint16 LowPort(const QVariant &value)
{
    return static_cast<quint16>(value.toUInt() & 0xFFFFu);
}

} // namespace

UdpConnector::UdpConnector(const QString &sId)
    : Connector(ConnectorAttributes::Ptr_t::create(Item::Protocol::sUdp), sId), m_pListener(new QUdpSocket(this))
{
    BuildDefaultAttributes();
}

UdpConnector::UdpConnector(const Connector::Ptr_t &pOther)
    : Connector(SourceAttributes(pOther, Item::Protocol::sUdp)), m_pListener(new QUdpSocket(this))
{
    if (!pOther)
        BuildDefaultAttributes();
}

UdpConnector::~UdpConnector()
{
    // The listener dies with the connector; nothing of it may reach the half-destroyed connector.
    QObject::disconnect(m_pListener, nullptr, nullptr, nullptr);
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
    m_pAttributes->AddProperty(Item::sMulticastGroup, AttributeItem::String);
}

bool UdpConnector::Init()
{
    if (GetValue(Item::sHasListener).toBool())
        return SetListener();
    return true;
}

bool UdpConnector::SetListener()
{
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

    connect(m_pListener, &QUdpSocket::readyRead, this, &Connector::IncomingData);
    connect(m_pListener, &QUdpSocket::disconnected, this, &Connector::Disconnected);

    const QString sGroup = GetValue(Item::sMulticastGroup).toString();
    if (sGroup.isEmpty())
        return true;

    const QHostAddress group(sGroup);
    if (group.isNull()) {
        Utils::LogDebug({QStringLiteral("Invalid multicast group"), sGroup});
        return false;
    }

    const QList<QNetworkInterface> interfaces = Utils::GetNetworkInterfaces();
    for (const QNetworkInterface &networkInterface : interfaces) {
        if (!networkInterface.flags().testFlag(QNetworkInterface::CanMulticast))
            continue;
        if (!m_pListener->joinMulticastGroup(group, networkInterface)) {
            Utils::LogDebug({QStringLiteral("Failed to join UDP connector into multicast group"),
                             networkInterface.humanReadableName(), group.toString(),
                             QString::number(static_cast<int>(m_pListener->error()))});
        }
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
    const QHostAddress group(GetValue(Item::sMulticastGroup).toString());
    if (!group.isNull() && m_pListener->state() == QAbstractSocket::BoundState) {
        const QList<QNetworkInterface> interfaces = Utils::GetNetworkInterfaces();
        for (const QNetworkInterface &networkInterface : interfaces) {
            if (networkInterface.flags().testFlag(QNetworkInterface::CanMulticast))
                m_pListener->leaveMulticastGroup(group, networkInterface);
        }
    }

    m_pListener->abort();
    if (m_pListener->state() != QAbstractSocket::UnconnectedState)
        m_pListener->waitForDisconnected(30000);

    QObject::disconnect(m_pListener, nullptr, nullptr, nullptr);
}

bool UdpConnector::IsConnected() const
{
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

    bool fAnySent = false;
    const QList<QNetworkInterface> interfaces = Utils::GetNetworkInterfaces();
    for (const QNetworkInterface &networkInterface : interfaces) {
        if (!sSenderNetworkInterface.isEmpty() && sSenderNetworkInterface != networkInterface.humanReadableName())
            continue;

        const QHostAddress senderAddress =
            sSenderIp.isEmpty() ? Utils::GetLocalIpAddress(networkInterface) : QHostAddress(sSenderIp);
        const QHostAddress destinationAddress =
            sDestinationIp.isEmpty() ? QHostAddress(QHostAddress::AnyIPv4) : QHostAddress(sDestinationIp);

        const auto pSender = std::make_unique<QUdpSocket>();
        if (!pSender->bind(senderAddress, senderPort, QAbstractSocket::DefaultForPlatform)) {
            Utils::LogWarning({QStringLiteral("Failed to bound sender socket of UDP connector"), pSender->errorString(),
                               sSenderIp, QString::number(senderPort), GetId()});
            continue;
        }

        datagram.setInterfaceIndex(static_cast<uint>(networkInterface.index()));
        datagram.setDestination(destinationAddress, destinationPort);
        const qint64 written = pSender->writeDatagram(datagram);
        pSender->flush();
        if (written < data.size())
            Utils::LogWarning({QStringLiteral("Incomplete write to UDP connector"), GetId()});
        else
            fAnySent = true;
    }
    return fAnySent;
}

bool UdpConnector::Read(QByteArray &data) const
{
    if (!IsConnected())
        return false;

    if (!m_pListener->hasPendingDatagrams()) {
        data = QByteArray();
        return true;
    }

    // One datagram per read; its data is exactly as long as the datagram that arrived.
    data = m_pListener->receiveDatagram(-1).data();
    if (m_pListener->hasPendingDatagrams())
        SignalRemainingDatagrams();
    return true;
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
            if (pSelf->IsConnected() && pSelf->m_pListener->hasPendingDatagrams())
                emit pSelf->IncomingData();
        },
        Qt::QueuedConnection);
}

} // namespace Orvo
