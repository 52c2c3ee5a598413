#pragma once

// The actions a UI test caused, in the order in which they reached the stores.
//
// Attached to a QML engine's dispatcher (Attach), the recorder keeps the type and the message of
// every action that leaves the middleware chain, exactly as the stores receive it. Published to
// the test documents as "ActionRecorder": `count`, `types()`, `typeAt(i)`, `messageAt(i)`,
// `countOf(type)`, `lastMessage(type)` and `clear()`.
//
// Ownership: owned by the test set-up; it holds the messages (script values of the engine that
// made them) until it is cleared or attached to another engine. Thread: the GUI thread only.
// Failure: an index out of range gives an empty type and an undefined message.

#include <QJSValue>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QStringList>

class QFAppDispatcher;

namespace TestSupport {

class ActionRecorder : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    explicit ActionRecorder(QObject *parent = nullptr);

    // Records what this dispatcher delivers from now on (and nothing of the one before); clears.
    void Attach(QFAppDispatcher *pDispatcher);

    int count() const { return int(m_actions.size()); }

    Q_INVOKABLE QStringList types() const;
    Q_INVOKABLE QString typeAt(int nIndex) const;
    Q_INVOKABLE QJSValue messageAt(int nIndex) const;
    // How many actions of the type were recorded.
    Q_INVOKABLE int countOf(const QString &sType) const;
    // The message of the last action of the type (of any type when empty); undefined when none.
    Q_INVOKABLE QJSValue lastMessage(const QString &sType = QString()) const;
    Q_INVOKABLE void clear();

Q_SIGNALS:
    void countChanged();
    // One action was recorded.
    void recorded(const QString &type, const QJSValue &message);

private:
    struct Action_t
    {
        QString sType;
        QJSValue message;
    };

    void Record(const QString &sType, const QJSValue &message);

    QList<Action_t> m_actions;
    QMetaObject::Connection m_connection;
};

} // namespace TestSupport
