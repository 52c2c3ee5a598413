#pragma once

#include <QAbstractListModel>
#include <QStringList>
#include <QVariantMap>

// List model fixture for the proxy tests: each row is a map from role name to value, the roles
// are the names given in `roles` (in that order), and values may themselves be maps, as the
// attribute maps of the application's list models are.
class MapListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(QStringList roles READ roles WRITE setRoles NOTIFY rolesChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    explicit MapListModel(QObject *parent = nullptr);

    QStringList roles() const;
    void setRoles(const QStringList &roles);
    int count() const;

    Q_INVOKABLE void append(const QVariantMap &row);
    Q_INVOKABLE void insert(int row, const QVariantMap &values);
    // Sets one role of one row and signals the change of that role only.
    Q_INVOKABLE void setValue(int row, const QString &role, const QVariant &value);
    Q_INVOKABLE QVariant value(int row, const QString &role) const;
    Q_INVOKABLE void remove(int row);
    Q_INVOKABLE void clear();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void rolesChanged();
    void countChanged();

private:
    QStringList m_roles;
    QList<QVariantMap> m_rows;
};
