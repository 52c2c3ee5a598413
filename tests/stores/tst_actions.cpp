/*
 * Holds the application's actions to one table of names and typed parameters. The table is
 * compared, in order, with the signals of the action creator and with the properties of the type
 * names, and each signal is then emitted to see the script message a bound store receives. The
 * creator is a process-wide instance: it is registered with one QML engine and bound to one
 * recording store before the first test, and both serve until the last. The type names are shared
 * static texts, so a test that writes one has to put it back.
 */
#include "lib/quickflux/qfstore.h"
#include "stores/AppActionCreator.h"
#include "stores/AppActionTypes.h"

#include <QJSEngine>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QQmlEngine>
#include <QtTest>

#include <memory>

using namespace Orvo;

namespace {

// The actions of the application: name, then each parameter as "type name".
const QList<QStringList> s_Actions = {
    {"CheckForAppUpdate"},
    {"StartAppUpdate"},
    {"NotifyAppUpdateAvailable"},
    {"SaveSession"},
    {"SaveAsSession", "QString fileUrlString"},
    {"LoadSession", "QString fileUrlString"},
    {"NewSession"},
    {"SaveAppData"},
    {"CloseApplication"},
    {"ImportInventory", "QString szFileUrlString", "QStringList inventoryIds"},
    {"ExportInventory", "QString szFileUrlString", "QStringList inventoryIds"},
    {"ToggleAdvancedGroupControl"},
    {"SetStoreConfigRequest", "QString szStoreId", "QVariantMap nestedItems", "QString szItem", "QVariant value"},
    {"SetDeviceConfigRequest", "QString szFamily", "QString szDeviceId", "QVariantMap nestedItems", "QString szItemKey",
     "QVariant value"},
    {"SendDeviceCommandRequest", "QString szFamily", "QString szDeviceId", "QVariantMap nestedItems",
     "QString szCommandKey", "QVariant payload"},
    {"StartTransmitterHeartbeatLogRequest", "QString szDeviceId", "QString szfileUrlString"},
    {"StopTransmitterHeartbeatLogRequest", "QString szDeviceId"},
    {"ToggleTransmitterSelection", "QString szDeviceId", "bool fNewValue"},
    {"AddChannelToInventory", "QVariantMap channelData", "QStringList scenes"},
    {"RemoveChannelFromInventory", "QString szUuid"},
    {"ClearChannelInventory"},
    {"ChannelConfigSetRequest", "QString szUuid", "QString szItem", "QVariant value"},
    {"ChannelConfigSetRequestAll", "QString szItem", "QVariant value"},
    {"AddChannelNote", "QString szUuid", "QString szNote"},
    {"EditChannelNote", "QString szUuid", "QString szNoteId", "QString szNote"},
    {"IncreaseScaleFactor"},
    {"DecreaseScaleFactor"},
    {"AddNoteToInventory", "QString noteInventory", "QString noteId", "QVariantMap noteData"},
    {"RemoveNoteFromInventory", "QString noteInventory", "QString noteId"},
    {"ClearNoteInventory"},
    {"NoteConfigSetRequest", "QString noteInventory", "QString noteId", "QString szItem", "QVariant value"},
    {"AddFreqToInventory", "QVariantMap frequencyData"},
    {"RemoveFreqFromInventory", "QString szUuid"},
    {"ClearFreqInventory"},
    {"GroupConfigSetRequest", "QString szId", "QVariantMap nestedItems", "QString szItem", "QVariant value"},
    {"AddSceneToInventory", "QVariantMap sceneData"},
    {"RemoveSceneFromInventory", "QString szUuid"},
    {"AddSceneChannels", "QStringList channelIds", "QString szSceneUuid"},
    {"RemoveSceneChannels", "QStringList channelIds", "QString szSceneUuid"},
    {"SceneConfigSetRequest", "QString szId", "QVariantMap nestedItems", "QString szItem", "QVariant value"},
    {"AddSorterToInventory", "QVariantMap SorterData"},
    {"RemoveSorterFromInventory", "QString szUuid"},
    {"SorterConfigSetRequest", "QString szId", "QString szItem", "QVariant value"},
    {"SorterConfigSetRequestAll", "QString szItem", "QVariant value"},
};

// Keeps the last action that reached it.
class LastActionStore : public QFStore
{
public:
    LastActionStore()
    {
        // The store listens to its own dispatched signal, so what it records is what a bound store
        // is handed, with no filter on the type.
        connect(this, &QFStore::dispatched, this, [this](const QString &type, const QJSValue &message) {
            lastType = type;
            lastMessage = message;
            ++count;
        });
    }
    QString lastType;
    QJSValue lastMessage;
    // Counts deliveries since the last init(), so a test can tell one delivery from two; the last
    // type and message alone would not show a repeat.
    int count = 0;
};

// One argument per parameter type, each with a value that tells it from the others.
struct Arguments
{
    QString text = QStringLiteral("text");
    QStringList list{QStringLiteral("a"), QStringLiteral("b")};
    QVariantMap map{{QStringLiteral("channels"), QStringLiteral("2")}};
    // 7.5 has an exact binary form, so the script side can compare it with ===.
    QVariant variant = QVariant(7.5);
    bool flag = true;

