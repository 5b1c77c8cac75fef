#pragma once

#include <QString>

// The per-user folder for what the program keeps between runs that is not a setting: the backup
// of a file being saved in place, the recovery copy of an unsaved document. It holds what the
// user typed, and what a start-up names and offers to restore, so only the user may enter it. The
// program finds the user's one at start and hands it to what needs it; tests hand a folder of
// their own.
class StateFolder
{
public:
    explicit StateFolder(QString path);

    // $XDG_STATE_HOME/ktpon5, else ~/.local/state/ktpon5 (the home from the password database
    // when HOME is unset or empty); %LOCALAPPDATA%\ktpon5 on Windows. None, with an empty path,
    // when there is no such folder to start from.
    static StateFolder ofUser();

    QString path() const { return m_path; }
    // Creates the folder with mode 700 if it is missing; its path when it is the user's own, ""
    // when it cannot be made or is refused.
    QString ensure() const;
    // Its path when it is there and the user's own, "" when it is missing or refused.
    QString existing() const;
    // Whether the folder is there but not for the program to use: only a folder that belongs to
    // the user (through no link but the user's own or root's) and that nobody else may enter is
    // used. The user's own folder that others may enter is closed to them first (777 becomes 700).
    bool refused() const;

private:
    enum class Standing { Missing, Own, Refused };
    Standing standing() const;

    QString m_path;
};
