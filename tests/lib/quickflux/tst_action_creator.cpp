/*
 * Checks how an emitted C++ signal turns into a dispatched action: the signal name becomes the
 * type, the parameter names become the message keys. Each test starts from a fresh engine with a
 * registered creator and a bound store; most of the checks then emit and read the store's count,
 * last type and last message. Message values are judged by small script functions evaluated in the
 * same engine. Other tests cover which dispatcher a creator uses, when registration takes effect,
 * and emissions after the engine is gone or from another thread.
 */
#include "fluxtestobjects.h"

#include <QQmlEngine>
#include <QThread>
#include <QtTest>

#include <memory>

// Emitting an action creator's signals: type, message keys and values as the stores see them.
class TestActionCreator : public FluxTestCase
{
    Q_OBJECT

private Q_SLOTS:
    void init() { SetUpFlux(); }

    // The creator and the store were created with the engine as parent and go with it, so
    // m_actions and m_store must not be used until the next init() has replaced them.
    void cleanup() { m_engine.reset(); }

    void takesTheEngineDispatcher()
    {
        QVERIFY(m_actions->dispatcher());
        QCOMPARE(m_actions->dispatcher(), QFAppDispatcher::instance(m_engine.get()));
        QCOMPARE(m_actions->dispatcher()->parent(), m_engine.get());
    }

    void keepsAGivenDispatcher()
    {
        QFAppDispatcher own;
        TestActions actions;
        // Set before registerSignals(), so registration has to leave this dispatcher in place
        // instead of taking the engine's own, as it does when none was set.
        actions.setDispatcher(&own);
        actions.registerSignals(m_engine.get());
        QCOMPARE(actions.dispatcher(), &own);
    }

    void messageKeysAndValues_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("check"); // script expression over `m`, must be true

