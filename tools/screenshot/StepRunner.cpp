/*
 * Drives the program's own windows from a list of text steps, one step at a time on the GUI event
 * loop. Start() leads to Next(), which takes a line and hands it to Step(). Step() splits it into
 * words, picks the branch for the verb and arranges for Next() to run again once the step is done.
 * Waiting steps go through Until(), which polls a check. Mouse and key steps go through Activate()
 * first, and device steps through Ask(). A failure anywhere ends in Fail(), whose flag m_fFailed
 * stops pending timers, answers and further steps.
 */
#include "tools/screenshot/StepRunner.h"

#include "stores/AppActionCreator.h"
#include "tools/screenshot/DeviceHostProcess.h"
#include "tools/screenshot/NamePath.h"
#include "tools/screenshot/PropertyPath.h"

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
#include <QPointer>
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
#include <memory>

namespace Orvo::Screenshot {

namespace {

// Shared by the waiting steps that name no time-out of their own, and by "remember", which accepts
// none.
constexpr int s_nDefaultWaitForMs = 10000;
// The interval of both polling timers, in Until() and in Activate().
constexpr int s_nPollMs = 50;
// The pause between one answer of the device host and the next asking in "expectdevice".
constexpr int s_nDevicePollMs = 200;
constexpr int s_nDeviceAnswerMs = 10000;
// How long Activate() waits for the keyboard before it carries on without it.
constexpr int s_nActivateMs = 3000;

void Say(const QString &sLine)
{
    std::fprintf(stderr, "screenshot: %s\n", qPrintable(sLine));
    // Flushed so that the line is out before the step it announces runs, even if that step ends
    // the process.
    std::fflush(stderr);
}

// Emits the action creator's signal of that name with the arguments of a JSON array, each converted
// to its parameter's type; false (with the reason) when there is no such action, the text is no
// array, the count differs or an argument does not convert.
bool SendAction(const QString &sName, const QString &sArguments, QString &sError)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(sArguments.toUtf8(), &parseError);
    // Empty text does not parse as JSON, so an action without parameters still needs "[]" written
    // out.
    if (parseError.error != QJsonParseError::NoError || !document.isArray()) {
        sError = QStringLiteral("the arguments are no JSON array: ") + sArguments;
        return false;
    }
    const QVariantList arguments = document.array().toVariantList();
    constexpr int nMaxArguments = 10;
    AppActionCreator *pActions = AppActionCreator::GetInstance();
    const QMetaObject *pMeta = pActions->metaObject();
    // Starting at methodOffset() leaves out the signals inherited from QObject, such as
    // destroyed(), so a step can reach the action creator's own signals but not those.
    for (int i = pMeta->methodOffset(); i < pMeta->methodCount(); ++i) {
        const QMetaMethod method = pMeta->method(i);
        if (method.methodType() != QMetaMethod::Signal || QString::fromLatin1(method.name()) != sName)
            continue;
        // The first signal of that name decides. When its parameter count does not fit, the search
        // ends here with an error instead of going on to a later method of the same name.
        if (method.parameterCount() != arguments.size() || arguments.size() > nMaxArguments) {
            sError = QStringLiteral("%1 takes %2 arguments").arg(sName).arg(method.parameterCount());
            return false;
        }
        // QGenericArgument stores a bare pointer to its data, so the converted values are kept in
        // this array, which lives until invoke() has returned. Entries beyond the given arguments
        // stay empty, which invoke() takes as "no more arguments".
        std::array<QVariant, nMaxArguments> values;
        std::array<QGenericArgument, nMaxArguments> genericArguments;
        for (int p = 0; p < arguments.size(); ++p) {
            const QMetaType type = method.parameterMetaType(p);
            if (type.id() == QMetaType::QVariant) {
                values[p] = QVariant::fromValue(arguments.at(p));
            } else {
                values[p] = arguments.at(p);
                // JSON numbers arrive as double or integer variants and texts as QString.
                // convert() turns each in place into the exact type that the signal declares,
                // because invoke() compares type names and does no conversion itself.
                if (!values[p].convert(type)) {
                    sError = QStringLiteral("argument %1 of %2 is no %3").arg(p + 1).arg(sName, type.name());
                    return false;
                }
            }
            genericArguments[p] = QGenericArgument(type.name(), values[p].constData());
        }
        // A direct call, so the signal is emitted before this function returns, while the pointers
        // into the values array are still valid.
        return method.invoke(pActions, Qt::DirectConnection, genericArguments[0], genericArguments[1],
                             genericArguments[2], genericArguments[3], genericArguments[4], genericArguments[5],
                             genericArguments[6], genericArguments[7], genericArguments[8], genericArguments[9]);
    }
    sError = QStringLiteral("no action named ") + sName;
    return false;
}

// A time-out or a count of milliseconds: a whole number, not negative.
bool ParseMs(const QString &sText, int &nMs)
{
    bool fNumber = false;
    // toInt() writes 0 when the text is no number, so nMs is overwritten even on failure. A caller
    // that holds a default there has to set it again.
    nMs = sText.toInt(&fNumber);
    // toInt() would read "+5" as 5. Refusing the sign leaves such a word to be part of a value in
    // SplitValueAndTime().
    return fNumber && nMs >= 0 && !sText.startsWith(QLatin1Char('+'));
}

} // namespace

