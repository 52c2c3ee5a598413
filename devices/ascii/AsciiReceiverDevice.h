#pragma once

#include "core/LogRateLimiter.h"
#include "core/Utils.h"
#include "devices/ascii/AsciiProtocol.h"
#include "devices/ReceiverDevice.h"
#include "devices/TcpSocketConnector.h"

#include <QByteArray>
#include <QMap>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace Orvo {
namespace Rezize {

// What every receiver of the ASCII command protocol shares (the Rezize receivers and the maker's
// Kv70): its TCP socket connector, the stream framing of the receiver's reports, the command writes,
// opening and loading in Init, the keep-alive that asks for the model, and closing. A family derives
// from it and supplies its loading (LoadAttributes) and the parsing of the reports of one read
// (ParseIncomingData).
//
// Ownership: the device owns its TCP socket connector by shared pointer (no QObject parent; the
// controller moves the connector to its thread together with the device). Thread: created and loaded
// on a pool thread of its controller; afterwards it lives on the controller's thread. Nothing here is
// locked. Failure: a missing connector makes every operation that needs it fail (logged) instead of
// crashing; a write that fails is reported by the sending operation's result. Complaints about
// malformed or refused reports are rate-limited per kind (the first, then at most one a minute with
// the number dropped meanwhile), so that a flood from the receiver cannot flood the log.
class AsciiReceiverDevice : public Orvo::ReceiverDevice
{
    Q_OBJECT

public:
    // sName starts the device's log lines ("Rezize Receiver"); nDeviceIdLength is the "lengthMax" of
    // the receiver's "deviceId" (the characters its DEVICE_ID holds). Takes the connector's id as the
    // device id and works on a TCP socket connector of its own made from it (same attributes, a socket
    // of its own). A null connector gives a device without connector (and a warning); one that is not
    // a TCP socket connector gives one whose Init fails.
    AsciiReceiverDevice(const QString &sFamily, const QString &sName, const Connector::Ptr_t &pConnector,
                        unsigned nDeviceIdLength);
    ~AsciiReceiverDevice() override;

    // One row of a family's item table: the generic key of the item in the tree, the key of a linked
    // transmitter's attribute that mirrors it (empty when none does), whether it describes the second
    // frequency, whether it is requested while the receiver loads, and whether the load can do
    // without it (receivers in the field refuse or ignore some items, such as the metering items that
    // every SAMPLE brings anyway).
    struct ItemMapping_t
    {
        QString sAttributeKey;
        QString sTransmitterKey;
        bool fSecondFrequency = false;
        bool fLoadOnInit = false;
        bool fOptionalAtLoad = false;
    };
    // Protocol item name -> row, iterated in ascending (code-unit) order of the item name.
    using ItemMap_t = QMap<QString, ItemMapping_t>;

    // Connects, forgets any half report of an earlier connection, and loads; false when either fails.
    bool Init() override;
    bool IsUpdateable() override;
    bool UpdateFirmware(const FirmwareImages_t &images) override;
    // Keep-alive: while the connector is up, asks for the model (its answer refreshes it) and says true.
    bool IsConnected() override;
    // Whether the receiver has sent at least one whole report since the device was made (a load that
    // failed after it had answered was held up by a slow or faulty receiver, not by a mute announcer).
    bool HasAnswered() const { return m_fAnswered; }
    // Drops every connection of the connector's signals, then closes it.
    void Close() override;
    Connector::Ptr_t GetConnector() const override;

    // Whether a setting may go to this channel (the family's rule: active, or one the model has).
    virtual bool IsValidChannel(const QString &sChannelId) = 0;
    // The family's loading, run by Init once the link is up.
    virtual bool LoadAttributes() = 0;
    // The reports of one read: the family frames them with FramePackets and updates its tree once.
    virtual void ParseIncomingData(const QByteArray &bytes) = 0;

    // Waits (5 ms steps, at most 1000 ms) until the item's value no longer equals value; false for a
    // null item.
    bool WaitForInit(const MapAttributeItem::Ptr_t &pItem, const QVariant &value);

    // One table of a load, in the table's order: every row that fnTake accepts is requested with
    // fnSend(protocol item) and waited for (AsciiProtocol::RequestAndWait over the device's link, which
    // ends as soon as the answer has been read, and at once when the link goes). False at the first
    // row that is not answered; its protocol item is then in
    // sFailedItem. A row that is optional at load is skipped, with a debug line, when the receiver
    // answers it with an error report (at once) or not at all (after the wait); the link going still
    // fails the load. A null element holds no item, so its first row fails.
    template <typename ItemMap, typename Take, typename Send>
    bool LoadItems(const NestedMapAttributeItem::Ptr_t &pElement, const ItemMap &table, const Take &fnTake,
                   const Send &fnSend, QString &sFailedItem)
    {
        for (auto it = table.cbegin(); it != table.cend(); ++it) {
            if (!fnTake(it.value()))
                continue;
            const QString &sItem = it.key();
            const bool fOptional = it.value().fOptionalAtLoad;
            const MapAttributeItem::Ptr_t pItem = pElement ? pElement->GetMapItem(it.value().sAttributeKey) : nullptr;
            const quint64 nErrorsBefore = m_nErrorReports;
            std::function<bool()> fnRefused;
            if (fOptional)
                fnRefused = [this, nErrorsBefore]() { return m_nErrorReports != nErrorsBefore; };
            if (AsciiProtocol::RequestAndWait(
                    pItem, [&]() { fnSend(sItem); }, [this]() { return IsLinkUp(); }, fnRefused, m_pConnector.data()))
                continue;
            if (fOptional && pItem && IsLinkUp()) {
                Utils::LogDebug({m_sName + QStringLiteral(" loads without an item it did not get"), GetId(), sItem});
                continue;
            }
            sFailedItem = sItem;
            return false;
        }
        return true;
    }

