/*
 * Implements a device with nothing behind it: the overrides ignore their arguments and give fixed
 * answers, and the only object they hand out is the dummy connector made in the constructor.
 */
#include "devices/GenericDevice.h"

namespace Orvo {

GenericDevice::GenericDevice(const QString &id)
    : Device(QSharedPointer<DeviceAttributes>::create(Attributes::Item::Family::sGenericDevice), id),
      m_pConnector(QSharedPointer<DummyConnector>::create(id))
{}

GenericDevice::~GenericDevice() = default;

QSharedPointer<DeviceAttributes> GenericDevice::GetDefaultAttributesMap(const QString &family)
{
    return QSharedPointer<DeviceAttributes>::create(family);
}

bool GenericDevice::Init()
{
    // Success without any work, since there is no link to open.
    return true;
}

bool GenericDevice::IsUpdateable()
{
    return false;
}

bool GenericDevice::UpdateFirmware(const FirmwareImages_t &images)
{
    // The images are dropped unread; false agrees with IsUpdateable.
    Q_UNUSED(images)
    return false;
}

void GenericDevice::Close() {}

Connector::Ptr_t GenericDevice::GetConnector() const
{
    // Set once in the constructor and const, so callers get the same connector for the device's
    // whole life.
    return m_pConnector;
}

void GenericDevice::SetConfig(const AttributeItem::ItemViewList_t &itemViewList)
{
    Q_UNUSED(itemViewList)
}

void GenericDevice::SendCommand(const AttributeItem::ItemViewList_t &itemViewList)
{
    Q_UNUSED(itemViewList)
}

void GenericDevice::ReadDevicePayload(const DevicePayload::Ptr_t &pPayload)
{
    Q_UNUSED(pPayload)
}

} // namespace Orvo
