#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

namespace Orvo {

// What the channel store asks of the stores that hold the live devices, so that it can associate
// the receivers and transmitters with the channels that name them.
//
// The receiver store implements ReceiverLookup and the transmitter store TransmitterLookup, beside
// their Store base; the channel store finds them through the application store's getters and
// reaches these operations by a cast to the interface. A device is named by the uuid under which its
// store announced it (the "szUuid" of the store's device signals). Everything runs on the GUI
// thread; a family that the store does not hold is reported by the store and yields no value and
// no devices. The interfaces own nothing and are never deleted through.

class ReceiverLookup
{
public:
    // The family ids of the store's receiver controllers, sorted.
    virtual QStringList GetFamilies() const = 0;
    // The uuids of the family's receivers whose top-level attribute szKey holds value, in the
    // controller's device order.
    virtual QStringList FindReceiverDevices(const QString &szFamily, const QString &szKey,
                                            const QVariant &value) const = 0;
    // The value of the receiver's top-level attribute szKey; invalid when there is none.
    virtual QVariant GetReceiverDeviceItemValue(const QString &szFamily, const QString &szDeviceUuid,
                                                const QString &szKey) const = 0;

protected:
    ReceiverLookup() = default;
    ReceiverLookup(const ReceiverLookup &) = default;
    ReceiverLookup &operator=(const ReceiverLookup &) = default;
    ~ReceiverLookup() = default;
};

class TransmitterLookup
{
public:
    // The family ids of the store's transmitter controllers, sorted.
    virtual QStringList GetFamilies() const = 0;
    // The uuids of the family's transmitters whose top-level attribute szKey holds value, in the
    // controller's device order.
    virtual QStringList FindTransmitterDevices(const QString &szFamily, const QString &szKey,
                                               const QVariant &value) const = 0;
    // The value of the transmitter's top-level attribute szKey; invalid when there is none.
    virtual QVariant GetTransmitterDeviceItemValue(const QString &szFamily, const QString &szDeviceUuid,
                                                   const QString &szKey) const = 0;

protected:
    TransmitterLookup() = default;
    TransmitterLookup(const TransmitterLookup &) = default;
    TransmitterLookup &operator=(const TransmitterLookup &) = default;
    ~TransmitterLookup() = default;
};

} // namespace Orvo
