#pragma once

#include "lib/quickflux/quickflux.h"

#include <QJSEngine>
#include <QJSValue>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <functional>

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
