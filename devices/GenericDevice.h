#pragma once

#include "devices/Device.h"
#include "devices/DummyConnector.h"

namespace Orvo {

// A complete device that does nothing: it stands in the device list for a connector whose device the
// system does not drive. Its tree holds only "id" and "family".
class GenericDevice : public Device
{
    Q_OBJECT

public:
    struct Attributes
    {
        struct Item
        {
            struct Family
            {
                inline static const QString sGenericDevice = QStringLiteral("genericDevice");
            };
        };
    };

    // The device and its dummy connector both get the id.
    explicit GenericDevice(const QString &id);
    ~GenericDevice() override;

    static QSharedPointer<DeviceAttributes> GetDefaultAttributesMap(const QString &family);

    bool Init() override;
    bool IsUpdateable() override;
    bool UpdateFirmware(const FirmwareImages_t &images) override;
    void Close() override;
    Connector::Ptr_t GetConnector() const override;

protected Q_SLOTS:
    void SetConfig(const Orvo::AttributeItem::ItemViewList_t &itemViewList) override;
    void SendCommand(const Orvo::AttributeItem::ItemViewList_t &itemViewList) override;
    void ReadDevicePayload(const Orvo::DevicePayload::Ptr_t &pPayload) override;

private:
    const QSharedPointer<DummyConnector> m_pConnector;
};

} // namespace Orvo
