#include "tools/screenshot/StepRunner.h"

#include "stores/AppActionCreator.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QKeySequence>
#include <QMetaMethod>
#include <QProcess>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QTextStream>
#include <QTimer>
#include <QUrl>

#include <array>
#include <cstdio>

namespace Orvo::Screenshot {

namespace {

constexpr int s_nDefaultWaitForMs = 10000;
constexpr int s_nPollMs = 50;

QObject *FindIn(QQuickItem *pItem, const QString &sObjectName)
{
    if (!pItem)
        return nullptr;
    if (pItem->objectName() == sObjectName && pItem->isVisible())
        return pItem;
    for (QQuickItem *pChild : pItem->childItems()) {
        if (QObject *pFound = FindIn(pChild, sObjectName))
            return pFound;
    }
    return nullptr;
}

void Say(const QString &sLine)
{
    std::fprintf(stderr, "screenshot: %s\n", qPrintable(sLine));
    std::fflush(stderr);
}

// Emits the action creator's signal of that name with the arguments of a JSON array, each converted
// to its parameter's type; false (with the reason) when there is no such action, the text is no
// array, the count differs or an argument does not convert.
bool SendAction(const QString &sName, const QString &sArguments, QString &sError)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(sArguments.toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isArray()) {
        sError = QStringLiteral("the arguments are no JSON array: ") + sArguments;
        return false;
    }
    const QVariantList arguments = document.array().toVariantList();
    constexpr int nMaxArguments = 10;
    AppActionCreator *pActions = AppActionCreator::GetInstance();
    const QMetaObject *pMeta = pActions->metaObject();
    for (int i = pMeta->methodOffset(); i < pMeta->methodCount(); ++i) {
        const QMetaMethod method = pMeta->method(i);
        if (method.methodType() != QMetaMethod::Signal || QString::fromLatin1(method.name()) != sName)
            continue;
        if (method.parameterCount() != arguments.size() || arguments.size() > nMaxArguments) {
            sError = QStringLiteral("%1 takes %2 arguments").arg(sName).arg(method.parameterCount());
            return false;
        }
        std::array<QVariant, nMaxArguments> values;
        std::array<QGenericArgument, nMaxArguments> genericArguments;
        for (int p = 0; p < arguments.size(); ++p) {
            const QMetaType type = method.parameterMetaType(p);
            if (type.id() == QMetaType::QVariant) {
                values[p] = QVariant::fromValue(arguments.at(p));
            } else {
                values[p] = arguments.at(p);
                if (!values[p].convert(type)) {
                    sError = QStringLiteral("argument %1 of %2 is no %3").arg(p + 1).arg(sName, type.name());
                    return false;
                }
            }
            genericArguments[p] = QGenericArgument(type.name(), values[p].constData());
        }
        return method.invoke(pActions, Qt::DirectConnection, genericArguments[0], genericArguments[1],
                             genericArguments[2], genericArguments[3], genericArguments[4], genericArguments[5],
                             genericArguments[6], genericArguments[7], genericArguments[8], genericArguments[9]);
    }
    sError = QStringLiteral("no action named ") + sName;
    return false;
}

} // namespace

StepRunner::StepRunner(const QStringList &steps, QObject *parent) : QObject(parent), m_steps(steps) {}

bool StepRunner::ReadSteps(const QString &sFile, QStringList &steps)
{
    QFile file(sFile);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString sLine = in.readLine().trimmed();
        if (!sLine.isEmpty() && !sLine.startsWith(QLatin1Char('#')))
            steps.append(sLine);
    }
    return true;
}

void StepRunner::Start()
{
    QTimer::singleShot(0, this, &StepRunner::Next);
}

QObject *StepRunner::Find(const QString &sObjectName)
{
    for (QWindow *pWindow : QGuiApplication::topLevelWindows()) {
        if (pWindow->objectName() == sObjectName && pWindow->isVisible())
            return pWindow;
        if (auto *pQuickWindow = qobject_cast<QQuickWindow *>(pWindow)) {
            if (QObject *pFound = FindIn(pQuickWindow->contentItem(), sObjectName))
                return pFound;
        }
    }
    return nullptr;
}

QVariant StepRunner::ContextValue(const QString &sPath)
{
    QQuickWindow *pWindow = MainWindow();
    QQmlEngine *pEngine = pWindow ? qmlEngine(pWindow) : nullptr;
    if (!pEngine)
        return QVariant();
    const QStringList names = sPath.split(QLatin1Char('.'));
    QVariant value = pEngine->rootContext()->contextProperty(names.value(0));
    for (int i = 1; i < names.size(); ++i) {
        QObject *pObject = value.value<QObject *>();
        if (!pObject)
            return QVariant();
        value = pObject->property(names.at(i).toLatin1().constData());
    }
    return value;
}

QQuickWindow *StepRunner::MainWindow()
{
    for (QWindow *pWindow : QGuiApplication::topLevelWindows()) {
        if (pWindow->objectName() == QLatin1String("mainWindow"))
            return qobject_cast<QQuickWindow *>(pWindow);
    }
    return qobject_cast<QQuickWindow *>(QGuiApplication::focusWindow());
}

void StepRunner::Fail(const QString &sWhat)
{
    Say(QStringLiteral("step %1 failed: %2").arg(m_nNext).arg(sWhat));
    QCoreApplication::exit(3);
}

