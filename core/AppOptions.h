#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace Orvo {

// Process-wide holder of the command-line options.
//
// The entry point parses the arguments once, before anything else exists, and logs them once the
// logger is installed; afterwards the map is only read. Keys are the lower-cased argument text
// before the first "=" (leading "--" kept); values are the lower-cased text after it, or the
// boolean true for an option given without "=".
class AppOptions
{
public:
    static AppOptions &GetInstance();

    AppOptions(const AppOptions &) = delete;
    AppOptions &operator=(const AppOptions &) = delete;

    // Stores every argument (the program path included) that begins with "--" and with one of the
    // known option names; everything else is dropped silently. A later argument with the same key
    // replaces the earlier value.
    void Parse(int argc, const char *const *argv, const QStringList &knownOptions);

    QVariantMap GetParsedOptions() const;

    // The value of exactly that key as lower-case text ("true" for a flag), or a null string when
    // the option was not given.
    QString GetValue(const QString &key) const;

    // One info line per option, in key order.
    void LogParsedOptions() const;

private:
    friend class TestAppOptions; // tests start every case from an empty map

    AppOptions() = default;
    ~AppOptions() = default;

    QVariantMap m_parsedOptions;
};

} // namespace Orvo
