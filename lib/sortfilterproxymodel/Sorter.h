#pragma once

#include <QModelIndex>
#include <QObject>

namespace qqsfpm {

class SortFilterProxyModel;

// Base of every sorter. The proxy asks its enabled sorters in order of priority (higher first,
// equal priorities by their place in the list); the first that tells two rows apart decides.
class Sorter : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)
    Q_PROPERTY(bool ascendingOrder READ ascendingOrder WRITE setAscendingOrder NOTIFY sortOrderChanged)
    Q_PROPERTY(Qt::SortOrder sortOrder READ sortOrder WRITE setSortOrder NOTIFY sortOrderChanged)
    Q_PROPERTY(int priority READ priority WRITE setPriority NOTIFY priorityChanged)

public:
    explicit Sorter(QObject *parent = nullptr);

    bool enabled() const;
    void setEnabled(bool enabled);

    bool ascendingOrder() const;
    void setAscendingOrder(bool ascendingOrder);

    Qt::SortOrder sortOrder() const;
    void setSortOrder(Qt::SortOrder sortOrder);

    int priority() const;
    void setPriority(int priority);

    // Negative when the left row comes first, positive when the right one does, 0 when the sorter
    // does not tell them apart; the sort order is applied.
    int compareRows(const QModelIndex &sourceLeft, const QModelIndex &sourceRight,
                    const SortFilterProxyModel &proxyModel) const;

    virtual void proxyModelCompleted(const SortFilterProxyModel &proxyModel);
    // Whether the sorter's order may follow the rows' data of the source role (see
    // Filter::readsRole). True unless the sorter knows better.
    virtual bool readsRole(int role, const SortFilterProxyModel &proxyModel) const;

Q_SIGNALS:
    void enabledChanged();
    void sortOrderChanged();
    void priorityChanged();
    // The sorter's order of the rows may have changed: the proxy sorts again.
    void invalidated();

protected:
    // The comparison in ascending order: negative, 0 or positive.
    virtual int compare(const QModelIndex &sourceLeft, const QModelIndex &sourceRight,
                        const SortFilterProxyModel &proxyModel) const;

    // Asks the proxy to sort again, unless the sorter is disabled and so cannot change anything.
    void invalidate();

private:
    bool m_enabled = true;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    int m_priority = 0;
};

} // namespace qqsfpm