// Walks the line once and counts open braces, so that a filter with blanks stays one word: "click
// *{text=Save as}" gives "click" and "*{text=Save as}". An unclosed brace makes the rest of the
// line one word.
QStringList StepRunner::Words(const QString &sLine, QList<qsizetype> *pEnds)
{
    QStringList words;
    qsizetype i = 0;
    while (i < sLine.size()) {
        while (i < sLine.size() && sLine.at(i).isSpace())
            ++i;
        if (i >= sLine.size())
            break;
        QString sWord;
        int nBraces = 0;
        for (; i < sLine.size() && (nBraces > 0 || !sLine.at(i).isSpace()); ++i) {
            const QChar c = sLine.at(i);
            // Both the backslash and the character after it are kept, since the name parser still
            // has to see the escape. Skipping over the pair here means that an escaped brace does
            // not change the depth.
            if (nBraces > 0 && c == QLatin1Char('\\') && i + 1 < sLine.size()) {
                sWord += c;
                sWord += sLine.at(++i);
                continue;
            }
            if (c == QLatin1Char('{'))
                ++nBraces;
            else if (c == QLatin1Char('}') && nBraces > 0)
                --nBraces;
            sWord += c;
        }
        words.append(sWord);
        // i now stands just behind the word, on a blank or at the end of the line. RestAfter()
        // cuts there.
        if (pEnds)
            pEnds->append(i);
    }
    return words;
}

// Cuts the original line instead of joining the words again, so runs of blanks inside the rest
// survive. For "action Foo [1, 2]" and two words the ends are 6 and 10, and the text from 10 on,
// trimmed, is "[1, 2]".
QString StepRunner::RestAfter(const QString &sLine, int nWords)
{
    if (nWords <= 0)
        return sLine.trimmed();
    QList<qsizetype> ends;
    const QStringList words = Words(sLine, &ends);
    // With no word left behind the first nWords there is no rest, and ends may be too short to
    // index.
    if (words.size() <= nWords)
        return QString();
    return sLine.mid(ends.at(nWords - 1)).trimmed();
}

namespace {

// The key of one typed character, as a keyboard reports it: letters by their upper-case key,
// the other characters of Latin-1 by their own code, anything else as an unknown key that
// carries its text.
Qt::Key KeyOf(char32_t character)
{
    if (character >= U'a' && character <= U'z')
        return Qt::Key(Qt::Key_A + int(character - U'a'));
    // Leaves out the control ranges below 0x20 and from 0x7f to 0x9f. As an example, U+00E9
    // becomes its upper-case form U+00C9, which is the value of Qt::Key_Eacute. Digits and
    // punctuation have no upper case and keep their code.
    if (character >= 0x20 && character <= 0xff && character != 0x7f && (character < 0x80 || character >= 0xa0))
        return Qt::Key(QChar::toUpper(character));
    return Qt::Key_unknown;
}

} // namespace

// Only stores the steps. Nothing runs until Start() is called.
StepRunner::StepRunner(const QStringList &steps, QObject *parent) : QObject(parent), m_steps(steps) {}

StepRunner::~StepRunner() = default;

// Appends to steps without clearing it, so several files can be read into one list. Trimming
// happens before the "#" test, so an indented comment is skipped too, and trailing blanks of a
// "type" line are lost. An empty file gives true and adds nothing.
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

// Without a host the first step is queued for the event loop. With one, nothing is queued here and
// the host's "ready" sets off Next().
void StepRunner::Start()
{
    const QString sHost = qEnvironmentVariable("SONAVIK_DEVICE_HOST");
    if (sHost.trimmed().isEmpty()) {
        QTimer::singleShot(0, this, &StepRunner::Next);
        return;
    }
    m_pHost = new DeviceHostProcess(sHost, this);
    // Connected for the whole run, so a host that fails in the middle of an unrelated step fails
    // that step.
    connect(m_pHost, &DeviceHostProcess::Failed, this, &StepRunner::Fail);
    // The first "ready" starts the steps; a later one ends "devices start".
    connect(m_pHost, &DeviceHostProcess::Ready, this, &StepRunner::Next);
    QString sError;
    // Queued because Fail() ends the program through QCoreApplication::exit(), which has no effect
    // until the event loop is running.
    if (!m_pHost->Start(sError))
        QTimer::singleShot(0, this, [this, sError]() { Fail(sError); });
}

