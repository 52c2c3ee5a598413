#pragma once

#include "devices/ascii/AsciiReceiverDevice.h"
#include "devices/TcpSocketConnector.h"

#include <QMap>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace Orvo {
namespace Rezize {

// One Rezize Digital receiver ("AD4D" with two channels, "AD4Q" with four) reached over TCP in the
// receivers' ASCII command protocol. It loads the receiver item by item in Init, turns the receiver's
// REP and SAMPLE reports into updates of its attribute tree (one batch per read) and into payloads
// for the transmitters linked to its slots, turns configuration requests into SET commands, and
// answers the get and set requests of those transmitters from its own tree.
//
// The TCP link, the framing of the report stream and the command writes are those of every
// ASCII-protocol receiver (AsciiReceiverDevice).
//
// Ownership: the device owns its TCP socket connector by shared pointer (no QObject parent; the
// controller moves the connector to its thread together with the device). Thread: created and loaded
// on a pool thread of its controller, whose local event loops deliver the receiver's answers while
// the load waits; afterwards it lives on the controller's thread, and every request reaches it there
// as a queued call. Nothing here is locked. Failure: device input is untrusted; reports that do not
// parse are dropped with a warning, a value that could end a command early is refused, a write that
// fails is reported by the sending operation's result, and a missing connector makes every operation
// that needs it fail (logged) instead of crashing.
class ReceiverDevice : public AsciiReceiverDevice
{
    Q_OBJECT

public:
    struct Attributes
    {
        struct Item : public Orvo::ReceiverDevice::Attributes::Item
        {
            struct ChannelItem : public Orvo::ReceiverDevice::Attributes::Item::ChannelItem
            {
                inline static const QString s_sActiveTxSlot = QStringLiteral("activeSlot");
            };
            struct Family
            {
                inline static const QString sRezizeReceiver = QStringLiteral("rezizeReceiver");
                inline static const QString sRezizeGateway = QStringLiteral("rezizeGateway");
            };
            struct Models
            {
                inline static const QString sAd4d = QStringLiteral("AD4D");
                inline static const QString sAd4q = QStringLiteral("AD4Q");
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
                inline static const QString sAntenna3 = QStringLiteral("3");
                inline static const QString sAntenna4 = QStringLiteral("4");
            };
            struct SlotIds
            {
                inline static const QString sSlot1 = QStringLiteral("1");
                inline static const QString sSlot2 = QStringLiteral("2");
                inline static const QString sSlot3 = QStringLiteral("3");
                inline static const QString sSlot4 = QStringLiteral("4");
                inline static const QString sSlot5 = QStringLiteral("5");
                inline static const QString sSlot6 = QStringLiteral("6");
                inline static const QString sSlot7 = QStringLiteral("7");
                inline static const QString sSlot8 = QStringLiteral("8");
            };
        };
    };

