/*
 * Carries the traffic between a receiver's attribute tree and its TCP link. Incoming bytes go from
 * OnIncomingData to the family's ParseIncomingData, which gets whole reports back from
 * FramePackets. A setting goes through RecordSetting, which checks it and makes its command text,
 * then through a table lookup to one of the send methods, which end in TcpExecute. Init has to
 * open the link and reset the framer before the family loads, because loading waits for answers
 * that arrive on the same path.
 */
#include "devices/ascii/AsciiReceiverDevice.h"

#include "core/Utils.h"
#include "lib/valuecompare/ValueCompare.h"

#include <QDebug>

namespace Orvo {
namespace Rezize {

using DeviceItem = Orvo::ReceiverDevice::Attributes::Item::DeviceItem;

AsciiReceiverDevice::AsciiReceiverDevice(const QString &sFamily, const QString &sName,
                                         const Connector::Ptr_t &pConnector, unsigned nDeviceIdLength)
    : Orvo::ReceiverDevice(sFamily, pConnector ? pConnector->GetId() : QString()), m_sName(sName), m_framer(sFamily)
{
    if (pConnector) {
        // A connector of another type only causes the warning here; the device still gets its own
        // connector made from it.
        if (!pConnector.dynamicCast<TcpSocketConnector>())
            Utils::LogWarning({m_sName + QStringLiteral(" needs a TCP socket connector"), pConnector->GetId(),
                               pConnector->GetProtocol()});
        m_pConnector = QSharedPointer<TcpSocketConnector>::create(pConnector);
    } else {
        Utils::LogWarning({m_sName + QStringLiteral(" created without connector")});
    }
    GetAttributes()->SetSubItemValue(DeviceItem::s_sDeviceId, MapAttributeItem::Item::SubItem::sLengthMax,
                                     nDeviceIdLength);

    if (m_pConnector) {
        connect(m_pConnector.data(), &Connector::IncomingData, this, &AsciiReceiverDevice::OnIncomingData);
        connect(m_pConnector.data(), &Connector::Disconnected, this, &AsciiReceiverDevice::OnDisconnected);
    }
}

AsciiReceiverDevice::~AsciiReceiverDevice()
{
    // The connector is shared through GetConnector and may outlive the device. QObject's own
    // destructor would cut these connections only after the members here are gone, so a signal
    // sent meanwhile could reach a half-destroyed device.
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
    // Must come before loading: a tail such as "< REP MOD" from an earlier link would otherwise be
    // joined to the first answer and spoil it.
    m_framer.Reset();
    if (!LoadAttributes())
        return false;
    // Loading made every attribute that it asked for; most of them hold what the receiver reported
    // and are not written again. Nothing but the tree holds them yet (the controller hands the device
    // on after this), so those that are plain values go back to the shared prototypes of their maps.
    GetAttributes()->ReturnPlainItemsToPrototypes();
    return true;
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
    // The write's result is not used; the answer given is the link state checked just before.
    SendDeviceRequest(AsciiProtocol::s_sModelItem);
    return true;
}

void AsciiReceiverDevice::Close()
{
    if (!m_pConnector)
        return;
    // Null receiver and method cut the connections to every listener, so closing does not call
    // OnDisconnected. The constructor alone makes this device's connections, so after Close no
    // report reaches it, even if the connector is opened again.
    QObject::disconnect(m_pConnector.data(), nullptr, nullptr, nullptr);
    m_pConnector->Close();
}

Connector::Ptr_t AsciiReceiverDevice::GetConnector() const
{
    return m_pConnector;
}

void AsciiReceiverDevice::CreateChannelElement(const QString &sChannelId)
{
    using ChannelItem = Orvo::ReceiverDevice::Attributes::Item::ChannelItem;
    using SubItem = MapAttributeItem::Item::SubItem;
    const QSharedPointer<DeviceAttributes> pTree = GetAttributes();
    // The channel is built with the device id that the tree holds at this moment, so a family that
    // needs the reported id there has to load it first.
    const QString sDeviceId = pTree->GetValue(DeviceItem::s_sDeviceId).toString();
    CreateDefaultChannelAttributesMap(GetFamily(), pTree->GetId(), sDeviceId, sChannelId, pTree);

    const AttributeItem::NestedItems_t path{{DeviceItem::s_sChannels, sChannelId}};
    pTree->SetSubItemValue(path, ChannelItem::s_sChannelName, SubItem::sLengthMax, AsciiProtocol::s_nChannelNameLength);
    pTree->SetSubItemValue(path, ChannelItem::s_sAudioGain, SubItem::sValueMax, AsciiProtocol::s_nAudioGainMax);
    pTree->SetSubItemValue(path, ChannelItem::s_sAudioGain, SubItem::sValueMin, AsciiProtocol::s_nAudioGainMin);
    pTree->SetSubItemValue(path, ChannelItem::s_sAudioGain, SubItem::sValueStep, AsciiProtocol::s_nAudioGainStep);
}

bool AsciiReceiverDevice::RecordSetting(const AttributeItem::NestedItems_t &path, const QString &sKey,
                                        const QVariant &value, QString &sText)
{
    const QSharedPointer<DeviceAttributes> pTree = GetAttributes();
    QVariant sent = value;
    // The tree keeps dB while the command carries the shifted number: -18 is sent as 0, 10 as 28
    // and 42 as 60.
    if (sKey == Orvo::ReceiverDevice::Attributes::Item::ChannelItem::s_sAudioGain)
        sent = value.toInt() + AsciiProtocol::s_nAudioGainOffset;
    sText = sent.toString();
    // Checked before the tree is touched, so a refused value leaves no request behind, and before
    // the braces are added below, since the check would reject those too.
    if (!AsciiProtocol::IsSafeValue(sText)) {
        qWarning() << GetFamily() << ": "
                   << "Refused a value that holds a protocol character" << sKey << sText;
        return false;
    }
    if (pTree->SetRequestedValue(path, sKey, value).isNull())
        return false;
    if (pTree->GetValueType(path, sKey) == AttributeItem::String)
        sText = AsciiProtocol::s_sStringValue.arg(sText);
    return true;
}

bool AsciiReceiverDevice::SetDeviceOrChannelConfig(const AttributeItem::NestedItems_t &path, const QString &sKey,
                                                   const QVariant &value, const ItemMap_t &deviceTable,
                                                   const ItemMap_t &channelTable, bool byTransmitterKey, QString &sText)
{
    // A refused setting counts as done, so that the family does not go on to route it.
    if (!RecordSetting(path, sKey, value, sText))
        return true;

    if (path.isEmpty()) {
        const QString sItem = FindProtocolItem(deviceTable, sKey, byTransmitterKey);
        if (!sItem.isEmpty())
            SendDeviceConfigSet(sItem, sText);
        return true;
    }
    if (path.first().first != DeviceItem::s_sChannels)
        return true;
    const QString &sChannel = path.first().second;
    // Tested before the path's length, so that a deeper path into an inactive channel also ends
    // here and is not left to the family.
    if (!IsValidChannel(sChannel)) {
        WarnFamily(QStringLiteral("The channel of interest is inactive"));
        return true;
    }
    if (path.size() != 1)
        return false;
    const QString sItem = FindProtocolItem(channelTable, sKey, byTransmitterKey);
    if (!sItem.isEmpty())
        SendChannelConfigSet(sItem, sChannel, sText);
    return true;
}

bool AsciiReceiverDevice::IsLinkUp() const
{
    return m_pConnector && m_pConnector->IsConnected();
}

// An answer equal to the given value cannot be told from no answer and lets the wait run out, so
// pass a value that the receiver will not report.
bool AsciiReceiverDevice::WaitForInit(const MapAttributeItem::Ptr_t &pItem, const QVariant &value)
{
    if (!pItem)
        return false;
    return Utils::WaitForCondition(AsciiProtocol::s_nLoadPollMs, AsciiProtocol::s_nLoadTimeoutMs,
                                   [&]() { return !Utils::IsSameValue(pItem->GetValue(), value); });
}

void AsciiReceiverDevice::WarnFamily(const QString &sMessage) const
{
    qWarning() << GetFamily() << ": " << sMessage;
}

bool AsciiReceiverDevice::AdmitComplaint(const QString &sKind, QString &sNote)
{
    quint64 nDropped = 0;
    if (!m_complaints.Admit(sKind, nDropped))
        return false;
    sNote = Utils::LogRateLimiter::DroppedNote(nDropped);
    return true;
}

// The message itself is the rate limiter's kind, so keep it constant: text that varies per report
// would be counted as a new kind each time.
void AsciiReceiverDevice::WarnMalformed(const QString &sMessage)
{
    QString sNote;
    if (!AdmitComplaint(sMessage, sNote))
        return;
    // Qt's debug stream prints an empty QString as a pair of quotes, hence the separate branch
    // without the note.
    if (sNote.isEmpty())
        qWarning() << GetFamily() << ": " << sMessage;
    else
        qWarning() << GetFamily() << ": " << sMessage << sNote;
}

void AsciiReceiverDevice::OnErrorReport()
{
    // Counted before the rate limit, because LoadItems compares this number: if it was 3 when an
    // optional item was requested, 4 means refused, even when the log line is dropped. The count
    // does not tell which request failed.
    ++m_nErrorReports;
    const QString sMessage = QStringLiteral("Error feedback from");
    QString sNote;
    if (!AdmitComplaint(sMessage, sNote))
        return;
    if (sNote.isEmpty())
        qWarning() << GetFamily() << ": " << sMessage << GetId();
    else
        qWarning() << GetFamily() << ": " << sMessage << GetId() << sNote;
}

QStringList AsciiReceiverDevice::FramePackets(const QByteArray &bytes)
{
    QStringList reports = m_framer.Feed(bytes);
    // Half a report does not count as an answer, and nothing here clears the flag again, so it
    // also survives a new Init.
    if (!reports.isEmpty())
        m_fAnswered = true;
    return reports;
}

void AsciiReceiverDevice::OnIncomingData()
{
    if (!m_pConnector)
        return;
    QByteArray bytes;
    if (m_pConnector->Read(bytes))
        ParseIncomingData(bytes);
}

AttributeItem::ItemViewList_t AsciiReceiverDevice::TakeBatch()
{
    AttributeItem::ItemViewList_t batch;
    batch.swap(m_spareBatch);
    return batch;
}

void AsciiReceiverDevice::GiveBackBatch(AttributeItem::ItemViewList_t &batch)
{
    // Room for the views of a few dozen reports; a larger list (a flood of reports in one read) goes.
    constexpr qsizetype nMaxKeptViews = 256;
    batch.clear();
    // Keeps the roomier of two lists: with room for 64 views in store, a returned list with room
    // for 32 is not taken, nor is one with room for 300.
    if (batch.capacity() <= nMaxKeptViews && m_spareBatch.capacity() < batch.capacity())
        m_spareBatch.swap(batch);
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

// The value goes out as given; the check for protocol characters and the braces around text are
// RecordSetting's work and must be done before.
bool AsciiReceiverDevice::SendDeviceConfigSet(const QString &sItem, const QString &sValue)
{
    return WriteCommand(AsciiProtocol::FormatCommand(AsciiProtocol::s_sDeviceSetting, {sItem, sValue}));
}

bool AsciiReceiverDevice::SendChannelRequest(const QString &sItem, const QString &sChannel)
{
    // The channel stands before the item in the command, the reverse of the parameters: item
    // AUDIO_GAIN and channel 1 give "< GET 1 AUDIO_GAIN >".
    return WriteCommand(AsciiProtocol::FormatCommand(AsciiProtocol::s_sChannelRequest, {sChannel, sItem}));
}

bool AsciiReceiverDevice::SendChannelConfigSet(const QString &sItem, const QString &sChannel, const QString &sValue)
{
    return WriteCommand(AsciiProtocol::FormatCommand(AsciiProtocol::s_sChannelSetting, {sChannel, sItem, sValue}));
}

QString FindProtocolItem(const AsciiReceiverDevice::ItemMap_t &table, const QString &sKey, bool byTransmitterKey)
{
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        const QString &sCandidate = byTransmitterKey ? it.value().sTransmitterKey : it.value().sAttributeKey;
        // Rows without a transmitter key hold an empty one; skipping empty candidates keeps an
        // empty sKey from matching them.
        if (!sCandidate.isEmpty() && sCandidate == sKey)
            return it.key();
    }
    return QString();
}

QString FindAttributeKey(const AsciiReceiverDevice::ItemMap_t &table, const QString &sTransmitterKey)
{
    // Without this an empty key would match the first row that no transmitter attribute mirrors,
    // and return an unrelated attribute.
    if (sTransmitterKey.isEmpty())
        return QString();
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        if (it.value().sTransmitterKey == sTransmitterKey)
            return it.value().sAttributeKey;
    }
    return QString();
}

} // namespace Rezize
} // namespace Orvo
