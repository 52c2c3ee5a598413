/*
 * Holds the named values of one row under its key and counts how many users have the object
 * checked out. CheckOut and CheckIn move the count, which does not fall below 0.
 */
#include "core/DeviceLiveData.h"

#include <QDebug>

namespace Orvo {

const QString DeviceLiveData::s_szKeyName = QStringLiteral("dataVaultId");

// The base gets this so that QML sees the derived type's own members beside the map's keys.
DeviceLiveData::DeviceLiveData(const QString &szKey, QObject *parent)
    : QQmlPropertyMap(this, parent), m_szKeyName(s_szKeyName), m_szKey(szKey)
{
    insert(m_szKeyName, m_szKey);
}

DeviceLiveData::~DeviceLiveData() = default;

QString DeviceLiveData::GetUuid() const
{
    return m_szKey;
}

bool DeviceLiveData::IsActive() const
{
    return m_iUseCount > 0;
}

int DeviceLiveData::GetUseCount() const
{
    return m_iUseCount;
}

void DeviceLiveData::CheckOut()
{
    ++m_iUseCount;
}

void DeviceLiveData::CheckIn()
{
    if (m_iUseCount <= 0) {
        qWarning() << QStringLiteral("Attempting to check-in an inactive live data model.") << ": " << m_szKey;
        m_iUseCount = 0;
        return;
    }
    --m_iUseCount;
}

void DeviceLiveData::Clear()
{
    const QStringList names = keys();
    for (const QString &name : names) {
        if (name != m_szKeyName)
            clear(name);
    }
}

} // namespace Orvo