    // The receiver's protocol item names, each named like the generic key it pairs with.
    struct RezizeRxItems
    {
        struct DeviceItem
        {
            inline static const QString s_sDeviceId = QStringLiteral("DEVICE_ID");
            inline static const QString s_sFlash = QStringLiteral("FLASH");
            inline static const QString s_sEncryptionMode = QStringLiteral("ENCRYPTION_MODE");
            inline static const QString s_sQuadversityMode = QStringLiteral("QUADVERSITY_MODE");
            inline static const QString s_sRfBand = QStringLiteral("RF_BAND");
            inline static const QString s_sTransmissionMode = QStringLiteral("TRANSMISSION_MODE");
            inline static const QString s_sModel = QStringLiteral("MODEL");
            inline static const QString s_sFirmwareVersion = QStringLiteral("FW_VER");
        };
        struct ChannelItem
        {
            inline static const QString s_sFlash = QStringLiteral("FLASH");
            inline static const QString s_sMeterRate = QStringLiteral("METER_RATE");
            inline static const QString s_sAudioGain = QStringLiteral("AUDIO_GAIN");
            inline static const QString s_sAudioMute = QStringLiteral("AUDIO_MUTE");
            inline static const QString s_sChannelName = QStringLiteral("CHAN_NAME");
            inline static const QString s_sFrequency = QStringLiteral("FREQUENCY");
            inline static const QString s_sFrequency2 = QStringLiteral("FREQUENCY2");
            inline static const QString s_sEncryptionStatus = QStringLiteral("ENCRYPTION_STATUS");
            inline static const QString s_sFdMode = QStringLiteral("FD_MODE");
            inline static const QString s_sGroupChannel = QStringLiteral("GROUP_CHANNEL");
            inline static const QString s_sGroupChannel2 = QStringLiteral("GROUP_CHANNEL2");
            inline static const QString s_sInterferenceStatus = QStringLiteral("INTERFERENCE_STATUS");
            inline static const QString s_sInterferenceStatus2 = QStringLiteral("INTERFERENCE_STATUS2");
            inline static const QString s_sUnregisteredTxStatus = QStringLiteral("UNREGISTERED_TX_STATUS");
            inline static const QString s_sAntennaStatus = QStringLiteral("ANTENNA_STATUS");
            inline static const QString s_sAntennaStatusF2 = QStringLiteral("ANTENNA_STATUSF2");
            inline static const QString s_sAudioLedBitmap = QStringLiteral("AUDIO_LED_BITMAP");
            inline static const QString s_sAudioLevelPeak = QStringLiteral("AUDIO_LEVEL_PEAK");
            inline static const QString s_sAudioLevelRms = QStringLiteral("AUDIO_LEVEL_RMS");
            inline static const QString s_sChannelQuality = QStringLiteral("CHAN_QUALITY");
            inline static const QString s_sTxBatteryBars = QStringLiteral("TX_BATT_BARS");
            inline static const QString s_sTxBatteryChargePercent = QStringLiteral("TX_BATT_CHARGE_PERCENT");
            inline static const QString s_sTxBatteryCycleCount = QStringLiteral("TX_BATT_CYCLE_COUNT");
            inline static const QString s_sTxBatteryHealthPercent = QStringLiteral("TX_BATT_HEALTH_PERCENT");
            inline static const QString s_sTxBatteryMinutes = QStringLiteral("TX_BATT_MINS");
            inline static const QString s_sTxBatteryTemperatureCelsius = QStringLiteral("TX_BATT_TEMP_C");
            inline static const QString s_sTxBatteryTemperatureFahrenheit = QStringLiteral("TX_BATT_TEMP_F");
            inline static const QString s_sTxBatteryType = QStringLiteral("TX_BATT_TYPE");
            inline static const QString s_sTxDeviceId = QStringLiteral("TX_DEVICE_ID");
            inline static const QString s_sTxInputPad = QStringLiteral("TX_INPUT_PAD");
            inline static const QString s_sTxLock = QStringLiteral("TX_LOCK");
            inline static const QString s_sTxModel = QStringLiteral("TX_MODEL");
            inline static const QString s_sTxMuteModeStatus = QStringLiteral("TX_MUTE_MODE_STATUS");
            inline static const QString s_sTxOffset = QStringLiteral("TX_OFFSET");
            inline static const QString s_sTxPolarity = QStringLiteral("TX_POLARITY");
            inline static const QString s_sTxPowerLevel = QStringLiteral("TX_POWER_LEVEL");
            inline static const QString s_sTxTalkSwitch = QStringLiteral("TX_TALK_SWITCH");
        };
        struct AntennaItem
        {
            inline static const QString s_sRssi = QStringLiteral("RSSI");
            inline static const QString s_sRssiLedBitmap = QStringLiteral("RSSI_LED_BITMAP");
            inline static const QString s_sRssiF2 = QStringLiteral("RSSIF2");
            inline static const QString s_sRssiLedBitmapF2 = QStringLiteral("RSSI_LED_BITMAPF2");
        };
        struct SlotItem
        {
            inline static const QString s_sSlotBatteryBars = QStringLiteral("SLOT_BATT_BARS");
            inline static const QString s_sSlotBatteryChargePercent = QStringLiteral("SLOT_BATT_CHARGE_PERCENT");
            inline static const QString s_sSlotBatteryCycleCount = QStringLiteral("SLOT_BATT_CYCLE_COUNT");
            inline static const QString s_sSlotBatteryHealthPercent = QStringLiteral("SLOT_BATT_HEALTH_PERCENT");
            inline static const QString s_sSlotBatteryMinutes = QStringLiteral("SLOT_BATT_MINS");
            inline static const QString s_sSlotShowlinkStatus = QStringLiteral("SLOT_SHOWLINK_STATUS");
            inline static const QString s_sSlotStatus = QStringLiteral("SLOT_STATUS");
            inline static const QString s_sSlotRfPower = QStringLiteral("SLOT_RF_POWER");
            inline static const QString s_sSlotInputPad = QStringLiteral("SLOT_INPUT_PAD");
            inline static const QString s_sSlotOffset = QStringLiteral("SLOT_OFFSET");
            inline static const QString s_sSlotPolarity = QStringLiteral("SLOT_POLARITY");
            inline static const QString s_sSlotRfOutput = QStringLiteral("SLOT_RF_OUTPUT");
            inline static const QString s_sSlotRfPowerMode = QStringLiteral("SLOT_RF_POWER_MODE");
            inline static const QString s_sSlotTxDeviceId = QStringLiteral("SLOT_TX_DEVICE_ID");
            inline static const QString s_sSlotTxModel = QStringLiteral("SLOT_TX_MODEL");
            inline static const QString s_sSlotBatteryType = QStringLiteral("SLOT_BATT_TYPE");
        };
    };

    // Complete before main() runs; only read afterwards, from any thread.
    static const ItemMap_t s_deviceItemMap;
    static const ItemMap_t s_channelItemMap;
    static const ItemMap_t s_antennaItemMap;
    static const ItemMap_t s_slotItemMap;

