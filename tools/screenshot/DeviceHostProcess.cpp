/*
 * Runs a child program that answers each line written to its standard input with one line of
 * output, and pairs answers with questions purely by their order. Start launches it, and questions
 * are refused until a line beginning with "ready" has come in. After that Ask queues a question
 * and writes its line, OnOutput cuts the output into lines, and OnLine hands each line to the
 * oldest question. A question that timed out stays queued to absorb its late line. The end of the
 * process empties the queue with error answers.
 */
#include "tools/screenshot/DeviceHostProcess.h"

#include <QDebug>

namespace Orvo::Screenshot {

namespace {

constexpr int s_nStartTimeoutMs = 60000;
constexpr int s_nEndWaitMs = 5000;
const QString s_sControlOption = QStringLiteral("--control");

} // namespace

DeviceHostProcess::DeviceHostProcess(const QString &sCommandLine, QObject *parent) : QObject(parent)
{
    // An empty command line gives no words, so value(0) is an empty program name, which Start
    // refuses.
    const QStringList words = QProcess::splitCommand(sCommandLine);
    m_sProgram = words.value(0);
    m_arguments = words.mid(1);
    if (!m_arguments.contains(s_sControlOption))
        m_arguments.append(s_sControlOption);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    connect(&m_process, &QProcess::readyReadStandardOutput, this, &DeviceHostProcess::OnOutput);
    connect(&m_process, &QProcess::finished, this, &DeviceHostProcess::OnFinished);
    connect(&m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            emit Failed(QStringLiteral("the device host %1 cannot start: %2").arg(m_sProgram, m_process.errorString()));
    });
    m_startTimer.setSingleShot(true);
    m_startTimer.setInterval(s_nStartTimeoutMs);
    connect(&m_startTimer, &QTimer::timeout, this, [this]() {
        emit Failed(QStringLiteral("the device host said no \"ready\" within %1 s").arg(s_nStartTimeoutMs / 1000));
    });
}

DeviceHostProcess::~DeviceHostProcess()
{
    // The waits below can emit finished; disconnecting first keeps OnFinished from calling back
    // into users during destruction. Questions still open are never answered.
    disconnect(&m_process, nullptr, this, nullptr);
    if (m_process.state() != QProcess::NotRunning) {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(s_nEndWaitMs)) {
            qWarning() << "the device host did not end within 5 s of its input closing: killed";
            m_process.kill();
            m_process.waitForFinished(s_nEndWaitMs);
        }
    }
}

bool DeviceHostProcess::Start(QString &sError)
{
    if (m_sProgram.isEmpty()) {
        sError = QStringLiteral("no device host program named");
        return false;
    }
    if (IsRunning()) {
        sError = QStringLiteral("the device host runs already");
        return false;
    }
    m_fReady = false;
    m_buffer.clear();
    m_process.start(m_sProgram, m_arguments);
    m_startTimer.start();
    return true;
}

void DeviceHostProcess::Kill()
{
    if (IsRunning()) {
        m_process.kill();
        m_process.waitForFinished(s_nEndWaitMs);
    }
    OnFinished();
}

void DeviceHostProcess::Ask(const QString &sLine, int nTimeoutMs, const Answer_t &then)
{
    if (!m_fReady || !IsRunning()) {
        QTimer::singleShot(0, this, [then]() { then(QStringLiteral("error the device host is not running")); });
        return;
    }
    // A line break inside would reach the host as two lines, and a second answer would shift every
    // later answer by one question.
    if (sLine.contains(QLatin1Char('\n')) || sLine.contains(QLatin1Char('\r'))) {
        QTimer::singleShot(0, this, [then]() { then(QStringLiteral("error a control line holds a line break")); });
        return;
    }
    Question_t question;
    question.sLine = sLine;
    question.then = then;
    question.pTimer = new QTimer(this);
    question.pTimer->setSingleShot(true);
    QTimer *pTimer = question.pTimer;
    connect(pTimer, &QTimer::timeout, this, [this, pTimer, nTimeoutMs]() {
        for (Question_t &open : m_questions) {
            if (open.pTimer == pTimer && !open.fDone) {
                // The entry is only marked, not removed. With A and B asked and A timed out, the
                // next line still takes A off the list and is dropped, and the line after it goes
                // to B.
                open.fDone = true;
                // The callback is copied because it may call Ask, whose append can move the list's
                // entries and leave "open" dangling; for the same reason the loop ends right after
                // the call.
                const Answer_t then = open.then;
                then(QStringLiteral("error no answer within %1 ms").arg(nTimeoutMs));
                return;
            }
        }
    });
    m_questions.append(question);
    pTimer->start(nTimeoutMs);
    m_process.write(sLine.toUtf8() + '\n');
}

void DeviceHostProcess::OnOutput()
{
    m_buffer += m_process.readAllStandardOutput();
    qsizetype nEnd = 0;
    while ((nEnd = m_buffer.indexOf('\n')) >= 0) {
        const QString sLine = QString::fromUtf8(m_buffer.left(nEnd)).trimmed();
        // The line leaves the buffer before it is handled, so a callback that ends up clearing the
        // buffer does not disturb this loop.
        m_buffer.remove(0, nEnd + 1);
        OnLine(sLine);
    }
}

void DeviceHostProcess::OnLine(const QString &sLine)
{
    if (!m_fReady) {
        if (sLine.startsWith(QLatin1String("ready"))) {
            m_fReady = true;
            m_startTimer.stop();
            emit Ready();
        } else {
            qWarning().noquote() << "device host:" << sLine;
        }
        return;
    }
    if (m_questions.isEmpty()) {
        qWarning().noquote() << "device host, unasked:" << sLine;
        return;
    }
    Question_t question = m_questions.takeFirst();
    question.pTimer->deleteLater();
    if (!question.fDone)
        question.then(sLine);
}

void DeviceHostProcess::OnFinished()
{
    m_startTimer.stop();
    const bool fWasReady = m_fReady;
    // Cleared before the answers go out, so that a callback which asks again is refused instead of
    // queued for a process that has ended.
    m_fReady = false;
    m_buffer.clear();
    AnswerAll(QStringLiteral("error the device host ended"));
    if (!fWasReady && m_process.exitStatus() == QProcess::NormalExit && m_process.error() != QProcess::FailedToStart)
        emit Failed(
            QStringLiteral("the device host ended before it was ready (exit code %1)").arg(m_process.exitCode()));
}

void DeviceHostProcess::AnswerAll(const QString &sError)
{
    const QList<Question_t> questions = std::exchange(m_questions, {});
    for (const Question_t &question : questions) {
        question.pTimer->deleteLater();
        if (!question.fDone)
            question.then(sError);
    }
}

} // namespace Orvo::Screenshot
