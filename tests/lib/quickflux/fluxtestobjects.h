#pragma once

#include "lib/quickflux/quickflux.h"

#include <QJSEngine>
#include <QJSValue>
#include <QQmlEngine>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <memory>

// Own keys of a script object, in their order.
inline QStringList ScriptKeys(QJSEngine *engine, const QJSValue &object)
{
    const QJSValue keys = engine->globalObject().property(QStringLiteral("Object")).property(QStringLiteral("keys"));
    return keys.call({object}).toVariant().toStringList();
}

// An action creator with the kinds of signals the application declares.
class TestActions : public QFActionCreator
{
    Q_OBJECT

public:
    using QFActionCreator::QFActionCreator;

signals:
    void NewSession();
    void LoadSession(QString fileUrlString);
    void ImportInventory(QString szFileUrlString, QStringList inventoryIds);
    void SetStoreConfigRequest(QString szStoreId, QVariantMap nestedItems, QString szItem, QVariant value);
    void ToggleTransmitterSelection(QString szDeviceId, bool fNewValue);
    void Plain(QString name);
    void WithDefault(QString first, int second = 3);
};

// A store that writes "<name>:<type>" into a shared log for every action it handles and keeps the
// last message. An optional hook runs inside the handler.
class RecordingStore : public QFStore
{
    Q_OBJECT

public:
    RecordingStore(const QString &name, QStringList *log, QObject *parent = nullptr)
        : QFStore(parent), m_name(name), m_log(log)
    {
        connect(this, &QFStore::dispatched, this, [this](const QString &type, const QJSValue &message) {
            m_log->append(m_name + QLatin1Char(':') + type);
            lastType = type;
            lastMessage = message;
            ++count;
            if (hook) {
                hook(type, message);
            }
        });
    }

    QString lastType;
    QJSValue lastMessage;
    int count = 0;
    std::function<void(const QString &, const QJSValue &)> hook;

private:
    QString m_name;
    QStringList *m_log;
};

// Lets QML documents write into the same log as the recording stores.
class LogSink : public QObject
{
    Q_OBJECT

public:
    explicit LogSink(QStringList *log, QObject *parent = nullptr) : QObject(parent), m_log(log) {}
    Q_INVOKABLE void add(const QString &entry) { m_log->append(entry); }

private:
    QStringList *m_log;
};

// The common start of the action tests: a fresh engine, the test action creator registered on its
// dispatcher and a recording store bound to it, all writing into one log.
class FluxTestCase : public QObject
{
protected:
    void SetUpFlux()
    {
        m_log.clear();
        m_engine = std::make_unique<QQmlEngine>();
        m_actions = new TestActions(m_engine.get());
        m_actions->registerSignals(m_engine.get());
        m_store = new RecordingStore(QStringLiteral("store"), &m_log, m_engine.get());
        m_store->bind(m_actions);
    }

    std::unique_ptr<QQmlEngine> m_engine;
    TestActions *m_actions = nullptr;
    RecordingStore *m_store = nullptr;
    QStringList m_log;
};