        // A signal without parameters still has to deliver an object. The extra null check is
        // needed because typeof null is 'object' in script too.
        QTest::newRow("no parameters") << "NewSession" << QStringList() << "typeof m === 'object' && m !== null";
        QTest::newRow("text") << "LoadSession" << QStringList{"fileUrlString"} << "m.fileUrlString === 'file:///a.svs'";
        QTest::newRow("empty text and empty list")
            << "ImportInventory" << QStringList{"szFileUrlString", "inventoryIds"}
            << "m.szFileUrlString === '' && Array.isArray(m.inventoryIds) && m.inventoryIds.length === 0";
        // The list nested in the map has to arrive as a real script array as well, and the number
        // in the variant must stay a number: === would reject the text '1.5'.
        QTest::newRow("map and variant")
            << "SetStoreConfigRequest" << QStringList{"szStoreId", "nestedItems", "szItem", "value"}
            << "m.szStoreId === 'appStore' && m.nestedItems.channels === '2' && Array.isArray(m.nestedItems.list)"
               " && m.nestedItems.list[1] === 'b' && m.szItem === 'scaleFactor' && m.value === 1.5";
        QTest::newRow("bool") << "ToggleTransmitterSelection" << QStringList{"szDeviceId", "fNewValue"}
                              << "m.szDeviceId === '1234' && m.fNewValue === false";
        // The emission passes only 'x'. C++ fills in second = 3 at the call, so the key has to
        // appear with that value although the caller left it out.
        QTest::newRow("default argument")
            << "WithDefault" << QStringList{"first", "second"} << "m.first === 'x' && m.second === 3";
    }

    void messageKeysAndValues()
    {
        QFETCH(QString, type);
        QFETCH(QStringList, keys);
        QFETCH(QString, check);

        // Each row name in `type` needs a branch here. Without one nothing is emitted and the
        // count below stays 0 instead of 1.
        if (type == "NewSession") {
            emit m_actions->NewSession();
        } else if (type == "LoadSession") {
            emit m_actions->LoadSession(QStringLiteral("file:///a.svs"));
        } else if (type == "ImportInventory") {
            emit m_actions->ImportInventory(QString(), QStringList());
        } else if (type == "SetStoreConfigRequest") {
            emit m_actions->SetStoreConfigRequest(
                QStringLiteral("appStore"),
                QVariantMap{{"channels", QStringLiteral("2")}, {"list", QStringList{"a", "b"}}},
                QStringLiteral("scaleFactor"), QVariant(1.5));
        } else if (type == "ToggleTransmitterSelection") {
            emit m_actions->ToggleTransmitterSelection(QStringLiteral("1234"), false);
        } else if (type == "WithDefault") {
            emit m_actions->WithDefault(QStringLiteral("x"));
        }

        // Synchronous: handled by the store when the emission returns, exactly once.
        QCOMPARE(m_store->count, 1);
        QCOMPARE(m_store->lastType, type);
        QVERIFY(m_store->lastMessage.isObject());
        // List comparison respects order, so this also fixes the keys to the order in which the
        // signal declares its parameters.
        QCOMPARE(ScriptKeys(m_engine.get(), m_store->lastMessage), keys);

        // The outer parentheses make this a function expression, so evaluate() returns the
        // function itself. A syntax error in `check` would give an error object instead, which
        // isCallable() catches.
        QJSValue checker = m_engine->evaluate(QStringLiteral("(function(m) { return %1; })").arg(check));
        QVERIFY(checker.isCallable());
        QVERIFY2(checker.call({m_store->lastMessage}).toBool(), qPrintable(check));
    }

    void invalidVariantArrivesAsUndefinedWithItsKey_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("check");
        // A missing key would also read as undefined, so the `in` test is what proves that the key
        // was kept.
        QTest::newRow("invalid") << QVariant() << "'value' in m && m.value === undefined";
        QTest::newRow("null") << QVariant::fromValue(nullptr) << "'value' in m && m.value === null";
        QTest::newRow("zero") << QVariant(0) << "m.value === 0";
        QTest::newRow("text") << QVariant(QStringLiteral("5")) << "m.value === '5'";
    }

    void invalidVariantArrivesAsUndefinedWithItsKey()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, check);
        emit m_actions->SetStoreConfigRequest(QStringLiteral("s"), QVariantMap(), QStringLiteral("i"), value);
        QCOMPARE(ScriptKeys(m_engine.get(), m_store->lastMessage),
                 (QStringList{"szStoreId", "nestedItems", "szItem", "value"}));
        QJSValue checker = m_engine->evaluate(QStringLiteral("(function(m) { return %1; })").arg(check));
        QVERIFY2(checker.call({m_store->lastMessage}).toBool(), qPrintable(check));
    }

    void dispatcherChangedIsNoAction()
    {
        QFAppDispatcher other;
        QSignalSpy changed(m_actions, &QFActionCreator::dispatcherChanged);
        m_actions->setDispatcher(&other);
        QCOMPARE(changed.count(), 1);
        // Setting the same dispatcher again must not signal a change, so the count stays at 1.
        m_actions->setDispatcher(&other);
        QCOMPARE(changed.count(), 1);
        // dispatcherChanged is a signal of the creator too, but one of its base class. It must not
        // reach the store as an action.
        QCOMPARE(m_store->count, 0);
    }

    void registeringTwiceDispatchesOnce()
    {
        // SetUpFlux() has registered the signals once already. A second set of connections would
        // show up as two "store:Plain" entries.
        m_actions->registerSignals(m_engine.get());
        emit m_actions->Plain(QStringLiteral("x"));
        QCOMPARE(m_log, QStringList{"store:Plain"});
    }

    void unregisteredCreatorDispatchesNothing()
    {
        TestActions actions;
        // The store listens on this same dispatcher, so a count of 0 can only come from the
        // missing registration.
        actions.setDispatcher(m_actions->dispatcher());
        emit actions.Plain(QStringLiteral("x"));
        QCOMPARE(m_store->count, 0);
    }

    void goneEngineDispatchesNothing()
    {
        TestActions actions;
        {
            // The inner scope destroys the engine while the creator lives on. The engine's
            // dispatcher is its child and goes with it, so the creator has to report null
            // afterwards.
            QQmlEngine engine;
            actions.registerSignals(&engine);
            QVERIFY(actions.dispatcher());
        }
        QVERIFY(!actions.dispatcher());
        emit actions.Plain(QStringLiteral("x")); // must not crash
    }

    void emissionFromAnotherThreadIsDeliveredOnTheCreatorThread()
    {
        QThread *handledOn = nullptr;
        m_store->hook = [&](const QString &, const QJSValue &) { handledOn = QThread::currentThread(); };
        std::unique_ptr<QThread> worker(
            QThread::create([this] { emit m_actions->LoadSession(QStringLiteral("file:///w.svs")); }));
        worker->start();
        // wait() blocks this thread without running its event loop, so a delivery queued to it
        // can't happen yet. QTRY_COMPARE then processes events until the count is 1.
        QVERIFY(worker->wait(5000));
        QTRY_COMPARE(m_store->count, 1);
        QCOMPARE(handledOn, QThread::currentThread());
        QCOMPARE(m_store->lastMessage.property("fileUrlString").toString(), QStringLiteral("file:///w.svs"));
    }
};

QTEST_MAIN(TestActionCreator)
#include "tst_action_creator.moc"
