#pragma once

// Collects the Qt messages logged while a catcher lives, for tests that check what was logged. Messages
// of every thread are caught (Qt Test's own expected-message list is not meant for messages of other
// threads); catchers nest, the innermost one catches.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <atomic>
#include <mutex>

namespace TestSupport {

class MessageCatcher
{
public:
    // Which caught messages still reach the handler that was installed before (the test log).
    enum class PassOn
    {
        Nothing,
        Everything,
        AllButWarnings,
    };

    explicit MessageCatcher(PassOn passOn = PassOn::Nothing) : m_passOn(passOn)
    {
        m_pOuter = Instance().load(std::memory_order_acquire);
        Instance().store(this, std::memory_order_release);
        m_previous = qInstallMessageHandler(&MessageCatcher::Handler);
    }
    ~MessageCatcher()
    {
        qInstallMessageHandler(m_previous);
        Instance().store(m_pOuter, std::memory_order_release);
    }
    MessageCatcher(const MessageCatcher &) = delete;
    MessageCatcher &operator=(const MessageCatcher &) = delete;

    // Every message caught so far, in order.
    QStringList Messages() const
    {
        const std::lock_guard locker(m_lock);
        QStringList messages;
        for (const auto &entry : m_messages)
            messages.append(entry.second);
        return messages;
    }
    // The warnings among them.
    QStringList Warnings() const
    {
        const std::lock_guard locker(m_lock);
        QStringList warnings;
        for (const auto &entry : m_messages) {
            if (entry.first == QtWarningMsg)
                warnings.append(entry.second);
        }
        return warnings;
    }
    int Count() const
    {
        const std::lock_guard locker(m_lock);
        return m_messages.size();
    }
    // How many messages contain every one of the texts.
    int Count(const QStringList &texts) const
    {
        int count = 0;
        const QStringList messages = Messages();
        for (const QString &message : messages) {
            bool fAll = true;
            for (const QString &text : texts)
                fAll = fAll && message.contains(text);
            count += fAll ? 1 : 0;
        }
        return count;
    }
    bool Contains(const QStringList &texts) const { return Count(texts) > 0; }
    // Whether a message of that type contains text.
    bool Contains(QtMsgType type, const QString &text) const
    {
        const std::lock_guard locker(m_lock);
        for (const auto &entry : m_messages) {
            if (entry.first == type && entry.second.contains(text))
                return true;
        }
        return false;
    }
    bool Has(const QString &text) const { return Contains({text}); }
    void Clear()
    {
        const std::lock_guard locker(m_lock);
        m_messages.clear();
    }

private:
    // Published with release order: threads that log read it without any other lock.
    static std::atomic<MessageCatcher *> &Instance()
    {
        static std::atomic<MessageCatcher *> pInstance{nullptr};
        return pInstance;
    }
    static void Handler(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        MessageCatcher *pSelf = Instance().load(std::memory_order_acquire);
        if (!pSelf)
            return;
        {
            // A copy of its own: the logging thread's string goes with Qt's message code, whose
            // release of the shared text the thread sanitizer would not see.
            const std::lock_guard locker(pSelf->m_lock);
            pSelf->m_messages.append({type, QString(message.constData(), message.size())});
        }
        const bool fPassOn = pSelf->m_passOn == PassOn::Everything
                             || (pSelf->m_passOn == PassOn::AllButWarnings && type != QtWarningMsg);
        if (fPassOn && pSelf->m_previous)
            pSelf->m_previous(type, context, message);
    }

    PassOn m_passOn;
    MessageCatcher *m_pOuter = nullptr;
    QtMessageHandler m_previous = nullptr;
    mutable std::mutex m_lock;
    QList<QPair<QtMsgType, QString>> m_messages;
};

} // namespace TestSupport