    // The returned argument holds only a pointer to the member, so this object must outlive the
    // call the argument is used in. A type name that is not matched falls through to the bool; a
    // new parameter type needs a branch here and in Check.
    QGenericArgument For(const QByteArray &typeName) const
    {
        if (typeName == "QString")
            return Q_ARG(QString, text);
        if (typeName == "QStringList")
            return Q_ARG(QStringList, list);
        if (typeName == "QVariantMap")
            return Q_ARG(QVariantMap, map);
        if (typeName == "QVariant")
            return Q_ARG(QVariant, variant);
        return Q_ARG(bool, flag);
    }
    // A script expression, over the property p of the message m, that holds for the argument.
    static QString Check(const QByteArray &typeName)
    {
        if (typeName == "QString")
            return QStringLiteral("m[p] === 'text'");
        // The length and the second element together show that the list arrived as a real array
        // with its order kept, not as one joined text.
        if (typeName == "QStringList")
            return QStringLiteral("Array.isArray(m[p]) && m[p].length === 2 && m[p][1] === 'b'");
        if (typeName == "QVariantMap")
            return QStringLiteral("typeof m[p] === 'object' && m[p].channels === '2'");
        if (typeName == "QVariant")
            return QStringLiteral("m[p] === 7.5");
        return QStringLiteral("m[p] === true");
    }
};

// Asks the engine's own Object.keys, which lists named properties in the order they were set. The
// result therefore shows the order of the keys as well as their names.
QStringList ScriptKeys(QJSEngine *pEngine, const QJSValue &object)
{
    const QJSValue keys = pEngine->globalObject().property("Object").property("keys");
    return keys.call({object}).toVariant().toStringList();
}

} // namespace

