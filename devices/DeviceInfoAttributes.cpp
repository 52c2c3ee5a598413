/*
 * Builds the family property and the model list in the constructor, then lets AddDevice fill that
 * list one element per call.
 */
#include "devices/DeviceInfoAttributes.h"

namespace Orvo {

DeviceInfoAttributes::DeviceInfoAttributes(const QString &sFamily)
{
    BuildDefaultItems(sFamily);
}

DeviceInfoAttributes::DeviceInfoAttributes(const DeviceInfoAttributes &other) : Attributes(other) {}

DeviceInfoAttributes::~DeviceInfoAttributes() = default;

void DeviceInfoAttributes::BuildDefaultItems(const QString &sFamily)
{
    AddProperty(Item::s_szFamily, String, sFamily);
    AddMapList(Item::s_szSupportedDevices);
}

QString DeviceInfoAttributes::GetFamily() const
{
    // A tree that lacks the property yields an empty string, and GetValue is not asked.
    if (!Contains(Item::s_szFamily))
        return QString();
    return GetValue(Item::s_szFamily).toString();
}

bool DeviceInfoAttributes::AddDevice(const QString &sModel, const QString &sManufacturer)
{
    // The model name is the element's key: for "A1" both properties go under supportedDevices/A1.
    const NestedItems_t path{{Item::s_szSupportedDevices, sModel}};
    const bool fModelAdded = AddProperty(path, Item::DeviceMap::s_szModel, Variant, sModel);
    const bool fManufacturerAdded = AddProperty(path, Item::DeviceMap::s_szManufacturer, Variant, sManufacturer);
    return fModelAdded && fManufacturerAdded;
}

} // namespace Orvo
