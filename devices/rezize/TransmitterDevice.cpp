#include "devices/rezize/TransmitterDevice.h"

#include <QStringList>

namespace Orvo {
namespace Rezize {

QString TransmitterDevice::BuildId(const QString &sReceiverId, const QString &sChannelId, const QString &sSlotId)
{
    if (sReceiverId.isEmpty() || sChannelId.isEmpty() || sSlotId.isEmpty())
        return QString();
    return sReceiverId + s_cIdSeparator + sChannelId + s_cIdSeparator + sSlotId;
}

bool TransmitterDevice::ParseId(const QString &sId, QString &sReceiverId, QString &sChannelId, QString &sSlotId)
{
    const QStringList parts = sId.split(s_cIdSeparator, Qt::KeepEmptyParts, Qt::CaseSensitive);
    if (parts.size() < 3 || parts.at(0).isEmpty() || parts.at(1).isEmpty() || parts.at(2).isEmpty())
        return false;
    sReceiverId = parts.at(0);
    sChannelId = parts.at(1);
    sSlotId = parts.at(2);
    return true;
}

} // namespace Rezize
} // namespace Orvo
