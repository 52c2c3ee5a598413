/*
 * Sends actions through a chain of three middlewares and fixes the order of events by comparing
 * one shared log. A QML document builds the chain, and the tests set properties on single steps to
 * make them hold, drop, convert, split, send or throw. Middlewares log from script through Log and
 * the recording store logs from C++, so one list shows the whole path of an action from m1 to the
 * store. The document refers to TestActions and Log by name, so init() has to set both context
 * properties before creating it.
 */
#include "fluxtestobjects.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtTest>

#include <memory>

namespace {

// Three configurable middlewares on the test action creator. Each logs "<name>:<type>" and then
// holds, drops, converts, splits or passes the action on as its properties say.
const char *const s_szChain = R"(
import QtQml 2.15
import QuickFlux 1.1

MiddlewareList {
    applyTarget: TestActions

    component Step: Middleware {
        property string holdType
        property string dropType
        property string convertFrom
        property string convertTo
        property string splitType
        property string sendBefore      // dispatches this type before passing on
        property string throwType
        property var held: null

        function release() {
            var action = held;
            held = null;
            next(action.type, action.message);
            Log.add(objectName + " released");
        }

        function dispatch(type, message) {
            Log.add(objectName + ":" + type);
            if (type === throwType)
                throw new Error("refused " + type);
            if (type === dropType)
                return;
            if (type === holdType) {
                held = { "type": type, "message": message };
                return;
            }
            if (sendBefore !== "" && type !== sendBefore)
                AppDispatcher.dispatch(sendBefore, {});
            if (type === convertFrom) {
                next(convertTo, { "converted": true, "original": message });
                return;
            }
            if (type === splitType) {
                next(type + "1", message);
                next(type + "2", message);
                return;
            }
            next(type, message);
        }
    }

    Step { objectName: "m1" }
    Step {
        objectName: "m2"
        QtObject { objectName: "childObject" }
        Timer { interval: 1000 }
    }
    QtObject { objectName: "notAMiddleware" }
    Step { objectName: "m3" }
}
)";

} // namespace

// The middleware chain between the action creator and the stores.
class TestMiddleware : public FluxTestCase
{
    Q_OBJECT

private:
    // Owned by the engine through the parent set in init(), so it is valid only between init() and
    // cleanup().
    QFMiddlewareList *m_list = nullptr;

    // The index counts middlewares only: 0 is m1, 1 is m2 and 2 is m3, although a plain QtObject
    // stands between the last two. An index outside 0 to 2 is not allowed by at().
    QFMiddleware *Step(int index) const { return m_list->middlewares().at(index); }

    // Goes to the dispatcher directly with an empty message, so tests can use types such as "A"
    // for which the creator has no signal. The dispatcher is looked up on each call and therefore
    // follows setDispatcher().
    void Dispatch(const QString &type) { m_actions->dispatcher()->dispatch(type, m_engine->newObject()); }

private Q_SLOTS:
    // Runs once before all tests, since the QML types have to be registered before a document can
    // import them.
    void initTestCase() { registerQuickFluxQmlTypes(); }

    void init()
    {
        SetUpFlux();
        m_engine->rootContext()->setContextProperty(QStringLiteral("TestActions"), m_actions);
        m_engine->rootContext()->setContextProperty(QStringLiteral("Log"), new LogSink(&m_log, m_engine.get()));

        QQmlComponent component(m_engine.get());
        // The document is compiled from memory. The URL serves as its base address and its name in
        // error messages, so no such file has to exist.
        component.setData(s_szChain, QUrl::fromLocalFile(QStringLiteral("/nonexistent/Chain.qml")));
        QObject *root = component.create();
        QVERIFY2(root, qPrintable(component.errorString()));
        // The caller owns what create() returns. With the engine as parent, the chain is deleted
        // when cleanup() resets the engine.
        root->setParent(m_engine.get());
        m_list = qobject_cast<QFMiddlewareList *>(root);
        QVERIFY(m_list);
        // The document lists four objects, but the QtObject "notAMiddleware" has to be left out of
        // the chain.
        QCOMPARE(m_list->middlewares().size(), 3);
        QCOMPARE(m_list->dispatcher(), m_actions->dispatcher());
    }

    void cleanup()
    {
        // Cleared first because resetting the engine deletes the list.
        m_list = nullptr;
        m_engine.reset();
    }

    void middlewaresInOrderThenStores()
    {
        emit m_actions->Plain(QStringLiteral("x"));
        QCOMPARE(m_log, (QStringList{"m1:Plain", "m2:Plain", "m3:Plain", "store:Plain"}));
        QCOMPARE(m_store->lastMessage.property("name").toString(), QStringLiteral("x"));
    }

    void childObjectsAreKept()
    {
        // m2 declares a QtObject and a Timer inside itself. Both have to end up in its `data` list
        // in document order, which puts "childObject" at index 0.
        QQmlListReference data(Step(1), "data");
        QCOMPARE(data.count(), 2);
        QCOMPARE(data.at(0)->objectName(), QStringLiteral("childObject"));
    }

