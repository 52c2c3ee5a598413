#pragma once

// The device host (sonavik_test_device_host --control) as a child process of the step runner: it
// starts the program, reports when it has printed its "ready" line, and then sends it control
// lines, one at a time in order, each answered by exactly one line of its standard output. An
// answer that does not come in time is reported as an error to the one who asked, and the late
// answer, when it comes, is dropped (the answers stay in step with their questions). The host's
// standard error goes to this process's standard error.
//
// Failure: a program that cannot start, ends before "ready" or says nothing for 60 s is reported
// through Failed; a question while the host is not running, or one it leaves unanswered, gets an
// answer that starts with "error".
//
// Ownership: a QObject child of its user; it owns the QProcess. When it goes, the host's standard
// input closes (the host then ends by itself) and after 5 s the host is killed. Thread: the GUI
// thread; every answer is delivered from the event loop.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

namespace Orvo::Screenshot {

class DeviceHostProcess : public QObject
{
    Q_OBJECT

public:
    using Answer_t = std::function<void(const QString &sAnswer)>;

    // The program and its arguments, split as a shell splits words (QProcess::splitCommand);
    // "--control" is added when missing.
    DeviceHostProcess(const QString &sCommandLine, QObject *parent);
    ~DeviceHostProcess() override;

    // Starts the host; Ready or Failed follows. False with the reason when it runs already or the
    // command line is empty.
    bool Start(QString &sError);
    bool IsRunning() const { return m_process.state() != QProcess::NotRunning; }
    bool IsReady() const { return m_fReady; }
    // SIGKILL, and the wait for its end (5 s at most); every open question is answered with an
    // error.
    void Kill();
    // Sends one control line; then receives its answer (or "error ..." after nTimeoutMs).
    void Ask(const QString &sLine, int nTimeoutMs, const Answer_t &then);

Q_SIGNALS:
    void Ready();
    void Failed(const QString &sReason);

private:
    struct Question_t
    {
        QString sLine;
        Answer_t then;
        // Answered already (by a time-out); its answer line is dropped when it comes.
        bool fDone = false;
        QTimer *pTimer = nullptr;
    };

    void OnOutput();
    void OnFinished();
    void OnLine(const QString &sLine);
    // Answers every open question with that error.
    void AnswerAll(const QString &sError);

    QString m_sProgram;
    QStringList m_arguments;
    QProcess m_process;
    QByteArray m_buffer;
    bool m_fReady = false;
    QList<Question_t> m_questions;
    QTimer m_startTimer;
};

} // namespace Orvo::Screenshot