// The action creator's 44 signals as actions, and the 44 action type names.
class TestActions : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<LastActionStore> m_store;

    // Starts at methodOffset() to leave out the inherited methods. The methods come in declaration
    // order, so an index here is also the row of the action in s_Actions.
    static QList<QMetaMethod> OwnMethods()
    {
        QList<QMetaMethod> methods;
        const QMetaObject &meta = AppActionCreator::staticMetaObject;
        for (int i = meta.methodOffset(); i < meta.methodCount(); ++i)
            methods.append(meta.method(i));
        return methods;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_engine = std::make_unique<QQmlEngine>();
        // Messages are script objects, so the creator gets the engine before any signal is
        // emitted, and the store is bound last.
        AppActionCreator::GetInstance()->registerSignals(m_engine.get());
        m_store = std::make_unique<LastActionStore>();
        m_store->bind(AppActionCreator::GetInstance());
    }

    void cleanupTestCase()
    {
        // The store still keeps a message that belongs to the engine, so it goes first.
        m_store.reset();
        m_engine.reset();
    }

    void init() { m_store->count = 0; }

    void creatorDeclaresExactlyTheActionsInOrder()
    {
        QCOMPARE(QString::fromLatin1(AppActionCreator::staticMetaObject.className()),
                 QStringLiteral("Orvo::AppActionCreator"));
        QCOMPARE(AppActionCreator::staticMetaObject.superClass(), &QFActionCreator::staticMetaObject);
        QCOMPARE(AppActionCreator::staticMetaObject.propertyCount(), QFActionCreator::staticMetaObject.propertyCount());
        const QList<QMetaMethod> methods = OwnMethods();
        QCOMPARE(methods.size(), s_Actions.size());
        // The fixed number catches an action dropped from the creator and the table together,
        // which the comparison of the two sizes would let pass.
        QCOMPARE(methods.size(), 44);
        for (int i = 0; i < methods.size(); ++i) {
            const QMetaMethod &method = methods.at(i);
            QStringList declared{QString::fromLatin1(method.name())};
            // Rebuilds the table's spelling from the meta-object: for RemoveChannelFromInventory
            // the list becomes its name followed by "QString szUuid". A renamed parameter fails
            // too, and it matters because the parameter names are the keys of the message.
            for (int p = 0; p < method.parameterCount(); ++p)
                declared.append(QString::fromLatin1(method.parameterTypeName(p) + ' ' + method.parameterNames().at(p)));
            QCOMPARE(method.methodType(), QMetaMethod::Signal);
            QCOMPARE(declared, s_Actions.at(i));
        }
    }

    void everySignalReachesABoundStoreWithItsTypeAndKeys_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < s_Actions.size(); ++i)
            QTest::newRow(qPrintable(s_Actions.at(i).first())) << i;
    }

    void everySignalReachesABoundStoreWithItsTypeAndKeys()
    {
        QFETCH(int, index);
        const QMetaMethod method = OwnMethods().at(index);
        const Arguments arguments;
        QList<QGenericArgument> values;
        for (int p = 0; p < method.parameterCount(); ++p)
            values.append(arguments.For(method.parameterTypeName(p)));
        // Unused places are filled with empty arguments, which end the list for invoke(). Five is
        // the largest number of parameters in the table, as in SetDeviceConfigRequest.
        while (values.size() < 5)
            values.append(QGenericArgument());
        QVERIFY(method.invoke(AppActionCreator::GetInstance(), Qt::DirectConnection, values[0], values[1], values[2],
                              values[3], values[4]));

        // Delivered before the emission returned, once.
        QCOMPARE(m_store->count, 1);
        QCOMPARE(m_store->lastType, s_Actions.at(index).first());
        QStringList keys;
        for (const QByteArray &name : method.parameterNames())
            keys.append(QString::fromLatin1(name));
        QVERIFY(m_store->lastMessage.isObject());
        QCOMPARE(ScriptKeys(m_engine.get(), m_store->lastMessage), keys);
        for (int p = 0; p < method.parameterCount(); ++p) {
            // Builds a small function around the check, such as (function(m, p) { return m[p] ===
            // 7.5; }) for a QVariant, so the comparison runs on the script side and sees the
            // value's script type.
            QJSValue check = m_engine->evaluate(
                QStringLiteral("(function(m, p) { return %1; })").arg(Arguments::Check(method.parameterTypeName(p))));
            QVERIFY2(check.call({m_store->lastMessage, keys.at(p)}).toBool(), qPrintable(keys.at(p)));
        }
    }

    void anInvalidValueArrivesAsUndefined()
    {
        emit AppActionCreator::GetInstance()->SetStoreConfigRequest("appStore", QVariantMap(), "themeName", QVariant());
        const QJSValue message = m_store->lastMessage;
        // The key must exist although its value is undefined: a receiver can then tell an empty
        // value from a message that lacks the key.
        QVERIFY(message.hasProperty("value"));
        QVERIFY(message.property("value").isUndefined());
        emit AppActionCreator::GetInstance()->ImportInventory(QString(), QStringList());
        // A null text has to arrive as an empty one; if it came as undefined, toString() would
        // give the word undefined.
        QCOMPARE(m_store->lastMessage.property("szFileUrlString").toString(), QString());
        QVERIFY(m_store->lastMessage.property("inventoryIds").isArray());
        QCOMPARE(m_store->lastMessage.property("inventoryIds").property("length").toInt(), 0);
    }

    void theCreatorIsOneInstance()
    {
        QCOMPARE(AppActionCreator::GetInstance(), AppActionCreator::GetInstance());
        QVERIFY(AppActionCreator::GetInstance()->dispatcher());
    }

    void everyTypeReadsItsOwnName()
    {
        AppActionTypes types;
        const QMetaObject &meta = AppActionTypes::staticMetaObject;
        QCOMPARE(QString::fromLatin1(meta.className()), QStringLiteral("Orvo::AppActionTypes"));
        // Leaves out objectName, which QObject brings along.
        QCOMPARE(meta.propertyCount() - meta.propertyOffset(), 44);
        for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
            const QMetaProperty property = meta.property(i);
            const QString name = QString::fromLatin1(property.name());
            QCOMPARE(name, s_Actions.at(i - meta.propertyOffset()).first());
            QCOMPARE(property.metaType(), QMetaType::fromType<QString>());
            QVERIFY(property.isWritable());
            QVERIFY(!property.hasNotifySignal());
            QCOMPARE(property.read(&types).toString(), name);
        }
        QCOMPARE(AppActionTypes::SaveSession, QStringLiteral("SaveSession"));
        QCOMPARE(AppActionTypes::SorterConfigSetRequestAll, QStringLiteral("SorterConfigSetRequestAll"));

        // As the QML documents read them.
        QJSEngine engine;
        // The engine takes ownership of the parentless object, so nothing deletes it here.
        engine.globalObject().setProperty("ActionTypes", engine.newQObject(new AppActionTypes));
        QCOMPARE(engine.evaluate("ActionTypes.SetDeviceConfigRequest").toString(),
                 QStringLiteral("SetDeviceConfigRequest"));
    }

    void writingATypeReplacesTheSharedText()
    {
        AppActionTypes first;
        AppActionTypes second;
        QVERIFY(first.setProperty("NewSession", QStringLiteral("Renamed")));
        // The write went through the first object and is seen through the second and the static
        // member, as all of them read one text.
        QCOMPARE(second.property("NewSession").toString(), QStringLiteral("Renamed"));
        QCOMPARE(AppActionTypes::NewSession, QStringLiteral("Renamed"));
        // Undoes the change for the rest of the process; other tests compare this name with the
        // table.
        second.setProperty("NewSession", QStringLiteral("NewSession"));
        QCOMPARE(AppActionTypes::NewSession, QStringLiteral("NewSession"));
    }
};

QTEST_MAIN(TestActions)
#include "tst_actions.moc"
