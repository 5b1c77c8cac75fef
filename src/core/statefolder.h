#pragma once

#include <QString>

// The per-user folder for what the program keeps between runs that is not a setting: the backup
// of a file being saved in place, the recovery copy of an unsaved document. It holds what the
// user typed, so only the user may enter it. The program finds the user's one at start and hands
// it to what needs it; tests hand a folder of their own.
class StateFolder
{
public:
    explicit StateFolder(QString path);

    // $XDG_STATE_HOME/ktpon5, else ~/.local/state/ktpon5 (the home from the password database
    // when HOME is unset or empty); %LOCALAPPDATA%\ktpon5 on Windows. None, with an empty path,
    // when there is no such folder to start from.
    static StateFolder ofUser();

    QString path() const { return m_path; }
    // Creates the folder with mode 700 if it is missing; its path, or "" when it cannot be made.
    QString ensure() const;

private:
    QString m_path;
};
