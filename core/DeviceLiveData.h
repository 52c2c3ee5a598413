#pragma once

#include <QQmlPropertyMap>
#include <QString>

namespace Orvo {

// A live copy of one row of a list model, which a QML view checks out of a vault and binds to.
//
// Every property is a named value that QML reads like an object property. "dataVaultId" holds the
// key of the row the object was made for and is never cleared: QML reads it back to check the
// object in. The other properties mirror roles of the row and are kept in step by the vault.
class DeviceLiveData : public QQmlPropertyMap
{
    Q_OBJECT

public:
    static const QString s_szKeyName;

    DeviceLiveData(const QString &szKey, QObject *parent);
    ~DeviceLiveData() override;

    QString GetUuid() const;
    bool IsActive() const;
    int GetUseCount() const;

    void CheckOut();
    // Takes one use back; a check-in with no use outstanding is warned about and changes nothing.
    void CheckIn();

    // Every property except "dataVaultId" becomes undefined (the properties themselves stay).
    void Clear();

private:
    const QString m_szKeyName;
    int m_iUseCount = 0;
    const QString m_szKey;
};

} // namespace Orvo
