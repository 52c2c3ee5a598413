/*
 * Puts the family entry into a device's attribute tree and reads it back as text.
 */
#include "devices/DeviceAttributes.h"

namespace Orvo {

DeviceAttributes::DeviceAttributes(const QString &sFamily)
{
    BuildDefaultItems(sFamily);
}

// The family entry comes along with the copied items, so BuildDefaultItems is not called.
DeviceAttributes::DeviceAttributes(const DeviceAttributes &other) : Attributes(other) {}

DeviceAttributes::~DeviceAttributes() = default;

void DeviceAttributes::BuildDefaultItems(const QString &sFamily)
{
    AddProperty(Item::sFamily, String, sFamily);
}

QString DeviceAttributes::GetFamily() const
{
    if (!Contains(Item::sFamily))
        return QString();
    return GetValue(Item::sFamily).toString();
}

} // namespace Orvo