    // The sending operations; each writes one command and returns the write's result.
    bool SendDeviceRequest(const QString &sItem);
    bool SendDeviceConfigSet(const QString &sItem, const QString &sValue);
    bool SendChannelRequest(const QString &sItem, const QString &sChannel);
    bool SendChannelConfigSet(const QString &sItem, const QString &sChannel, const QString &sValue);
    bool TcpExecute(const QByteArray &bytes);

protected Q_SLOTS:
    void OnIncomingData() override;

protected:
    // A family warning on the Qt message stream: the family id, ": " and the message.
    void WarnFamily(const QString &sMessage) const;
    // The same for a complaint about what the receiver sent (a malformed report, an unknown item),
    // rate-limited per message: a line after dropped ones ends with their number.
    void WarnMalformed(const QString &sMessage);
    // An error report ("< REP ERR >"): counted, for a load that waits on an optional item, and
    // warned of as "Error feedback from" with the device id, rate-limited like WarnMalformed.
    void OnErrorReport();
    // Whether a complaint of the kind sKind is to be logged now (see Utils::LogRateLimiter); the note
    // to append when some were dropped is in sNote.
    bool AdmitComplaint(const QString &sKind, QString &sNote);
    // Writes one command; false (and nothing written) without a connector.
    bool WriteCommand(const QString &sCommand);
    bool IsLinkUp() const;
    // The reports the bytes complete, each ending with ">" (see AsciiProtocol::ReportFramer).
    QStringList FramePackets(const QByteArray &bytes);
    // The common element of one channel (Orvo::ReceiverDevice::CreateDefaultChannelAttributesMap) with
    // the protocol's limits of the channel name and gain; antennas and slots are the family's.
    void CreateChannelElement(const QString &sChannelId);
    // The first step of a setting: the command text of the caller's value (not the request the tree
    // validates; the channel gain with its offset, text values in "{...}"), and the request recorded
    // on the attribute unless one is pending. False, with nothing recorded, when the attribute does
    // not exist, or when the value holds a character that would end the command early (warning).
    bool RecordSetting(const AttributeItem::NestedItems_t &path, const QString &sKey, const QVariant &value,
                       QString &sText);
    // A setting of the device or of one of its channels: recorded (RecordSetting), then sent as a
    // device SET for an empty path and as a channel SET for a path that names one active channel (the
    // protocol item found by attribute key, or by transmitter key with byTransmitterKey); a path into
    // an inactive channel is warned of. True when the setting is done with (sent, refused, or of no
    // item of the tables); false for a path below an active channel, which the family routes itself
    // with the command text left in sText.
    bool SetDeviceOrChannelConfig(const AttributeItem::NestedItems_t &path, const QString &sKey, const QVariant &value,
                                  const ItemMap_t &deviceTable, const ItemMap_t &channelTable, bool byTransmitterKey,
                                  QString &sText);
    // The name that starts the device's log lines.
    const QString &Name() const { return m_sName; }
    // The list for the tree views of one read: the one an earlier read gave back, emptied but with its
    // room, so that a busy receiver's reads allocate none; GiveBackBatch empties it and keeps it for
    // the next read unless it grew beyond a busy read's size. A read inside a read (a nested event
    // loop) just gets a list of its own.
    AttributeItem::ItemViewList_t TakeBatch();
    void GiveBackBatch(AttributeItem::ItemViewList_t &batch);

    QSharedPointer<TcpSocketConnector> m_pConnector;

private:
    const QString m_sName;
    AsciiProtocol::ReportFramer m_framer;
    AttributeItem::ItemViewList_t m_spareBatch;
    Utils::LogRateLimiter m_complaints;
    quint64 m_nErrorReports = 0;
    bool m_fAnswered = false;
};

// The protocol item of the first row (in item order) whose attribute key (or transmitter key, with
// byTransmitterKey) equals sKey; empty when none does.
QString FindProtocolItem(const AsciiReceiverDevice::ItemMap_t &table, const QString &sKey,
                         bool byTransmitterKey = false);
// The attribute key of the first row (in item order) whose transmitter key equals sTransmitterKey;
// empty when none does.
QString FindAttributeKey(const AsciiReceiverDevice::ItemMap_t &table, const QString &sTransmitterKey);

} // namespace Rezize
} // namespace Orvo
