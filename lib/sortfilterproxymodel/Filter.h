#pragma once

#include <QModelIndex>
#include <QObject>

namespace qqsfpm {

class SortFilterProxyModel;

// Base of every filter. A row passes the proxy when every enabled filter accepts it; a disabled
// filter accepts every row.
class Filter : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)
    Q_PROPERTY(bool inverted READ inverted WRITE setInverted NOTIFY invertedChanged)

public:
    explicit Filter(QObject *parent = nullptr);

    bool enabled() const;
    void setEnabled(bool enabled);

    bool inverted() const;
    void setInverted(bool inverted);

    // True when the filter is disabled or its test (inverted when asked) holds for the row.
    bool filterAcceptsRow(const QModelIndex &sourceIndex, const SortFilterProxyModel &proxyModel) const;

    // The test with the inversion applied, whether or not the filter is enabled.
    bool matches(const QModelIndex &sourceIndex, const SortFilterProxyModel &proxyModel) const;

    // Called once the proxy that holds the filter has been completed by the QML engine.
    virtual void proxyModelCompleted(const SortFilterProxyModel &proxyModel);

    // Bracket a pass of the proxy over all its rows (the pass may evaluate no row when the proxy
    // has not built its rows yet and does so later, row by row).
    virtual void beginFilterPass();
    virtual void endFilterPass();
    // Whether the filter's result for a row may follow the row's data of the source role: a
    // change of the row's data in roles that no filter and no sorter reads leaves the row where
    // it is. True unless the filter knows better (an expression may read any role).
    virtual bool readsRole(int role, const SortFilterProxyModel &proxyModel) const;

Q_SIGNALS:
    void enabledChanged();
    void invertedChanged();
    // The filter's result may have changed for any row: the proxy filters again.
    void invalidated();

protected:
    virtual bool filterRow(const QModelIndex &sourceIndex, const SortFilterProxyModel &proxyModel) const;

    // Asks the proxy to filter again, unless the filter is disabled and so cannot change anything.
    void invalidate();

private:
    bool m_enabled = true;
    bool m_inverted = false;
};

} // namespace qqsfpm
