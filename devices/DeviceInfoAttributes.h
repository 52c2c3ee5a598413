#pragma once

#include "core/Attributes.h"

namespace Orvo {

// Describes a device family and the device models it supports: a "family" property and the map list
// "supportedDevices", one element per model.
class DeviceInfoAttributes : public Attributes
{
    Q_OBJECT

public:
    using Ptr_t = QSharedPointer<DeviceInfoAttributes>;

    struct Item
    {
        inline static const QString s_szFamily = QStringLiteral("family");
        inline static const QString s_szSupportedDevices = QStringLiteral("supportedDevices");

        struct DeviceMap
        {
            inline static const QString s_szModel = QStringLiteral("deviceModel");
            inline static const QString s_szManufacturer = QStringLiteral("manufacturer");
        };
    };

    explicit DeviceInfoAttributes(const QString &sFamily);
    DeviceInfoAttributes(const DeviceInfoAttributes &other);
    ~DeviceInfoAttributes() override;

    DeviceInfoAttributes &operator=(const DeviceInfoAttributes &) = delete;

    // Adds the "family" property and the empty "supportedDevices" list to this tree.
    void BuildDefaultItems(const QString &sFamily);
    QString GetFamily() const;

    // Adds the element of the model with its "deviceModel" and "manufacturer" properties. True only
    // when both were added; the second is tried even when the first fails.
    bool AddDevice(const QString &sModel, const QString &sManufacturer);
};

} // namespace Orvo