bool StepRunner::Grab(QQuickWindow *pWindow, const QString &sFile)
{
    if (!pWindow)
        return false;
    const QImage image = pWindow->grabWindow();
    return !image.isNull() && image.save(sFile, "PNG");
}

void StepRunner::Next()
{
    if (m_nNext >= m_steps.size())
        return;
    const QString sStep = m_steps.at(m_nNext++);
    const QStringList parts = sStep.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QString sVerb = parts.value(0);
    const QString sArgument = parts.mid(1).join(QLatin1Char(' '));
    Say(sStep);

    if (sVerb == QLatin1String("wait")) {
        bool fNumber = false;
        const int nMs = sArgument.toInt(&fNumber);
        if (!fNumber || nMs < 0)
            return Fail(QStringLiteral("not a number of milliseconds: ") + sArgument);
        QTimer::singleShot(nMs, this, &StepRunner::Next);
        return;
    }
    if (sVerb == QLatin1String("waitfor")) {
        const QString sName = parts.value(1);
        const int nMs = parts.size() > 2 ? parts.value(2).toInt() : s_nDefaultWaitForMs;
        auto *pTimer = new QTimer(this);
        const QDeadlineTimer deadline(nMs);
        connect(pTimer, &QTimer::timeout, this, [this, pTimer, sName, deadline]() {
            if (Find(sName)) {
                pTimer->deleteLater();
                Next();
            } else if (deadline.hasExpired()) {
                pTimer->deleteLater();
                Fail(QStringLiteral("no visible object named ") + sName);
            }
        });
        pTimer->start(s_nPollMs);
        return;
    }
    if (sVerb == QLatin1String("expect")) {
        const QString sPath = parts.value(1);
        const QString sValue = parts.value(2);
        const int nMs = parts.size() > 3 ? parts.value(3).toInt() : s_nDefaultWaitForMs;
        auto *pTimer = new QTimer(this);
        const QDeadlineTimer deadline(nMs);
        connect(pTimer, &QTimer::timeout, this, [this, pTimer, sPath, sValue, deadline]() {
            const QVariant value = ContextValue(sPath);
            if (value.isValid() && value.toString() == sValue) {
                pTimer->deleteLater();
                Next();
            } else if (deadline.hasExpired()) {
                pTimer->deleteLater();
                Fail(QStringLiteral("%1 is %2, not %3").arg(sPath, value.toString(), sValue));
            }
        });
        pTimer->start(s_nPollMs);
        return;
    }
    if (sVerb == QLatin1String("click")) {
        auto *pItem = qobject_cast<QQuickItem *>(Find(sArgument));
        if (!pItem || !pItem->window())
            return Fail(QStringLiteral("no visible item named ") + sArgument);
        const QPointF centre = pItem->mapToScene(QPointF(pItem->width() / 2, pItem->height() / 2));
        QTest::mouseClick(pItem->window(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    } else if (sVerb == QLatin1String("key")) {
        QWindow *pWindow = QGuiApplication::focusWindow() ? QGuiApplication::focusWindow() : MainWindow();
        const QKeySequence sequence(sArgument);
        if (!pWindow || sequence.isEmpty())
            return Fail(QStringLiteral("no window for the key sequence ") + sArgument);
        QTest::keySequence(pWindow, sequence);
    } else if (sVerb == QLatin1String("session")) {
        AppActionCreator::GetInstance()->LoadSession(QUrl::fromLocalFile(sArgument).toString());
    } else if (sVerb == QLatin1String("action")) {
        QString sError;
        if (!SendAction(parts.value(1), parts.mid(2).join(QLatin1Char(' ')), sError))
            return Fail(sError);
    } else if (sVerb == QLatin1String("shot")) {
        if (!Grab(MainWindow(), sArgument))
            return Fail(QStringLiteral("cannot grab the main window into ") + sArgument);
    } else if (sVerb == QLatin1String("shotwindow")) {
        auto *pWindow = qobject_cast<QQuickWindow *>(Find(parts.value(1)));
        if (!Grab(pWindow, parts.mid(2).join(QLatin1Char(' '))))
            return Fail(QStringLiteral("cannot grab the window ") + parts.value(1));
    } else if (sVerb == QLatin1String("resize")) {
        auto *pWindow = qobject_cast<QWindow *>(Find(parts.value(1)));
        const QStringList size = parts.value(2).split(QLatin1Char('x'));
        const int nWidth = size.value(0).toInt();
        const int nHeight = size.value(1).toInt();
        if (!pWindow || size.size() != 2 || nWidth <= 0 || nHeight <= 0)
            return Fail(QStringLiteral("cannot resize the window ") + parts.value(1) + QLatin1Char(' ')
                        + parts.value(2));
        pWindow->resize(nWidth, nHeight);
    } else if (sVerb == QLatin1String("screen")) {
        // The whole screen, window manager and all (ImageMagick's import).
        if (QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), sArgument})
            != 0)
            return Fail(QStringLiteral("cannot grab the screen into ") + sArgument);
    } else if (sVerb == QLatin1String("quit")) {
        QQuickWindow *pWindow = MainWindow();
        if (!pWindow)
            return Fail(QStringLiteral("no main window to close"));
        pWindow->close();
        return;
    } else {
        return Fail(QStringLiteral("unknown step ") + sVerb);
    }
    QTimer::singleShot(0, this, &StepRunner::Next);
}

} // namespace Orvo::Screenshot