    void drop_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<QStringList>("log");
        // The log ends with the dropping step itself, because dispatch() in the script logs before
        // it looks at dropType.
        QTest::newRow("first") << 0 << QStringList{"m1:A"};
        QTest::newRow("middle") << 1 << QStringList{"m1:A", "m2:A"};
        QTest::newRow("last") << 2 << QStringList{"m1:A", "m2:A", "m3:A"};
    }

    void drop()
    {
        QFETCH(int, step);
        QFETCH(QStringList, log);
        Step(step)->setProperty("dropType", QStringLiteral("A"));
        Dispatch(QStringLiteral("A"));
        QCOMPARE(m_log, log);
        QCOMPARE(m_store->count, 0);
        // Other actions still pass.
        m_log.clear();
        Dispatch(QStringLiteral("B"));
        QCOMPARE(m_log, (QStringList{"m1:B", "m2:B", "m3:B", "store:B"}));
    }

    void convertedActionGoesOnFromTheNextMiddleware()
    {
        // m2 logs the type it received and then calls next() with the new one. Only m3 and the
        // store see "B"; the chain is not started again at m1.
        Step(1)->setProperty("convertFrom", QStringLiteral("Plain"));
        Step(1)->setProperty("convertTo", QStringLiteral("B"));
        emit m_actions->Plain(QStringLiteral("x"));
        QCOMPARE(m_log, (QStringList{"m1:Plain", "m2:Plain", "m3:B", "store:B"}));
        QVERIFY(m_store->lastMessage.property("converted").toBool());
        // The script wraps the old message under "original", so the name "x" is now found one
        // level deeper.
        QCOMPARE(m_store->lastMessage.property("original").property("name").toString(), QStringLiteral("x"));
    }

    void oneActionPassedOnTwice()
    {
        Step(1)->setProperty("splitType", QStringLiteral("A"));
        Dispatch(QStringLiteral("A"));
        // Each next() runs the rest of the chain and the store before it returns, so A1 has
        // reached the store before m3 sees A2.
        QCOMPARE(m_log, (QStringList{"m1:A", "m2:A", "m3:A1", "store:A1", "m3:A2", "store:A2"}));
    }

    void heldActionContinuesBehindTheHolder()
    {
        Step(1)->setProperty("holdType", QStringLiteral("LoadSession"));
        emit m_actions->LoadSession(QStringLiteral("file:///s.svs"));
        QCOMPARE(m_log, (QStringList{"m1:LoadSession", "m2:LoadSession"}));
        QCOMPARE(m_store->count, 0);
        // A held action does not keep the dispatcher busy: the script returned without calling
        // next(), which ends this delivery.
        QVERIFY(!m_actions->dispatcher()->isDispatching());

        // Synchronous: the store has handled it when `next` returns inside release().
        QVERIFY(QMetaObject::invokeMethod(Step(1), "release"));
        // Delivery resumes at m3, so m1 and m2 have no second entry. "m2 released" comes last
        // because release() logs only after next() has returned.
        QCOMPARE(m_log, (QStringList{"m1:LoadSession", "m2:LoadSession", "m3:LoadSession", "store:LoadSession",
                                     "m2 released"}));
        QCOMPARE(m_store->lastMessage.property("fileUrlString").toString(), QStringLiteral("file:///s.svs"));
    }

    void actionSentByAMiddlewareQueuesAndStartsAtTheFirst()
    {
        Step(1)->setProperty("sendBefore", QStringLiteral("B"));
        Dispatch(QStringLiteral("A"));
        // m2 sends B before it passes A on, yet B appears after "store:A": an action sent during a
        // delivery waits until that delivery is finished. B then runs the full chain from m1. When
        // it reaches m2, the `type !== sendBefore` condition keeps it from sending another B.
        QCOMPARE(m_log, (QStringList{"m1:A", "m2:A", "m3:A", "store:A", "m1:B", "m2:B", "m3:B", "store:B"}));
    }

    void actionsSentByAStoreQueueInOrder()
    {
        // The hook runs while the store is handling A. "hook done" stands before "m1:Plain" in the
        // log, which shows that both emissions returned without being delivered and were queued in
        // the order they were sent.
        m_store->hook = [this](const QString &type, const QJSValue &) {
            if (type == QLatin1String("A")) {
                emit m_actions->Plain(QStringLiteral("1"));
                emit m_actions->NewSession();
                m_log.append(QStringLiteral("hook done"));
            }
        };
        Dispatch(QStringLiteral("A"));
        QCOMPARE(m_log,
                 (QStringList{"m1:A", "m2:A", "m3:A", "store:A", "hook done", "m1:Plain", "m2:Plain", "m3:Plain",
                              "store:Plain", "m1:NewSession", "m2:NewSession", "m3:NewSession", "store:NewSession"}));
    }

    void actionSentDuringAReleasedDeliveryQueuesBehindIt()
    {
        Step(1)->setProperty("holdType", QStringLiteral("A"));
        Dispatch(QStringLiteral("A"));
        m_store->hook = [this](const QString &type, const QJSValue &) {
            if (type == QLatin1String("A")) {
                Dispatch(QStringLiteral("C"));
            }
        };
        // Removes the "m1:A" and "m2:A" entries left from holding the action, so the comparison
        // starts at the release.
        m_log.clear();
        QVERIFY(QMetaObject::invokeMethod(Step(1), "release"));
        // The delivery started by release() counts as a running one, so C waits until the store is
        // done with A. The queue is emptied before next() returns, which puts "m2 released" after
        // "store:C".
        QCOMPARE(m_log, (QStringList{"m3:A", "store:A", "m1:C", "m2:C", "m3:C", "store:C", "m2 released"}));
    }

    void releaseDuringAnotherDeliveryQueuesBehindIt()
    {
        Step(1)->setProperty("holdType", QStringLiteral("A"));
        Dispatch(QStringLiteral("A"));
        m_store->hook = [this](const QString &type, const QJSValue &) {
            if (type == QLatin1String("Trigger")) {
                // Trigger is still being delivered here, so next() inside release() can only queue
                // the held action. Unlike a release from idle, it returns before m3 has seen A.
                QVERIFY(QMetaObject::invokeMethod(Step(1), "release"));
                m_log.append(QStringLiteral("hook done"));
            }
        };
        m_log.clear();
        Dispatch(QStringLiteral("Trigger"));
        // The queued action keeps its place in the chain: it continues at m3 instead of starting
        // again at m1.
        QCOMPARE(m_log, (QStringList{"m1:Trigger", "m2:Trigger", "m3:Trigger", "store:Trigger", "m2 released",
                                     "hook done", "m3:A", "store:A"}));
    }

    void throwingMiddlewareDropsTheActionOnly()
    {
        Step(0)->setProperty("throwType", QStringLiteral("A"));
        // Has to be announced before the dispatch that causes the warning. The test also fails if
        // the message never appears.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Middleware dispatch failed.*refused A"));
        Dispatch(QStringLiteral("A"));
        QCOMPARE(m_log, QStringList{"m1:A"});
        // The exception must not leave the dispatcher marked as busy, or B below would be queued
        // and never delivered.
        QVERIFY(!m_actions->dispatcher()->isDispatching());
        Dispatch(QStringLiteral("B"));
        QCOMPARE(m_log, (QStringList{"m1:A", "m1:B", "m2:B", "m3:B", "store:B"}));
    }

    void listFollowsTheCreatorsDispatcher()
    {
        QFAppDispatcher other;
        RecordingStore otherStore(QStringLiteral("other"), &m_log);
        otherStore.bind(&other);
        // One call moves both followers of the creator: the middleware list and the store bound in
        // SetUpFlux().
        m_actions->setDispatcher(&other);
        QCOMPARE(m_list->dispatcher(), &other);

        emit m_actions->Plain(QStringLiteral("x"));
        // otherStore was bound to `other` before the creator switched to it, so it handles the
        // action ahead of "store".
        QCOMPARE(m_log, (QStringList{"m1:Plain", "m2:Plain", "m3:Plain", "other:Plain", "store:Plain"}));
        // The store follows the creator too, so both are bound to `other` now; the old dispatcher
        // has no chain any more.
        m_log.clear();
        QFAppDispatcher::instance(m_engine.get())->dispatch(QStringLiteral("Old"));
        QVERIFY(m_log.isEmpty());
    }

    void listWithoutTargetDropsNext()
    {
        Step(1)->setProperty("holdType", QStringLiteral("A"));
        Dispatch(QStringLiteral("A"));
        // A is still held by m2 at this point. The later release calls next() on a list without a
        // dispatcher, which has to give a warning and drop the action.
        m_list->setApplyTarget(nullptr);
        QVERIFY(!m_list->dispatcher());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("not applied to a dispatcher"));
        QVERIFY(QMetaObject::invokeMethod(Step(1), "release"));
        QCOMPARE(m_store->count, 0);
        // Without the chain, actions go straight to the stores.
        m_log.clear();
        Dispatch(QStringLiteral("B"));
        QCOMPARE(m_log, QStringList{"store:B"});
    }

    void middlewareWithoutDispatchFunctionPassesOn()
    {
        QQmlComponent component(m_engine.get());
        // This Middleware has no dispatch function and writes no log entry. It is noticed only if
        // it stops the action, in which case "store:A" would be missing.
        component.setData("import QuickFlux 1.1\nMiddlewareList { Middleware {} }", QUrl());
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        auto *list = qobject_cast<QFMiddlewareList *>(root.get());
        // The same dispatcher now has two lists applied to it, and the chain from init() has to
        // keep working beside the new one.
        list->setApplyTarget(m_actions->dispatcher()); // a dispatcher is a target too
        Dispatch(QStringLiteral("A"));
        QCOMPARE(m_log, (QStringList{"m1:A", "m2:A", "m3:A", "store:A"}));
        // Destroying a list has to take it off the dispatcher, so B still passes through the first
        // chain to the store.
        root.reset();
        m_log.clear();
        Dispatch(QStringLiteral("B"));
        QCOMPARE(m_log, (QStringList{"m1:B", "m2:B", "m3:B", "store:B"}));
    }
};

QTEST_MAIN(TestMiddleware)
#include "tst_middleware.moc"
