/*
 * Checks how an action travels through stores when no middleware is involved: child stores come
 * before their parent, siblings in child order, and separately bound stores in binding order. All
 * stores write into one log, so a single comparison covers both who was reached and when. Further
 * tests change the binding, delete a store during delivery and send actions from inside a handler.
 */
#include "fluxtestobjects.h"

#include <QQmlEngine>
#include <QtTest>

// Binding stores and passing actions down the store tree.
class TestStore : public QObject
{
    Q_OBJECT

private:
    // The stores keep a pointer to this list. They are local to each test or children of such
    // locals, so the list outlives them.
    QStringList m_log;

private Q_SLOTS:
    void init() { m_log.clear(); }

    void childStoresFirstInChildOrder()
    {
        QFAppDispatcher dispatcher;
        RecordingStore root(QStringLiteral("root"), &m_log);
        auto *first = new RecordingStore(QStringLiteral("first"), &m_log, &root);
        new QObject(&root); // not a store: skipped
        auto *second = new RecordingStore(QStringLiteral("second"), &m_log, &root);
        new RecordingStore(QStringLiteral("second.child"), &m_log, second);
        new RecordingStore(QStringLiteral("third"), &m_log, &root);
        Q_UNUSED(first);
        // Only the root is bound. Its descendants receive the action through it and need no
        // binding of their own.
        root.bind(&dispatcher);

        dispatcher.dispatch(QStringLiteral("A"));
        // Each store handles the action after its whole subtree: "second.child" comes before
        // "second", and the root is last.
        QCOMPARE(m_log, (QStringList{"first:A", "second.child:A", "second:A", "third:A", "root:A"}));
    }

    void boundStoresInBindingOrder()
    {
        QFAppDispatcher dispatcher;
        RecordingStore one(QStringLiteral("one"), &m_log);
        RecordingStore two(QStringLiteral("two"), &m_log);
        // Bound in the reverse of their creation order, so the log shows which of the two decides.
        two.bind(&dispatcher);
        one.bind(&dispatcher);
        dispatcher.dispatch(QStringLiteral("A"));
        QCOMPARE(m_log, (QStringList{"two:A", "one:A"}));
    }

    void messageReachesEveryStoreUnchanged()
    {
        // Declared first so that it is destroyed last, after the stores that still hold script
        // values from it.
        QQmlEngine engine;
        auto *dispatcher = QFAppDispatcher::instance(&engine);
        RecordingStore root(QStringLiteral("root"), &m_log);
        auto *child = new RecordingStore(QStringLiteral("child"), &m_log, &root);
        root.bind(dispatcher);
        QJSValue message = engine.newObject();
        message.setProperty(QStringLiteral("key"), 7);
        dispatcher->dispatch(QStringLiteral("A"), message);
        // For objects strictlyEquals() compares identity, so the child has to receive this very
        // object and not an equal copy.
        QVERIFY(child->lastMessage.strictlyEquals(message));
        QVERIFY(root.lastMessage.strictlyEquals(message));
    }

    void bindingToACreatorFollowsItsDispatcher()
    {
        QFAppDispatcher first;
        QFAppDispatcher second;
        TestActions actions;
        actions.setDispatcher(&first);
        RecordingStore store(QStringLiteral("store"), &m_log);
        store.bind(&actions);
        QCOMPARE(store.bindSource(), &actions);

        first.dispatch(QStringLiteral("A"));
        // The store was bound to the creator, not to `first`, so it has to move along. B, sent on
        // the old dispatcher, is lost and C arrives.
        actions.setDispatcher(&second);
        first.dispatch(QStringLiteral("B"));
        second.dispatch(QStringLiteral("C"));
        QCOMPARE(m_log, (QStringList{"store:A", "store:C"}));
    }

    void creatorWithoutDispatcherAttachesLater()
    {
        QFAppDispatcher dispatcher;
        TestActions actions;
        RecordingStore store(QStringLiteral("store"), &m_log);
        // Binding is allowed while the creator has no dispatcher. A goes unheard, and the store
        // attaches once setDispatcher() supplies one.
        store.bind(&actions);
        dispatcher.dispatch(QStringLiteral("A"));
        actions.setDispatcher(&dispatcher);
        dispatcher.dispatch(QStringLiteral("B"));
        QCOMPARE(m_log, QStringList{"store:B"});
    }

    void rebindingReplacesTheBinding()
    {
        QFAppDispatcher first;
        QFAppDispatcher second;
        RecordingStore store(QStringLiteral("store"), &m_log);
        store.bind(&first);
        // Binding twice to the same source must not double the delivery: A is logged once.
        store.bind(&first);
        first.dispatch(QStringLiteral("A"));
        store.bind(&second);
        first.dispatch(QStringLiteral("B"));
        second.dispatch(QStringLiteral("C"));
        // Binding to null detaches the store, so D leaves no entry.
        store.bind(nullptr);
        second.dispatch(QStringLiteral("D"));
        QCOMPARE(m_log, (QStringList{"store:A", "store:C"}));
    }

    void unboundStoreReceivesNothing()
    {
        QFAppDispatcher dispatcher;
        RecordingStore store(QStringLiteral("store"), &m_log);
        dispatcher.dispatch(QStringLiteral("A"));
        QVERIFY(m_log.isEmpty());
        QVERIFY(!store.bindSource());
    }

    void childDestroyedByAnEarlierSiblingIsSkipped()
    {
        QFAppDispatcher dispatcher;
        RecordingStore root(QStringLiteral("root"), &m_log);
        auto *first = new RecordingStore(QStringLiteral("first"), &m_log, &root);
        QPointer<RecordingStore> second = new RecordingStore(QStringLiteral("second"), &m_log, &root);
        // Deletes the next sibling while the root is still passing A to its children, so that walk
        // must cope with a child vanishing. The QPointer becomes null on deletion, which the check
        // below relies on.
        first->hook = [&](const QString &, const QJSValue &) { delete second.data(); };
        root.bind(&dispatcher);
        dispatcher.dispatch(QStringLiteral("A"));
        QVERIFY(!second);
        QCOMPARE(m_log, (QStringList{"first:A", "root:A"}));
    }

    void storeHandlingIsSynchronousAndNestedActionsQueue()
    {
        QFAppDispatcher dispatcher;
        RecordingStore root(QStringLiteral("root"), &m_log);
        auto *child = new RecordingStore(QStringLiteral("child"), &m_log, &root);
        child->hook = [&](const QString &type, const QJSValue &) {
            if (type == QLatin1String("A")) {
                dispatcher.dispatch(QStringLiteral("B"));
                dispatcher.dispatch(QStringLiteral("C"));
                m_log.append(QStringLiteral("child returned"));
            }
        };
        root.bind(&dispatcher);
        dispatcher.dispatch(QStringLiteral("A"));
        // B and C wait until the whole tree has handled A, not just the child that sent them:
        // "root:A" comes before "child:B". "child returned" directly after "child:A" shows that
        // the nested calls came back at once.
        QCOMPARE(m_log, (QStringList{"child:A", "child returned", "root:A", "child:B", "root:B", "child:C", "root:C"}));
        QVERIFY(!dispatcher.isDispatching());
    }
};

QTEST_MAIN(TestStore)
#include "tst_store.moc"
