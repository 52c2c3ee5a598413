#pragma once

#include <QJSValue>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>

class QFAppDispatcher;

// Base of a store. A bound store receives every action that leaves the dispatcher's middleware
// chain: it first passes the action to its child stores (its QObject children that are stores, in
// the order of its children, each of them in turn to its own children) and then emits `dispatched`.
class QFStore : public QObject
{
    Q_OBJECT

public:
    explicit QFStore(QObject *parent = nullptr);
    ~QFStore() override;

    // Binds the store to an action source: an action creator (the store follows the creator's
    // dispatcher, also when the creator's dispatcher changes later) or a dispatcher. A null source
    // unbinds. Binding again replaces the earlier binding.
    Q_INVOKABLE void bind(QObject *source);

    // The source given to `bind`, or null.
    QObject *bindSource() const { return m_source; }

    // Delivers one action to the child stores and then to this store's own `dispatched`.
    void dispatch(const QString &type, const QJSValue &message = QJSValue());

signals:
    void dispatched(const QString &type, const QJSValue &message);

private:
    void Attach(QFAppDispatcher *dispatcher);
    void FollowSource();

    QPointer<QObject> m_source;
    QMetaObject::Connection m_sourceConnection;
    QMetaObject::Connection m_dispatcherConnection;
};