    // The function prefix of the heartbeats of this family ("AD4D" and "AD4Q").
    inline static const QString s_sHeartbeatFunction = QStringLiteral("AD4");

    // Takes the connector's id as the device id and works on a TCP socket connector of its own made
    // from it (same attributes, a socket of its own). A null connector gives a device without
    // connector (and a warning); one that is not a TCP socket connector gives one whose Init fails.
    explicit ReceiverDevice(const Connector::Ptr_t &pConnector);
    ~ReceiverDevice() override;

    // Connects and loads (AsciiReceiverDevice::Init); transmitter updates are relayed once it succeeded.
    bool Init() override;

    QStringList GetAllChannels() override;
    QStringList GetAllAntennas() override;
    QStringList GetAllSlots() override;
    QStringList GetActiveChannels();
    QStringList GetActiveAntennas();
    QStringList GetActiveSlots();
    bool IsValidAntenna(const QString &sAntennaId);
    bool IsValidChannel(const QString &sChannelId) override;
    bool IsValidSlot(const QString &sSlotId);

    // Adds the element of one channel, with its antennas and slots and the Rezize limits.
    void CreateChannelAttributes(const QString &sChannelId);

    // Loading, item by item (see the class comment); each step false at the first item not answered.
    bool LoadAttributes() override;
    bool LoadDeviceAttributes();
    bool LoadChannelAttributes(const QString &sChannelId);
    bool LoadAntennasAttributes(const QString &sChannelId, const QString &sAntennaId);
    bool LoadSlotsAttributes(const QString &sChannelId, const QString &sSlotId);

    // One configuration request: records it on the attribute and sends the matching SET command. The
    // row is found by attribute key, or by transmitter key when byTransmitterKey is true.
    void SetConfig(const AttributeItem::NestedItems_t &path, const QString &sKey, const QVariant &value,
                   bool byTransmitterKey);

    // The antenna and slot forms of the sending operations (the others are AsciiReceiverDevice's).
    bool SendChannelAntennaRequest(const QString &sItem, const QString &sChannel, const QString &sAntenna);
    bool SendChannelSlotRequest(const QString &sItem, const QString &sChannel, const QString &sSlot);
    bool SendChannelSlotConfigSet(const QString &sItem, const QString &sChannel, const QString &sSlot,
                                  const QString &sValue);

    // The report path: framing, dispatch, and one batch update of the tree per call.
    void ParseIncomingData(const QByteArray &bytes) override;
    void ParsePacketPayload(const QString &packet, AttributeItem::ItemViewList_t &attributeUpdates,
                            AttributeItem::ItemViewList_t &transmitterUpdates);
    void ParseDevicePayload(const QString &sItem, const QString &value, AttributeItem::ItemViewList_t &attributeUpdates,
                            AttributeItem::ItemViewList_t &transmitterUpdates);
    void ParseChannelPayload(const QString &sItem, const QString &sChannel, const QString &value,
                             AttributeItem::ItemViewList_t &attributeUpdates,
                             AttributeItem::ItemViewList_t &transmitterUpdates);
    // One SAMPLE report's value: the views of one of the four layouts (9, 13, 14 or 22 fields).
    // False, with nothing appended, for a value of another field count (white space around the
    // fields does not count); the caller warns of it.
    static bool ParseSamplePayload(const QString &sChannel, const QString &value,
                                   AttributeItem::ItemViewList_t &attributeUpdates);
    static QString RemovePacketPayloadTags(const QString &text);

    // The slot bridge.
    QString GetTxId(const QString &sChannel, const QString &sSlot);
    QStringList GetAllTransmitterSlots(const QString &sChannel);
    QString GetActiveTransmitterSlot(const QString &sChannel);
    bool UpdateActiveTransmitterSlot(const QString &sChannel);
    bool ParseNestedItems(const AttributeItem::NestedItems_t &path, QString &sChannel, QString &sSlot);
    // Announces the model of every transmitter slot of every active channel to its transmitter.
    void LoadTxsModels();
    void SendToTransmitter(const AttributeItem::ItemViewList_t &transmitterUpdates);
    void BuildSendTxPayloads(const QMap<QString, QMap<QString, QVariant>> &collection);
    void BuildSendTxPayload(const QString &sTransmitterId, const QMap<QString, QVariant> &map);
    void ParseTransmitterSetRequest(const QString &sChannel, const QString &sSlot,
                                    const QMap<QString, QVariant> &attributes);
    void ParseTransmitterGetRequest(const QString &sTransmitterId, const QString &sChannel, const QString &sSlot,
                                    const QList<QString> &items);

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
    // The last QUADVERSITY_MODE report was "ON".
    bool m_fQuadversityOn = false;
    // 1 "AD4D", 2 "AD4Q", 0 anything else, from the last MODEL report.
    int32_t m_nModel = 0;
    // Loading succeeded; transmitter updates are relayed only from then on.
    bool m_fAttributesLoaded = false;
};

} // namespace Rezize
} // namespace Orvo
