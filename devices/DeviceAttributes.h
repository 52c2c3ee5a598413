#pragma once

#include "core/Attributes.h"

namespace Orvo {

// The attribute tree of a device: an attribute tree whose id is the device id and which names the
// device's family in a top-level "family" property.
class DeviceAttributes : public Attributes
{
    Q_OBJECT

public:
    using Ptr_t = QSharedPointer<DeviceAttributes>;

    struct Item
    {
        inline static const QString sFamily = QStringLiteral("family");
    };

    explicit DeviceAttributes(const QString &sFamily);
    // A deep copy, id included; no signal connection is copied.
    DeviceAttributes(const DeviceAttributes &other);
    ~DeviceAttributes() override;

    DeviceAttributes &operator=(const DeviceAttributes &) = delete;

    // Adds the "family" property with that value to this tree.
    void BuildDefaultItems(const QString &sFamily);
    // The "family" value as text; empty when the item is absent.
    QString GetFamily() const;
};

} // namespace Orvo
