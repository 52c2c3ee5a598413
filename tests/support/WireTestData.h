#pragma once

// Small helpers of the tests of wire formats: byte strings written as hex, and expected log lines.

#include <QByteArray>
#include <QRegularExpression>
#include <QString>
#include <QtTest>

namespace TestSupport {

// The bytes of a hex text such as "4F 76 00 0D" (spaces are passed over).
inline QByteArray Hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text));
}

// Expects one log line containing text (the message stream quotes the whole line).
inline void ExpectLog(QtMsgType type, const QString &text)
{
    QTest::ignoreMessage(type, QRegularExpression(QRegularExpression::escape(text)));
}

} // namespace TestSupport
