#pragma once

#include <QString>

#include <atomic>

namespace Orvo {

// The external maintenance tool beside the application executable, which looks for an update
// ("--checkupdates") and installs one ("--updater").
//
// Its file name is a build setting; an empty name means that the build has no tool, and then
// neither operation starts anything or logs anything. A value type without state beyond the file
// name: copies may run on any thread (the update check runs on a worker thread and blocks it while
// the tool runs, at most until its time-out or until its stop flag is raised, which the program
// raises when it ends).
class MaintenanceTool
{
public:
    // The longest wait for the update check, in milliseconds.
    static constexpr int s_nCheckTimeoutMs = 30000;
    // How often the update check looks at its stop flag while it waits for the tool.
    static constexpr int s_nStopSliceMs = 50;

    // The tool of this build (the build setting SONAVIK_MAINTENANCE_TOOL).
    MaintenanceTool();
    // A tool of that file name, looked up in the folder of the application executable (an absolute
    // path is taken as it is).
    explicit MaintenanceTool(const QString &sFileName);

    QString GetFileName() const { return m_sFileName; }
    // The tool's path; empty when the build has no tool.
    QString GetPath() const;

    // Runs the tool's update check and waits for it at most nTimeoutMs. True when the tool ended
    // normally with exit code 0 and printed something (the update it found). With a temporary
    // repository, the tool is asked to look there. Every failure (no tool, a missing file, a start
    // failure, a time-out, a crash or a non-zero exit code) gives false, all but the first with a
    // warning. The check stops on the background pool's stop flag, which is raised when the program
    // ends (Utils::BackgroundStopRequested).
    bool CheckForUpdates(const QString &sTempRepository, int nTimeoutMs = s_nCheckTimeoutMs) const;
    // The same with a stop flag of the caller's. When fStop is raised, the check ends the tool within
    // s_nStopSliceMs and gives false with an info message; a flag raised before the start starts
    // nothing and logs nothing.
    bool CheckForUpdates(const QString &sTempRepository, int nTimeoutMs, const std::atomic<bool> &fStop) const;

    // Starts the tool's installer as a detached process; whether it started.
    bool StartUpdater() const;

private:
    // The path when the tool exists; otherwise a warning (when the build has a tool) and empty.
    QString ExistingPath() const;

    QString m_sFileName;
};

} // namespace Orvo
