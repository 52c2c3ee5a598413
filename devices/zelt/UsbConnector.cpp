/*
 * Hands both constructors to the generic USB connector and keeps no state of its own.
 */
#include "devices/zelt/UsbConnector.h"

namespace Orvo {
namespace Zelt {

UsbConnector::UsbConnector(const QString &sId) : Orvo::UsbConnector(sId) {}

UsbConnector::UsbConnector(const Connector::Ptr_t &pOther) : Orvo::UsbConnector(pOther) {}

UsbConnector::~UsbConnector() = default;

} // namespace Zelt
} // namespace Orvo
