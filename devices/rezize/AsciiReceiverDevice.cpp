/*
 * Carries a receiver's text traffic over one TCP connector. Arriving bytes are read on the
 * connector's signal and handed to ParseIncomingData, while outgoing commands are formatted,
 * encoded as UTF-8 and written through TcpExecute. Init opens the connector, empties the framer
 * and loads the attributes, in that order. A device without connector can exist: it fails Init and
 * its sends return false.
 */
#include "devices/rezize/AsciiReceiverDevice.h"

#include "core/Utils.h"

#include <QDebug>

namespace Orvo {
namespace Rezize {

using DeviceItem = Orvo::ReceiverDevice::Attributes::Item::DeviceItem;

AsciiReceiverDevice::AsciiReceiverDevice(const QString &sFamily, const QString &sName,
                                         const Connector::Ptr_t &pConnector)
    : Orvo::ReceiverDevice(sFamily, pConnector ? pConnector->GetId() : QString()), m_sName(sName), m_framer(sFamily)
{
    // The base has already been given an empty id if there is no connector.
    if (pConnector) {
        if (!pConnector.dynamicCast<TcpSocketConnector>())
            Utils::LogWarning({m_sName + QStringLiteral(" needs a TCP socket connector"), pConnector->GetId(),
                               pConnector->GetProtocol()});
        m_pConnector = QSharedPointer<TcpSocketConnector>::create(pConnector);
    } else {
        Utils::LogWarning({m_sName + QStringLiteral(" created without connector")});
    }
    GetAttributes()->SetSubItemValue(DeviceItem::s_sDeviceId, MapAttributeItem::Item::SubItem::sLengthMax, 8u);

    // Connected here rather than in Init, so the handlers are in place before the link opens and
    // the load requests bring answers.
    if (m_pConnector) {
        connect(m_pConnector.data(), &Connector::IncomingData, this, &AsciiReceiverDevice::OnIncomingData);
        connect(m_pConnector.data(), &Connector::Disconnected, this, &AsciiReceiverDevice::OnDisconnected);
    }
}

AsciiReceiverDevice::~AsciiReceiverDevice()
{
    // Ends just this object's connections; other users of the connector keep theirs.
    if (m_pConnector)
        QObject::disconnect(m_pConnector.data(), nullptr, this, nullptr);
}

bool AsciiReceiverDevice::Init()
{
    if (!m_pConnector) {
        Utils::LogWarning({m_sName + QStringLiteral(" has no connector"), GetId()});
        return false;
    }
    if (!m_pConnector->Init())
        return false;
    // Must come before LoadAttributes: text kept from an earlier link would otherwise be joined to
    // the first answers.
    m_framer.Reset();
    return LoadAttributes();
}

bool AsciiReceiverDevice::IsUpdateable()
{
    return false;
}

bool AsciiReceiverDevice::UpdateFirmware(const FirmwareImages_t &images)
{
    Q_UNUSED(images)
    return false;
}

bool AsciiReceiverDevice::IsConnected()
{
    if (!IsLinkUp())
        return false;
    // The result of the write is ignored, so true means that the link was up before the request
    // was sent.
    SendDeviceRequest(AsciiProtocol::s_sModelItem);
    return true;
}

void AsciiReceiverDevice::Close()
{
    if (!m_pConnector)
        return;
    // Wider than in the destructor: the null receiver cuts the connector's signals to all
    // listeners, so closing it does not call OnDisconnected here.
    QObject::disconnect(m_pConnector.data(), nullptr, nullptr, nullptr);
    m_pConnector->Close();
}

Connector::Ptr_t AsciiReceiverDevice::GetConnector() const
{
    return m_pConnector;
}

bool AsciiReceiverDevice::IsLinkUp() const
{
    return m_pConnector && m_pConnector->IsConnected();
}

void AsciiReceiverDevice::WarnFamily(const QString &sMessage) const
{
    qWarning() << GetFamily() << ": " << sMessage;
}

QStringList AsciiReceiverDevice::FramePackets(const QByteArray &bytes)
{
    return m_framer.Feed(bytes);
}

void AsciiReceiverDevice::OnIncomingData()
{
    if (!m_pConnector)
        return;
    QByteArray bytes;
    if (m_pConnector->Read(bytes))
        ParseIncomingData(bytes);
}

bool AsciiReceiverDevice::WriteCommand(const QString &sCommand)
{
    return TcpExecute(sCommand.toUtf8());
}

bool AsciiReceiverDevice::TcpExecute(const QByteArray &bytes)
{
    if (!m_pConnector)
        return false;
    return m_pConnector->Write(bytes);
}

bool AsciiReceiverDevice::SendDeviceRequest(const QString &sItem)
{
    return WriteCommand(AsciiProtocol::FormatCommand(AsciiProtocol::s_sDeviceRequest, {sItem}));
}

bool AsciiReceiverDevice::SendDeviceConfigSet(const QString &sItem, const QString &sValue)
{
    return WriteCommand(AsciiProtocol::FormatCommand(AsciiProtocol::s_sDeviceSetting, {sItem, sValue}));
}

bool AsciiReceiverDevice::SendChannelRequest(const QString &sItem, const QString &sChannel)
{
    // The channel goes before the item on the wire, although the parameters take the item first.
    return WriteCommand(AsciiProtocol::FormatCommand(AsciiProtocol::s_sChannelRequest, {sChannel, sItem}));
}

bool AsciiReceiverDevice::SendChannelConfigSet(const QString &sItem, const QString &sChannel, const QString &sValue)
{
    return WriteCommand(AsciiProtocol::FormatCommand(AsciiProtocol::s_sChannelSetting, {sChannel, sItem, sValue}));
}

} // namespace Rezize
} // namespace Orvo
