/*
 * Hands the arguments of its constructors to the generic UDP connector, which does all the setup;
 * the class keeps no state of its own.
 */
#include "devices/zelt/UdpConnector.h"

namespace Orvo {
namespace Zelt {

UdpConnector::UdpConnector(const QString &sId) : Orvo::UdpConnector(sId) {}

UdpConnector::UdpConnector(const Connector::Ptr_t &pOther) : Orvo::UdpConnector(pOther) {}

UdpConnector::UdpConnector(const QString &sId, Reception reception) : Orvo::UdpConnector(sId, reception) {}

UdpConnector::UdpConnector(const Connector::Ptr_t &pOther, Reception reception) : Orvo::UdpConnector(pOther, reception)
{}

UdpConnector::~UdpConnector() = default;

} // namespace Zelt
} // namespace Orvo