QObject *StepRunner::Find(const QString &sName)
{
    return FindPath(QGuiApplication::topLevelWindows(), sName);
}

// Reads a quoted value first, otherwise a bare one whose last word may be the time-out. "Stage two
// 500" gives "Stage two" and 500, while "500" alone is a value, as no blank stands before it. nMs
// stays -1 when no time-out is given, and the caller then picks its default.
bool StepRunner::SplitValueAndTime(const QString &sText, QString &sValue, int &nMs, QString &sError)
{
    nMs = -1;
    sValue.clear();
    const QString sTrimmed = sText.trimmed();
    if (sTrimmed.startsWith(QLatin1Char('"'))) {
        qsizetype i = 1;
        bool fClosed = false;
        for (; i < sTrimmed.size(); ++i) {
            const QChar c = sTrimmed.at(i);
            // A backslash drops out and the next character is taken as it is, so an escaped quote
            // does not end the value.
            if (c == QLatin1Char('\\') && i + 1 < sTrimmed.size()) {
                sValue.append(sTrimmed.at(++i));
            } else if (c == QLatin1Char('"')) {
                fClosed = true;
                break;
            } else {
                sValue.append(c);
            }
        }
        if (!fClosed) {
            sError = QStringLiteral("the quoted value %1 has no closing quote").arg(sTrimmed);
            return false;
        }
        // i is at the closing quote, so the rest begins one further on. Only a time-out may stand
        // there.
        const QString sRest = sTrimmed.mid(i + 1).trimmed();
        if (!sRest.isEmpty() && !ParseMs(sRest, nMs)) {
            sError = QStringLiteral("\"%1\" after the quoted value is no time-out in milliseconds").arg(sRest);
            return false;
        }
        return true;
    }
    if (sTrimmed.isEmpty()) {
        sError = QStringLiteral("no value to expect (\"\" is the empty text)");
        return false;
    }
    const qsizetype nLastBlank = sTrimmed.lastIndexOf(QLatin1Char(' '));
    if (nLastBlank > 0 && ParseMs(sTrimmed.mid(nLastBlank + 1), nMs)) {
        sValue = sTrimmed.left(nLastBlank).trimmed();
        return true;
    }
    // The failed ParseMs() above has left 0 in nMs, which would read as a time-out of no time at
    // all. It goes back to -1 for "none given".
    nMs = -1;
    sValue = sTrimmed;
    return true;
}

// Looks up the first part of the path as a context property and the rest as properties below it.
// "TransmitterStore.connectedGateways.count" takes TransmitterStore from the root context and
// reads "connectedGateways.count" from that object.
QVariant StepRunner::ContextValue(const QString &sPath)
{
    QQuickWindow *pWindow = MainWindow();
    QQmlEngine *pEngine = pWindow ? qmlEngine(pWindow) : nullptr;
    if (!pEngine)
        return QVariant();
    const qsizetype nDot = sPath.indexOf(QLatin1Char('.'));
    // Without a dot nDot is -1, and left() with a negative length returns the whole path.
    const QVariant root = pEngine->rootContext()->contextProperty(sPath.left(nDot));
    if (nDot < 0)
        return root;
    QObject *pRoot = root.value<QObject *>();
    QVariant value;
    QString sError;
    if (!pRoot || !ReadProperty(pRoot, sPath.mid(nDot + 1), value, sError))
        return QVariant();
    return value;
}

// Looks for the objectName first and falls back on the focus window. The result is null when the
// window found is no QQuickWindow or when there is none, so callers have to check it.
QQuickWindow *StepRunner::MainWindow()
{
    for (QWindow *pWindow : QGuiApplication::topLevelWindows()) {
        if (pWindow->objectName() == QLatin1String("mainWindow"))
            return qobject_cast<QQuickWindow *>(pWindow);
    }
    return qobject_cast<QQuickWindow *>(QGuiApplication::focusWindow());
}

// Only the first failure is reported. One failed step can set off more, such as a host failure
// while a timer still runs, and those return at the flag. Next() has already counted the step up,
// so the number is 1-based, and it is 0 when the host fails before the first step.
void StepRunner::Fail(const QString &sWhat)
{
    if (m_fFailed)
        return;
    m_fFailed = true;
    Say(QStringLiteral("step %1 failed: %2").arg(m_nNext).arg(sWhat));
    QCoreApplication::exit(3);
}

// A null window, an empty grab and a file that cannot be written all come back as false. The
// format is PNG whatever the suffix of the file.
bool StepRunner::Grab(QQuickWindow *pWindow, const QString &sFile)
{
    if (!pWindow)
        return false;
    const QImage image = pWindow->grabWindow();
    return !image.isNull() && image.save(sFile, "PNG");
}

