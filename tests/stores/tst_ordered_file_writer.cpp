// The writer that keeps a file's newest content on disk without the asking thread waiting for it.
#include "tests/support/MessageCatcher.h"

#include "stores/OrderedFileWriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace Orvo;

namespace {

QByteArray ReadAll(const QString &sPath)
{
    QFile file(sPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

} // namespace

class TestOrderedFileWriter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aBurstEndsWithTheContentPostedLast()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString sPath = folder.filePath("data.json");
        OrderedFileWriter writer(sPath);
        QCOMPARE(writer.Wait(), true); // nothing posted yet
        // Contents of varying sizes, so that a write that lands out of order would show.
        for (int i = 1; i <= 300; ++i)
            writer.Post(QByteArray::number(i).repeated(1 + (i * 37) % 500));
        QVERIFY(writer.Wait());
        QCOMPARE(ReadAll(sPath), QByteArray::number(300).repeated(1 + (300 * 37) % 500));
        // No temporary file is left beside the target.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"data.json"});

        // A later round starts again on the same writer.
        writer.Post("next");
        QVERIFY(writer.Wait());
        QCOMPARE(ReadAll(sPath), QByteArray("next"));
    }

    void aFailedWriteIsLoggedAndReportedAndTheNextOneStillRuns()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString sPath = folder.filePath("missing/data.json");
        OrderedFileWriter writer(sPath);
        {
            TestSupport::MessageCatcher catcher;
            writer.Post("lost");
            QCOMPARE(writer.Wait(), false);
            QVERIFY(catcher.Contains({"Failed to open file", sPath}));
        }
        QVERIFY(QDir(folder.path()).mkdir("missing"));
        writer.Post("kept");
        QCOMPARE(writer.Wait(), true);
        QCOMPARE(ReadAll(sPath), QByteArray("kept"));
    }

    void whatWasPostedIsOnDiskWhenTheWriterGoes()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString sPath = folder.filePath("data.json");
        const QByteArray content(8 * 1024 * 1024, 'x');
        {
            auto pWriter = std::make_unique<OrderedFileWriter>(sPath);
            pWriter->Post("first");
            pWriter->Post(content);
        }
        QCOMPARE(ReadAll(sPath), content);
    }
};

QTEST_GUILESS_MAIN(TestOrderedFileWriter)
#include "tst_ordered_file_writer.moc"
