// The program's identity on a Linux desktop: the desktop file name and the window icon that the
// start-up sets, and that they agree with the desktop entry the install puts in the menu (its
// name, its Icon and its StartupWMClass, which the window manager matches with the windows'
// WM_CLASS, the application name).

#include "app/startup/Startup.h"
#include "stores/AppStore.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QtTest>

class TestDesktopIdentity : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void setsTheDesktopFileNameAndTheIcon()
    {
        QCoreApplication::setApplicationName(Orvo::AppStore::GetAppName());
        Orvo::SetDesktopIdentity();
        QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("sonavik"));
        // From the resources here (the build tree has no installed icon theme entry): every size
        // the hicolor theme gets, drawn, not an empty icon.
        const QIcon icon = QGuiApplication::windowIcon();
        QVERIFY(!icon.isNull());
        for (const int nSize : {16, 32, 48, 256}) {
            QVERIFY2(icon.availableSizes().contains(QSize(nSize, nSize)), qPrintable(QString::number(nSize)));
            const QImage image = icon.pixmap(nSize, nSize).toImage();
            QCOMPARE(image.size(), QSize(nSize, nSize));
            bool fDrawn = false;
            for (int y = 0; y < nSize && !fDrawn; ++y) {
                for (int x = 0; x < nSize && !fDrawn; ++x)
                    fDrawn = image.pixelColor(x, y).alpha() > 0;
            }
            QVERIFY(fDrawn);
        }
    }

    void agreesWithTheDesktopEntry()
    {
        QFile entry(QStringLiteral(SONAVIK_DESKTOP_ENTRY));
        QVERIFY(entry.open(QIODevice::ReadOnly | QIODevice::Text));
        QMap<QString, QString> keys;
        while (!entry.atEnd()) {
            const QString sLine = QString::fromUtf8(entry.readLine()).trimmed();
            const qsizetype nEquals = sLine.indexOf(QLatin1Char('='));
            if (nEquals > 0)
                keys.insert(sLine.left(nEquals), sLine.mid(nEquals + 1));
        }
        QCOMPARE(QFileInfo(entry.fileName()).completeBaseName(), QString::fromLatin1(Orvo::s_szDesktopFileName));
        QCOMPARE(keys.value(QStringLiteral("Icon")), QString::fromLatin1(Orvo::s_szDesktopFileName));
        // Qt's xcb windows carry the application name as the class of their WM_CLASS.
        QCOMPARE(keys.value(QStringLiteral("StartupWMClass")), Orvo::AppStore::GetAppName());
    }
};

QTEST_MAIN(TestDesktopIdentity)
#include "tst_desktop_identity.moc"