// Checks once at once and then on a timer owned by the runner. The check outlives the Step() call
// that made it, so it must capture its data by value.
void StepRunner::Until(int nMs, const Check_t &check)
{
    QString sWhy;
    if (check(sWhy)) {
        // Queued rather than called, so that a run of steps that pass at once does not nest Next()
        // in Step() ever deeper.
        QTimer::singleShot(0, this, &StepRunner::Next);
        return;
    }
    auto *pTimer = new QTimer(this);
    const QDeadlineTimer deadline(nMs);
    connect(pTimer, &QTimer::timeout, this, [this, pTimer, check, deadline]() {
        QString sWhy;
        // Something else, such as the device host, may have failed the run while this timer was
        // waiting.
        if (m_fFailed) {
            pTimer->stop();
            pTimer->deleteLater();
        } else if (check(sWhy)) {
            pTimer->stop();
            pTimer->deleteLater();
            Next();
        } else if (deadline.hasExpired()) {
            pTimer->stop();
            pTimer->deleteLater();
            Fail(sWhy);
        }
    });
    pTimer->start(s_nPollMs);
}

// Calls then directly when the window already has the keyboard, otherwise later from a timer.
// Callers therefore must not count on it having run when this returns, nor on it running later.
void StepRunner::Activate(QWindow *pWindow, const std::function<void()> &then)
{
    if (QGuiApplication::focusWindow() == pWindow && pWindow->isExposed()) {
        then();
        return;
    }
    // As the window manager gives the keyboard to a window that is clicked: the clicks and keys
    // of the steps come from this process, not from the window system, so the window asks.
    pWindow->requestActivate();
    // The window may be destroyed while the timer waits, and the guard then reads null instead of
    // dangling.
    const QPointer<QWindow> pGuard(pWindow);
    auto *pTimer = new QTimer(this);
    const QDeadlineTimer deadline(s_nActivateMs);
    connect(pTimer, &QTimer::timeout, this, [this, pTimer, pGuard, then, deadline]() {
        if (m_fFailed || !pGuard) {
            pTimer->stop();
            pTimer->deleteLater();
            if (!m_fFailed)
                Fail(QStringLiteral("the window closed before it had the keyboard"));
            return;
        }
        // A window just shown may have the keyboard before the window system shows it.
        if ((QGuiApplication::focusWindow() != pGuard || !pGuard->isExposed()) && !deadline.hasExpired())
            return;
        pTimer->stop();
        pTimer->deleteLater();
        // Not a failure: the step goes ahead without the keyboard, and this line in the log
        // explains it if a later step misses its effect.
        if (QGuiApplication::focusWindow() != pGuard)
            Say(QStringLiteral("the window %1 did not get the keyboard").arg(pGuard->objectName()));
        then();
    });
    pTimer->start(s_nPollMs);
}

void StepRunner::WithKeyboard(const std::function<void(QWindow *)> &send)
{
    // A key goes where the window system sends it: to the window that has the keyboard. When that
    // is none of the program's visible windows (it closed, and the window manager gave the
    // keyboard to no other), the main window asks for it.
    QWindow *pWindow = QGuiApplication::focusWindow();
    if (!pWindow || !pWindow->isVisible())
        pWindow = MainWindow();
    if (!pWindow)
        return Fail(QStringLiteral("no window to take the keyboard"));
    Activate(pWindow, [this, send]() {
        // Asked again instead of using pWindow, since Activate() also carries on when its window
        // did not get the keyboard. The keys then go to whichever window of the program has it.
        QWindow *pFocus = QGuiApplication::focusWindow();
        if (!pFocus)
            return Fail(QStringLiteral("no window of the program has the keyboard"));
        QObject *pFocusObject = QGuiApplication::focusObject();
        Say(QStringLiteral("keys to the window %1, the focus on %2 %3")
                .arg(pFocus->objectName(),
                     QString::fromLatin1(pFocusObject ? pFocusObject->metaObject()->className() : "nothing"),
                     pFocusObject ? pFocusObject->objectName() : QString()));
        send(pFocus);
        Next();
    });
}

// Answers that arrive after the run has failed are dropped, so then can go on to Next() without
// checking m_fFailed.
bool StepRunner::Ask(const QString &sLine, const std::function<void(const QString &)> &then)
{
    if (!m_pHost) {
        Fail(QStringLiteral("no device host (SONAVIK_DEVICE_HOST is not set)"));
        return false;
    }
    m_pHost->Ask(sLine, s_nDeviceAnswerMs, [this, then](const QString &sAnswer) {
        if (!m_fFailed)
            then(sAnswer);
    });
    return true;
}

