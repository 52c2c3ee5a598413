#pragma once

#include "devices/ascii/AsciiReceiverDevice.h"
#include "devices/TcpSocketConnector.h"

#include <QMap>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace Orvo {
namespace Kv70Slxd {

// The maker's four-channel Kv70 receiver, reached over TCP in the ASCII command protocol of the
// Rezize receivers (link, framing, report patterns and loading steps are shared with them,
// devices/ascii/AsciiReceiverDevice.h and AsciiProtocol.h), in its reduced form: no transmitter slots, no antenna or
// slot commands, no second frequency, no device payloads and no firmware update. It loads the device items and then,
// when the receiver names the maker's model, four channels with two antennas each; it turns the receiver's REP and
// three-field SAMPLE reports into one update of its tree per read, and configuration requests into SET commands.
//
// Ownership: as AsciiReceiverDevice (the connector by shared pointer). Thread: created and loaded on a
// pool thread of its controller, whose local event loops deliver the receiver's answers while the load
// waits; afterwards it lives on the controller's thread, and every request reaches it there as a
// queued call. Failure: device input is untrusted; a report cut by a read is completed by the next
// one, reports that do not parse are dropped with a warning, a value that could end a command early is
// refused, and a missing connector makes every operation that needs it fail (logged).
class ReceiverDevice : public Rezize::AsciiReceiverDevice
{
    Q_OBJECT

public:
    struct Attributes
    {
        struct Item : public Orvo::ReceiverDevice::Attributes::Item
        {
            struct Family
            {
                inline static const QString sKv70SlxdReceiver = QStringLiteral("kv70SlxdReceiver");
            };
            struct ChannelIds
            {
                inline static const QString sChannel1 = QStringLiteral("1");
                inline static const QString sChannel2 = QStringLiteral("2");
                inline static const QString sChannel3 = QStringLiteral("3");
                inline static const QString sChannel4 = QStringLiteral("4");
            };
            struct AntennaIds
            {
                inline static const QString sAntenna1 = QStringLiteral("1");
                inline static const QString sAntenna2 = QStringLiteral("2");
            };
            struct Models
            {
                // The prefix of the maker's model names.
                inline static const QString sOrvo = QStringLiteral("Orvo");
                // How the maker's four-channel model is shown.
                inline static const QString sKv70 = QStringLiteral("HN-KV70-4");
            };
        };
    };

    // The receiver's protocol item names.
    struct SlxdRxItems
    {
        struct DeviceItem
        {
            inline static const QString s_sDeviceId = QStringLiteral("DEVICE_ID");
            inline static const QString s_sFlash = QStringLiteral("FLASH");
            inline static const QString s_sModel = QStringLiteral("MODEL");
            inline static const QString s_sFirmwareVersion = QStringLiteral("FW_VER");
            inline static const QString s_sRfBand = QStringLiteral("RF_BAND");
            inline static const QString s_sTransmissionMode = QStringLiteral("TRANSMISSION_MODE");
            inline static const QString s_sLockStatus = QStringLiteral("LOCK_STATUS");
        };
        struct ChannelItem
        {
            inline static const QString s_sFlash = QStringLiteral("FLASH");
            inline static const QString s_sMeterRate = QStringLiteral("METER_RATE");
            inline static const QString s_sAudioGain = QStringLiteral("AUDIO_GAIN");
            inline static const QString s_sChannelName = QStringLiteral("CHAN_NAME");
            inline static const QString s_sFrequency = QStringLiteral("FREQUENCY");
            inline static const QString s_sFrequency2 = QStringLiteral("FREQUENCY2");
            inline static const QString s_sGroupChannel = QStringLiteral("GROUP_CHANNEL");
            // The spelling of GROUP_CHANNEL that receivers in the field report.
            inline static const QString s_sGroupChan = QStringLiteral("GROUP_CHAN");
            inline static const QString s_sUnregisteredTxStatus = QStringLiteral("UNREGISTERED_TX_STATUS");
            inline static const QString s_sAudioLevelPeak = QStringLiteral("AUDIO_LEVEL_PEAK");
            inline static const QString s_sAudioLevelRms = QStringLiteral("AUDIO_LEVEL_RMS");
            inline static const QString s_sRssi = QStringLiteral("RSSI");
            inline static const QString s_sAudioOutLvlSwitch = QStringLiteral("AUDIO_OUT_LVL_SWITCH");
        };
    };

