/*
 * Keeps one list of actions that Record fills from a dispatcher's signal and the query methods
 * read without changing it. Attach decides which dispatcher feeds the list and starts it afresh.
 * Whatever changes the list's size emits countChanged after the change, so bindings on the count
 * read the new value.
 */
#include "tests/support/ui/ActionRecorder.h"

#include "lib/quickflux/qfappdispatcher.h"

namespace TestSupport {

ActionRecorder::ActionRecorder(QObject *parent) : QObject(parent) {}

void ActionRecorder::Attach(QFAppDispatcher *pDispatcher)
{
    // Harmless on the first call, when no connection exists yet; on later ones it stops the
    // previous dispatcher from feeding the same list.
    disconnect(m_connection);
    clear();
    // Null leaves the recorder detached and empty. The direct connection runs Record inside the
    // dispatcher's emit, so an action can be read once that emit returns.
    if (pDispatcher)
        m_connection =
            connect(pDispatcher, &QFAppDispatcher::dispatched, this, &ActionRecorder::Record, Qt::DirectConnection);
}

QStringList ActionRecorder::types() const
{
    QStringList types;
    for (const Action_t &action : m_actions)
        types.append(action.sType);
    return types;
}

QString ActionRecorder::typeAt(int nIndex) const
{
    return nIndex >= 0 && nIndex < m_actions.size() ? m_actions.at(nIndex).sType : QString();
}

QJSValue ActionRecorder::messageAt(int nIndex) const
{
    return nIndex >= 0 && nIndex < m_actions.size() ? m_actions.at(nIndex).message : QJSValue(QJSValue::UndefinedValue);
}

int ActionRecorder::countOf(const QString &sType) const
{
    int nCount = 0;
    for (const Action_t &action : m_actions)
        nCount += action.sType == sType ? 1 : 0;
    return nCount;
}

QJSValue ActionRecorder::lastMessage(const QString &sType) const
{
    for (auto it = m_actions.crbegin(); it != m_actions.crend(); ++it) {
        if (sType.isEmpty() || it->sType == sType)
            return it->message;
    }
    return QJSValue(QJSValue::UndefinedValue);
}

void ActionRecorder::clear()
{
    if (m_actions.isEmpty())
        return;
    m_actions.clear();
    emit countChanged();
}

void ActionRecorder::Record(const QString &sType, const QJSValue &message)
{
    m_actions.append({sType, message});
    emit countChanged();
    emit recorded(sType, message);
}

} // namespace TestSupport