void StepRunner::Next()
{
    // After the last step this returns without ending anything, and the program runs on.
    if (m_fFailed || m_nNext >= m_steps.size())
        return;
    // Counted up before the step runs, since a step may come back to Next() before Step() returns.
    const QString sStep = m_steps.at(m_nNext++);
    Say(sStep);
    Step(sStep);
}

// One branch for each verb. A branch that waits, or finishes in a callback, returns and leaves
// Next() to that callback. A branch that is finished on the spot falls through to done() at the
// end. Each step has to take just one of these ways, or two steps would run at once.
void StepRunner::Step(const QString &sStep)
{
    const QStringList parts = Words(sStep);
    const QString sVerb = parts.value(0);
    const QString sArgument = RestAfter(sStep, 1);
    const auto done = [this]() { QTimer::singleShot(0, this, &StepRunner::Next); };
    // The time-out word at that place, when there is one; false (the step failed) when it is no
    // number.
    const auto timeOut = [&](int nAt, int &nMs) {
        nMs = s_nDefaultWaitForMs;
        if (parts.size() <= nAt)
            return true;
        // The time-out has to be the last word, so a further word behind it fails the step as
        // well.
        if (parts.size() > nAt + 1 || !ParseMs(parts.at(nAt), nMs)) {
            Fail(QStringLiteral("\"%1\" is no time-out in milliseconds").arg(parts.mid(nAt).join(QLatin1Char(' '))));
            return false;
        }
        return true;
    };
    // The name at that place, checked; false (the step failed) when it does not parse.
    const auto name = [&](int nAt, QString &sName) {
        sName = parts.value(nAt);
        QList<NamePart_t> nameParts;
        QString sError;
        // Parsing the name up front makes a mistyped one fail at once with its own reason, instead
        // of waiting out the time-out as a name that is not found.
        if (!ParseNamePath(sName, nameParts, sError)) {
            Fail(sError);
            return false;
        }
        return true;
    };
    // A property of the item at a name, as the steps compare it.
    const auto read = [](const QString &sName, const QString &sProperty, QString &sText, QString &sWhy) {
        QObject *pObject = Find(sName);
        if (!pObject) {
            sWhy = QStringLiteral("no visible object named ") + sName;
            return false;
        }
        QVariant value;
        if (!ReadProperty(pObject, sProperty, value, sWhy)) {
            sWhy = sName + QStringLiteral(": ") + sWhy;
            return false;
        }
        sText = Text(value);
        return true;
    };
    // The item at the name at that place, with its window, for the mouse; null (the step failed) when
    // the name does not parse or no such item is shown.
    const auto itemAt = [&](int nAt) -> QQuickItem * {
        QString sName;
        if (!name(nAt, sName))
            return nullptr;
        QQuickItem *pItem = ItemOf(Find(sName));
        if (!pItem || !pItem->window()) {
            Fail(QStringLiteral("no visible item named ") + sName);
            return nullptr;
        }
        return pItem;
    };

    if (sVerb == QLatin1String("wait")) {
        int nMs = 0;
        if (!ParseMs(sArgument, nMs))
            return Fail(QStringLiteral("not a number of milliseconds: ") + sArgument);
        QTimer::singleShot(nMs, this, &StepRunner::Next);
        return;
    }
    if (sVerb == QLatin1String("waitfor") || sVerb == QLatin1String("expectabsent")) {
        QString sName;
        int nMs = 0;
        if (!name(1, sName) || !timeOut(2, nMs))
            return;
        const bool fPresent = sVerb == QLatin1String("waitfor");
        // One check serves both verbs: the step passes when being found equals being wanted. sWhy
        // is set on each call and matters only if the time runs out.
        Until(nMs, [sName, fPresent](QString &sWhy) {
            const bool fFound = Find(sName) != nullptr;
            sWhy = (fFound ? QStringLiteral("an object named %1 is still visible")
                           : QStringLiteral("no visible object named %1"))
                       .arg(sName);
            return fFound == fPresent;
        });
        return;
    }
    if (sVerb == QLatin1String("expectcount")) {
        QString sName;
        int nCount = 0;
        int nMs = 0;
        if (!name(1, sName) || !timeOut(3, nMs))
            return;
        // A missing count reads as empty text and fails here. 0 is a valid count.
        if (!ParseMs(parts.value(2), nCount))
            return Fail(QStringLiteral("expectcount takes a name and a count"));
        Until(nMs, [sName, nCount](QString &sWhy) {
            QList<NamePart_t> nameParts;
            QString sError;
            ParseNamePath(sName, nameParts, sError);
            const qsizetype nFound = FindAll(QGuiApplication::topLevelWindows(), nameParts).size();
            sWhy = QStringLiteral("%1 visible objects named %2, not %3").arg(nFound).arg(sName).arg(nCount);
            return nFound == nCount;
        });
        return;
    }
    // The value is a single word. In "expect a.b two words" the last word lands in the place of
    // the time-out and fails the step.
    if (sVerb == QLatin1String("expect")) {
        const QString sPath = parts.value(1);
        const QString sValue = parts.value(2);
        int nMs = 0;
        if (parts.size() < 3)
            return Fail(QStringLiteral("expect takes a path and a value"));
        if (!timeOut(3, nMs))
            return;
        Until(nMs, [sPath, sValue](QString &sWhy) {
            const QVariant value = ContextValue(sPath);
            sWhy = QStringLiteral("%1 is %2, not %3").arg(sPath, value.isValid() ? Text(value) : "missing", sValue);
            return value.isValid() && Text(value) == sValue;
        });
        return;
    }
    if (sVerb == QLatin1String("expectitem")) {
        QString sName;
        if (!name(1, sName))
            return;
        const QString sProperty = parts.value(2);
        QString sValue;
        QString sError;
        int nMs = 0;
        // Takes the rest of the raw line, so a value may have several words: "expectitem title
        // text Stage two 500" waits 500 ms for "Stage two".
        if (sProperty.isEmpty() || !SplitValueAndTime(RestAfter(sStep, 3), sValue, nMs, sError))
            return Fail(sProperty.isEmpty() ? QStringLiteral("expectitem takes a name, a property and a value")
                                            : sError);
        Until(nMs < 0 ? s_nDefaultWaitForMs : nMs, [sName, sProperty, sValue, read](QString &sWhy) {
            QString sText;
            if (!read(sName, sProperty, sText, sWhy))
                return false;
            sWhy = QStringLiteral("%1 %2 reads \"%3\", not \"%4\"").arg(sName, sProperty, sText, sValue);
            return sText == sValue;
        });
        return;
    }
    if (sVerb == QLatin1String("expectchange")) {
        QString sName;
        int nMs = 0;
        if (!name(1, sName) || !timeOut(3, nMs))
            return;
        const QString sProperty = parts.value(2);
        if (sProperty.isEmpty())
            return Fail(QStringLiteral("expectchange takes a name and a property"));
        // The check is copied and cannot change what it captures, so the first reading sits behind
        // shared pointers. The separate flag is needed because the first reading may itself be an
        // empty text.
        auto pFirst = std::make_shared<QString>();
        auto pHaveFirst = std::make_shared<bool>(false);
        Until(nMs, [sName, sProperty, pFirst, pHaveFirst, read](QString &sWhy) {
            QString sText;
            if (!read(sName, sProperty, sText, sWhy))
                return false;
            if (!*pHaveFirst) {
                *pFirst = sText;
                *pHaveFirst = true;
            }
            sWhy = QStringLiteral("%1 %2 still reads \"%3\"").arg(sName, sProperty, sText);
            // On the call that takes the first reading this compares it with itself, so the step
            // needs at least one more poll to see a change.
            return sText != *pFirst;
        });
        return;
    }
    if (sVerb == QLatin1String("remember") || sVerb == QLatin1String("expectsame")
        || sVerb == QLatin1String("expectdiff")) {
        const QString sKey = parts.value(1);
        QString sName;
        int nMs = 0;
        if (sKey.isEmpty() || parts.size() < 4)
            return Fail(sVerb + QStringLiteral(" takes a key, a name and a property"));
        if (!name(2, sName) || !timeOut(4, nMs))
            return;
        const QString sProperty = parts.value(3);
        if (sVerb == QLatin1String("remember")) {
            // A fifth word that is a valid time-out has passed timeOut() above, and "remember"
            // takes none.
            if (parts.size() > 4)
                return Fail(QStringLiteral("remember takes a key, a name and a property"));
            // Waits until the item can be read, then stores its text. Using the same key again
            // replaces what was kept.
            Until(s_nDefaultWaitForMs, [this, sKey, sName, sProperty, read](QString &sWhy) {
                QString sText;
                if (!read(sName, sProperty, sText, sWhy))
                    return false;
                m_remembered.insert(sKey, sText);
                Say(QStringLiteral("%1 = \"%2\"").arg(sKey, sText));
                return true;
            });
            return;
        }
        // The key must have been filled by an earlier "remember". Waiting would not help, since
        // steps run one after another.
        if (!m_remembered.contains(sKey))
            return Fail(QStringLiteral("nothing remembered under ") + sKey);
        const QString sKept = m_remembered.value(sKey);
        const bool fSame = sVerb == QLatin1String("expectsame");
        Until(nMs, [sName, sProperty, sKept, fSame, read](QString &sWhy) {
            QString sText;
            if (!read(sName, sProperty, sText, sWhy))
                return false;
            sWhy =
                QStringLiteral("%1 %2 reads \"%3\", %4 \"%5\"")
                    .arg(sName, sProperty, sText, fSame ? QStringLiteral("not") : QStringLiteral("as before:"), sKept);
            // With "Lead" kept and "Bass" read the texts differ, so the left side is false. That
            // matches fSame for "expectdiff", which passes, and not for "expectsame", which goes
            // on waiting.
            return (sText == sKept) == fSame;
        });
        return;
    }
    if (sVerb == QLatin1String("key")) {
        const QKeySequence sequence(sArgument);
        if (sequence.isEmpty())
            return Fail(QStringLiteral("no key sequence: ") + sArgument);
        WithKeyboard([sequence](QWindow *pWindow) { QTest::keySequence(pWindow, sequence); });
        return;
    }
    if (sVerb == QLatin1String("type")) {
        // Skips the four letters and one blank. Any further blanks in front of the text are typed,
        // which RestAfter() would have trimmed away.
        const QString sText = sStep.mid(sStep.indexOf(QLatin1String("type")) + 5);
        WithKeyboard([sText](QWindow *pWindow) {
            // UCS-4 gives one entry for each code point, so a character outside the 16-bit range
            // is sent as one key and not as two surrogate halves.
            const QList<uint> characters = sText.toUcs4();
            for (const uint character : characters) {
                const QString sCharacter = QString::fromUcs4(reinterpret_cast<const char32_t *>(&character), 1);
                // No Shift is sent for capitals: "a" and "A" share Qt::Key_A and differ in the
                // text that the event carries.
                QTest::sendKeyEvent(QTest::Click, pWindow, KeyOf(character), sCharacter, Qt::NoModifier);
            }
        });
        return;
    }
    if (sVerb == QLatin1String("device")) {
        const QString sLine = RestAfter(sStep, 1);
        if (sLine.isEmpty())
            return Fail(QStringLiteral("device takes a control line"));
        Ask(sLine, [this, sLine](const QString &sAnswer) {
            Say(QStringLiteral("%1 -> %2").arg(sLine, sAnswer));
            if (sAnswer.startsWith(QLatin1String("error")))
                return Fail(QStringLiteral("the device host answered \"%1\" to \"%2\"").arg(sAnswer, sLine));
            Next();
        });
        return;
    }
    if (sVerb == QLatin1String("expectdevice")) {
        const QString sRest = RestAfter(sStep, 1);
        // Splits at the first " = ". In "status lead = on 500" it is at 11, so the line is "status
        // lead" and the text from 14 on, "on 500", gives the value "on" and the time-out 500.
        const qsizetype nEquals = sRest.indexOf(QLatin1String(" = "));
        QString sValue;
        QString sError;
        int nMs = 0;
        if (nEquals <= 0)
            return Fail(QStringLiteral("expectdevice takes LINE = VALUE [MS]"));
        if (!SplitValueAndTime(sRest.mid(nEquals + 3), sValue, nMs, sError))
            return Fail(sError);
        const QString sLine = sRest.left(nEquals).trimmed();
        // One deadline for the whole step, however many times the line is sent. It is looked at
        // when an answer has come, so at least one answer is compared even with a time-out of 0.
        const QDeadlineTimer deadline(nMs < 0 ? s_nDefaultWaitForMs : nMs);
        // The function holds a shared pointer to itself so that the timer can run it again.
        // Clearing it when the value matches or the time is up breaks that circle and lets it be
        // freed.
        auto pAsk = std::make_shared<std::function<void()>>();
        *pAsk = [this, sLine, sValue, deadline, pAsk]() {
            Ask(sLine, [this, sLine, sValue, deadline, pAsk](const QString &sAnswer) {
                if (sAnswer == sValue) {
                    Say(QStringLiteral("%1 -> %2").arg(sLine, sAnswer));
                    *pAsk = nullptr;
                    return Next();
                }
                if (deadline.hasExpired()) {
                    *pAsk = nullptr;
                    return Fail(QStringLiteral("the device host answers \"%1\" to \"%2\", not \"%3\"")
                                    .arg(sAnswer, sLine, sValue));
                }
                // The next asking is set up only after an answer, so this step has no two requests
                // under way at a time.
                QTimer::singleShot(s_nDevicePollMs, this, [pAsk]() {
                    if (*pAsk)
                        (*pAsk)();
                });
            });
        };
        (*pAsk)();
        return;
    }
    if (sVerb == QLatin1String("devices")) {
        if (!m_pHost)
            return Fail(QStringLiteral("no device host (SONAVIK_DEVICE_HOST is not set)"));
        if (sArgument == QLatin1String("kill")) {
            // Goes on to done(), so the next step runs without waiting for anything from the host.
            m_pHost->Kill();
        } else if (sArgument == QLatin1String("start")) {
            // Its "ready" runs the next step.
            QString sError;
            if (!m_pHost->Start(sError))
                return Fail(sError);
            // Returns without done(), because the Ready signal is already connected to Next() and
            // a second call would start two steps.
            return;
        } else {
            return Fail(QStringLiteral("devices takes kill or start"));
        }
    } else if (sVerb == QLatin1String("click") || sVerb == QLatin1String("dblclick")
               || sVerb == QLatin1String("rightclick") || sVerb == QLatin1String("clickat")) {
        QQuickItem *pItem = itemAt(1);
        if (!pItem)
            return;
        // In the item's own coordinates. "clickat" replaces the centre below.
        QPointF local(pItem->width() / 2, pItem->height() / 2);
        if (sVerb == QLatin1String("clickat")) {
            bool fX = false;
            bool fY = false;
            local = QPointF(parts.value(2).toDouble(&fX), parts.value(3).toDouble(&fY));
            // Four words are the verb, the name, X and Y. Anything more is refused, as is a
            // coordinate that is no number.
            if (!fX || !fY || parts.size() != 4)
                return Fail(QStringLiteral("clickat takes a name and the item's own X and Y"));
        }
        const Qt::MouseButton button = sVerb == QLatin1String("rightclick") ? Qt::RightButton : Qt::LeftButton;
        const bool fDouble = sVerb == QLatin1String("dblclick");
        // Guarded, since window and item may both be destroyed while Activate() waits for the
        // keyboard.
        const QPointer<QQuickWindow> pWindow(pItem->window());
        const QPointer<QQuickItem> pTarget(pItem);
        Activate(pWindow, [this, pWindow, pTarget, button, fDouble, local]() {
            if (!pWindow || !pTarget)
                return Fail(QStringLiteral("the window closed before the click"));
            // Where the item is once its window has the keyboard: a window just shown may still
            // have been laid out in between.
            const QPoint scene = pTarget->mapToScene(local).toPoint();
            if (fDouble)
                QTest::mouseDClick(pWindow, button, Qt::NoModifier, scene);
            else
                QTest::mouseClick(pWindow, button, Qt::NoModifier, scene);
            // Queued, so that events posted by the click handlers get their turn before the next
            // step.
            QTimer::singleShot(0, this, &StepRunner::Next);
        });
        return;
    } else if (sVerb == QLatin1String("focus")) {
        QQuickItem *pItem = itemAt(1);
        if (!pItem)
            return;
        const QPointer<QQuickItem> pGuard(pItem);
        // The window comes first: an item has the active focus only while its window is the active
        // one.
        Activate(pItem->window(), [this, pGuard]() {
            if (!pGuard)
                return Fail(QStringLiteral("the item went before it had the focus"));
            pGuard->forceActiveFocus(Qt::OtherFocusReason);
            QTimer::singleShot(0, this, &StepRunner::Next);
        });
        return;
    } else if (sVerb == QLatin1String("session")) {
        // Sends the action and looks at no result, so a step such as "waitfor" has to follow when
        // the loaded session matters.
        AppActionCreator::GetInstance()->LoadSession(QUrl::fromLocalFile(sArgument).toString());
    } else if (sVerb == QLatin1String("action")) {
        QString sError;
        // The arguments are the rest of the raw line, so the JSON may contain blanks.
        if (!SendAction(parts.value(1), RestAfter(sStep, 2), sError))
            return Fail(sError);
    } else if (sVerb == QLatin1String("shot")) {
        if (!Grab(MainWindow(), sArgument))
            return Fail(QStringLiteral("cannot grab the main window into ") + sArgument);
    } else if (sVerb == QLatin1String("shotwindow")) {
        QObject *pFound = Find(parts.value(1));
        auto *pWindow = qobject_cast<QQuickWindow *>(pFound);
        // The name may also belong to an item, and the window that shows it is taken then.
        if (!pWindow && ItemOf(pFound))
            pWindow = ItemOf(pFound)->window();
        if (!Grab(pWindow, RestAfter(sStep, 2)))
            return Fail(QStringLiteral("cannot grab the window ") + parts.value(1));
    } else if (sVerb == QLatin1String("resize")) {
        auto *pWindow = qobject_cast<QWindow *>(Find(parts.value(1)));
        const QStringList size = parts.value(2).split(QLatin1Char('x'));
        const int nWidth = size.value(0).toInt();
        const int nHeight = size.value(1).toInt();
        // toInt() gives 0 for text that is no number, so the test for positive sizes covers that
        // too. "800x600" splits into two parts, while "800" or "800x600x2" fails on the count.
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
        // Returns without done(), so steps written after "quit" are not queued.
        return;
    } else {
        return Fail(QStringLiteral("unknown step ") + sVerb);
    }
    // Reached by the branches that finished on the spot. The next step is queued, so events that
    // this one posted are handled first.
    done();
}

} // namespace Orvo::Screenshot