    // Complete before main() runs; only read afterwards, from any thread.
    static const ItemMap_t s_deviceItemMap;
    static const ItemMap_t s_channelItemMap;

    // Takes the connector's id as the device id and works on a TCP socket connector of its own made
    // from it (same attributes, a socket of its own). A null connector gives a device without
    // connector (and a warning); one that is not a TCP socket connector gives one whose Init fails.
    explicit ReceiverDevice(const Connector::Ptr_t &pConnector);
    ~ReceiverDevice() override;

    // "1" to "4" and "1", "2" while the last MODEL report named the maker's model, else none.
    QStringList GetAllChannels() override;
    QStringList GetAllAntennas() override;
    QStringList GetActiveChannels();
    QStringList GetActiveAntennas();
    bool IsValidChannel(const QString &sChannelId) override;
    bool IsValidAntenna(const QString &sAntennaId);

    // Adds the element of one channel, with its antennas and the Kv70 limits.
    void CreateChannelAttributes(const QString &sChannelId);

    // Loading, item by item; each step false at the first item not answered.
    bool LoadAttributes() override;
    bool LoadDeviceAttributes();
    bool LoadChannelAttributes(const QString &sChannelId);

    // One configuration request: records it on the attribute and sends the matching SET command.
    void SetConfig(const AttributeItem::NestedItems_t &path, const QString &sKey, const QVariant &value);

    // The report path: framing, dispatch, and one batch update of the tree per call.
    void ParseIncomingData(const QByteArray &bytes) override;
    void ParsePacketPayload(const QString &packet, AttributeItem::ItemViewList_t &attributeUpdates);
    void ParseDevicePayload(const QString &sItem, const QString &value,
                            AttributeItem::ItemViewList_t &attributeUpdates);
    void ParseChannelPayload(const QString &sItem, const QString &sChannel, const QString &value,
                             AttributeItem::ItemViewList_t &attributeUpdates);
    // One SAMPLE report's value: peak level, RMS level and the RF level of antenna "1".
    // False, with nothing appended, for a value of another field count (white space around the
    // fields does not count); the caller warns of it.
    static bool ParseSamplePayload(const QString &sChannel, const QString &value,
                                   AttributeItem::ItemViewList_t &attributeUpdates);
    static QString RemovePacketPayloadTags(const QString &text);
    // Reads a configuration path: empty, or ("channels", a valid channel id) first.
    bool ParseNestedItems(const AttributeItem::NestedItems_t &path, QString &sChannel);

    // Discovery.
    static QString GetUdpListenerMulticastIp();
    static quint16 GetUdpListenerMulticastPort();
    static QSharedPointer<TcpSocketConnector>
    BuildTcpConnectorFromScanner(const Connector::Ptr_t &pConnector, const ExternalDevicePayload::Ptr_t &pPayload);

protected Q_SLOTS:
    void SetConfig(const Orvo::AttributeItem::ItemViewList_t &itemViewList) override;
    void SendCommand(const Orvo::AttributeItem::ItemViewList_t &itemViewList) override;
    void ReadDevicePayload(const Orvo::DevicePayload::Ptr_t &pPayload) override;

protected:
    // 1 while the last MODEL report named the maker's model, otherwise 0.
    int32_t m_nModel = 0;
};

using Rezize::FindProtocolItem;

} // namespace Kv70Slxd
} // namespace Orvo
