#pragma once

#include "devices/DummyConnector.h"
#include "devices/rezize/DevicePayload.h"
#include "devices/TransmitterDevice.h"

#include <QByteArray>
#include <QSharedPointer>
#include <QString>

namespace Orvo {
namespace Rezize {

// A transmitter linked to a slot of an Rezize receiver (family "rezizeTransmitter"), shown as a
// device of its own although it has no connection: its receiver speaks for it through Rezize device
// payloads. The device keeps the generic transmitter tree, fills it from the receiver's slot and
// channel reports (with the gain, pad, RF output and power level conversions, the no-reading values
// left out, and the range rules), asks the receiver for everything when it starts and whenever it
// becomes or stops being the transmitter its channel hears, and turns configuration requests into set
// requests to the receiver.
//
// The transmitter id names the slot as receiver id, channel id and slot id joined by ":"; BuildId and
// ParseId are the only code that knows that format, and they keep no state (any thread).
//
// Ownership: the controller's device map owns the device (shared pointer); the device owns its own
// dummy connector (shared pointer, id = device id) and its tree. Thread: created on a pool thread of
// its controller and living on the controller's thread from its initialisation on, where every slot
// runs. Failure: nothing it receives is trusted; a payload of another type, a configuration view with
// a path and every command are logged and ignored; an id that does not parse is logged and leaves
// the id items unset, so its requests reach no receiver.
class TransmitterDevice : public Orvo::TransmitterDevice
{
    Q_OBJECT

public:
    struct Attributes
    {
        struct Item : public Orvo::TransmitterDevice::Attributes::Item
        {
            inline static const QString sActiveTransmitter = QStringLiteral("activeTransmitter");

            struct Family
            {
                inline static const QString sRezizeTransmitter = QStringLiteral("rezizeTransmitter");
            };
            struct Status
            {
                inline static const QString sEmpty = QStringLiteral("EMPTY");
                inline static const QString sLinkedActive = QStringLiteral("LINKED.ACTIVE");
                inline static const QString sLinkedInactive = QStringLiteral("LINKED.INACTIVE");
            };
            struct Model
            {
                inline static const QString sUnknown = QStringLiteral("UNKNOWN");
            };
        };
    };

    inline static const QChar s_cIdSeparator = QLatin1Char(':');

    // Receiver id, channel id and slot id joined by ":"; empty when any of them is empty.
    static QString BuildId(const QString &sReceiverId, const QString &sChannelId, const QString &sSlotId);
    // Splits at every ":" (empty parts kept) and takes the first three parts. Succeeds only when there
    // are at least three and none of the three is empty; only then are the outputs written.
    static bool ParseId(const QString &sId, QString &sReceiverId, QString &sChannelId, QString &sSlotId);
    // Whether sId is the id of a slot transmitter of the receiver sReceiverId: the receiver id whole,
    // then exactly a channel and a slot, neither empty nor holding ":". "R2:1:3" belongs to "R2", not
    // to "R20", and "R2:x:1:3" belongs to "R2:x", not to "R2".
    static bool IsTransmitterOf(const QString &sId, const QString &sReceiverId);

    // Whether a value the receiver reports means "no reading" (255, 65535, "UNKNOWN", "UNKN" or an
    // empty text). The receiver reports numbers as text, so a text that spells 255 or 65535 (leading
    // zeros allowed) is no reading either.
    static bool IsNoReading(const QVariant &value);

    // The connector only supplies the id; the device makes its own dummy connector with that id.
    explicit TransmitterDevice(const QSharedPointer<DummyConnector> &pConnector);
    ~TransmitterDevice() override;

    // True at once: there is nothing to open.
    bool Init() override;
    bool IsUpdateable() override;
    bool UpdateFirmware(const FirmwareImages_t &images) override;
    // Nothing to release.
    void Close() override;
    Connector::Ptr_t GetConnector() const override;

    // Asks the receiver for everything (a get request naming no item).
    void LoadTxAttributes();
    // Whether the slot's link state carries a show-link status ("LINKED.ACTIVE" or "LINKED.INACTIVE").
    bool IsShowLinkSupport() const;

protected Q_SLOTS:
    // Each view without a path becomes one entry of a single set request to the receiver (sent even
    // when no entry is left); the request is recorded on the attribute and stays pending until the
    // receiver reports the value or the request times out.
    void SetConfig(const Orvo::AttributeItem::ItemViewList_t &itemViewList) override;
    void SendCommand(const Orvo::AttributeItem::ItemViewList_t &itemViewList) override;
    void ReadDevicePayload(const Orvo::DevicePayload::Ptr_t &pPayload) override;

protected:
    // The "valueMax", "valueMin" and "valueStep" of "audioMicGain".
    void SetConfigConstraints();
    // Emits a payload of the type to the receiver named by "rezizeGatewayId".
    void SendToGateway(DevicePayload::Type_e type, const QByteArray &data);
    // Stores the values of one receiver update (see the class comment).
    void ParseReceiverPayload(const QByteArray &data);

private:
    const QSharedPointer<DummyConnector> m_pConnector;
};

} // namespace Rezize
} // namespace Orvo
