/*
 * Checks that an object can be made to follow another one across threads through Qt parenthood,
 * and that the tie can be cut again. Moving the parent takes its children along. The tie must be
 * cleared before the parent is deleted, because Qt deletes children with their parent, while the
 * child here belongs to a shared pointer.
 */
#include "core/ThreadAffinity.h"

#include "core/ThreadHandOff.h"

#include "tests/support/MessageCatcher.h"

#include <QPointer>
#include <QSharedPointer>
#include <QThread>
#include <QtTest>

using namespace Orvo;

class TestThreadAffinity : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void childFollowsAndOutlivesItsParent()
    {
        auto pChild = QSharedPointer<QObject>::create();
        QThread worker;
        auto *pParent = new QObject;
        QVERIFY(Utils::SetAffinityParent(pParent, pChild.data()));
        QCOMPARE(pChild->parent(), pParent);
        QObject::connect(pChild.data(), &QObject::objectNameChanged, pParent, [] {});

        worker.start();
        pParent->moveToThread(&worker);
        QCOMPARE(pChild->thread(), &worker);
        // Back to this thread, from the worker's thread that the two now live on.
        QThread *pHere = QThread::currentThread();
        // An object can only be moved away by the thread it lives on, so the move back runs on the
        // worker. The blocking call makes sure it is done before the worker quits.
        QMetaObject::invokeMethod(pParent, Utils::HandOff([pParent, pHere]() { pParent->moveToThread(pHere); }),
                                  Qt::BlockingQueuedConnection);
        worker.quit();
        worker.wait();
        QCOMPARE(pChild->thread(), pHere);

        Utils::ClearAffinityParent(pParent, pChild.data());
        QCOMPARE(pChild->parent(), nullptr);
        // disconnect() returns false when it finds nothing to cut, so clearing has already removed
        // the connection made above.
        QVERIFY(!QObject::disconnect(pChild.data(), &QObject::objectNameChanged, pParent, nullptr));
        QPointer<QObject> watch(pChild.data());
        delete pParent;
        QVERIFY(watch); // the shared pointer still owns it
    }

    void clearingLeavesAnotherParentAlone()
    {
        QObject first;
        QObject second;
        QObject child;
        QVERIFY(Utils::SetAffinityParent(&second, &child));
        // Naming an object that is not the current parent changes nothing.
        Utils::ClearAffinityParent(&first, &child);
        QCOMPARE(child.parent(), &second);
        Utils::ClearAffinityParent(&second, &child);
        QCOMPARE(child.parent(), nullptr);
    }

    void parentOnAnotherThreadIsRefused()
    {
        QThread worker;
        QObject parent;
        parent.moveToThread(&worker);
        QObject child;
        TestSupport::MessageCatcher log;
        QVERIFY(!Utils::SetAffinityParent(&parent, &child));
        QCOMPARE(child.parent(), nullptr);
        QCOMPARE(child.thread(), QThread::currentThread());
        QVERIFY(log.Has(QStringLiteral("Object lives in another thread than its parent")));
        parent.moveToThread(QThread::currentThread());
    }
};

QTEST_GUILESS_MAIN(TestThreadAffinity)
#include "tst_thread_affinity.moc"
