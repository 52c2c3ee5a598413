#include "lib/quickflux/qfactioncreator.h"

#include "lib/quickflux/qflogging.h"

#include <QJSEngine>
#include <QMetaMethod>
#include <QQmlEngine>
#include <QThread>

#include <utility>

// Receives the creator's signals without a slot per signal: every signal is connected to a
// "method" index of its own above QObject's methods, which arrives here through qt_metacall.
class QFActionCreatorSignalProxy : public QObject
{
public:
    explicit QFActionCreatorSignalProxy(QFActionCreator *creator) : QObject(creator), m_creator(creator) {}

    static int SlotBase() { return QObject::staticMetaObject.methodCount(); }

    int qt_metacall(QMetaObject::Call call, int id, void **arguments) override
    {
        if (call == QMetaObject::InvokeMetaMethod && id >= SlotBase()) {
            Relay(id - SlotBase(), arguments);
            return -1;
        }
        return QObject::qt_metacall(call, id, arguments);
    }

private:
    void Relay(int methodIndex, void **arguments)
    {
        const QMetaMethod method = m_creator->metaObject()->method(methodIndex);
        QVariantList values;
        values.reserve(method.parameterCount());
        for (int i = 0; i < method.parameterCount(); ++i) {
            const QMetaType type = method.parameterMetaType(i);
            if (type == QMetaType::fromType<QVariant>()) {
                values.append(*static_cast<const QVariant *>(arguments[i + 1]));
            } else {
                values.append(QVariant(type, arguments[i + 1]));
            }
        }
        if (QThread::currentThread() == m_creator->thread()) {
            m_creator->DispatchSignal(methodIndex, values);
            return;
        }
        // Script values belong to the engine's thread: the arguments were copied above and the
        // action is built and dispatched there.
        QPointer<QFActionCreator> creator(m_creator);
        QMetaObject::invokeMethod(
            m_creator,
            [creator, methodIndex, values]() {
                if (creator) {
                    creator->DispatchSignal(methodIndex, values);
                }
            },
            Qt::QueuedConnection);
    }

    QFActionCreator *m_creator;
};

namespace {

// Converts an argument to a script value. Lists become script arrays and maps plain objects, down
// to their elements, so that middlewares can read and change them like any other script data.
QJSValue ToScriptValue(QJSEngine *engine, const QVariant &value)
{
    if (!value.isValid()) {
        return QJSValue(QJSValue::UndefinedValue);
    }
    const QMetaType type = value.metaType();
    if (type == QMetaType::fromType<QJSValue>()) {
        return value.value<QJSValue>();
    }
    if (type == QMetaType::fromType<QStringList>() || type == QMetaType::fromType<QVariantList>()) {
        const QVariantList list = value.toList();
        QJSValue array = engine->newArray(static_cast<uint>(list.size()));
        for (int i = 0; i < list.size(); ++i) {
            array.setProperty(static_cast<quint32>(i), ToScriptValue(engine, list.at(i)));
        }
        return array;
    }
    if (type == QMetaType::fromType<QVariantMap>() || type == QMetaType::fromType<QVariantHash>()) {
        const QVariantMap map = value.toMap();
        QJSValue object = engine->newObject();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            object.setProperty(it.key(), ToScriptValue(engine, it.value()));
        }
        return object;
    }
    return engine->toScriptValue(value);
}

} // namespace

QFActionCreator::QFActionCreator(QObject *parent) : QObject(parent) {}

QFActionCreator::~QFActionCreator() = default;

void QFActionCreator::setDispatcher(QFAppDispatcher *dispatcher)
{
    if (m_dispatcher == dispatcher) {
        return;
    }
    m_dispatcher = dispatcher;
    emit dispatcherChanged();
}

void QFActionCreator::registerSignals(QQmlEngine *engine)
{
    if (!engine) {
        qCWarning(lcQuickFlux) << "registerSignals: no engine given, signals not bound";
        return;
    }
    m_engine = engine;
    if (!m_dispatcher) {
        setDispatcher(QFAppDispatcher::instance(engine));
    }

    for (const auto &connection : std::as_const(m_connections)) {
        QObject::disconnect(connection);
    }
    m_connections.clear();
    if (!m_proxy) {
        m_proxy = new QFActionCreatorSignalProxy(this);
    }

    const QMetaObject *meta = metaObject();
    const int ownSignal = QMetaMethod::fromSignal(&QFActionCreator::dispatcherChanged).methodIndex();
    for (int index = QObject::staticMetaObject.methodCount(); index < meta->methodCount(); ++index) {
        const QMetaMethod method = meta->method(index);
        // A signal with default arguments also appears as shorter clones; the full signal covers them.
        if (method.methodType() != QMetaMethod::Signal || index == ownSignal
            || (method.attributes() & QMetaMethod::Cloned)) {
            continue;
        }
        const QMetaObject::Connection connection = QMetaObject::connect(
            this, index, m_proxy, QFActionCreatorSignalProxy::SlotBase() + index, Qt::DirectConnection);
        if (connection) {
            m_connections.append(connection);
        } else {
            qCWarning(lcQuickFlux) << "registerSignals: could not bind signal" << method.methodSignature();
        }
    }
}

void QFActionCreator::DispatchSignal(int methodIndex, const QVariantList &arguments)
{
    if (!m_engine || !m_dispatcher) {
        return; // the engine or the dispatcher is gone: nothing to dispatch to
    }
    const QMetaMethod method = metaObject()->method(methodIndex);
    const QList<QByteArray> names = method.parameterNames();
    QJSValue message = m_engine->newObject();
    for (int i = 0; i < arguments.size(); ++i) {
        // A parameter declared without a name is keyed by its position.
        const QString key = (i < names.size() && !names.at(i).isEmpty()) ? QString::fromLatin1(names.at(i))
                                                                         : QStringLiteral("arg%1").arg(i);
        message.setProperty(key, ToScriptValue(m_engine, arguments.at(i)));
    }
    m_dispatcher->dispatch(QString::fromLatin1(method.name()), message);
}
