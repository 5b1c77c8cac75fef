#pragma once

#include "core/recoverykeeper.h"

#include <QObject>

class Form1;

// Keeps the recovery copy of the document while it is modified, and gives back at start-up what
// programs that ended without saving left. The copy goes when the document is no longer
// modified and when the program ends normally, that is after the user has saved the document or
// chosen to drop it; a crash, a kill or a power cut leaves it. A child of the main window.
class RecoveryCommands : public QObject
{
    Q_OBJECT
public:
    RecoveryCommands(Form1 &form, const StateFolder &state, RecoveryKeeper::Timing timing);
    ~RecoveryCommands() override;

    // A step of start-up, before the command-line file: names the damaged copies, then asks about
    // each left copy, newest first, until one is restored.
    void offerLeftCopies();

private:
    enum class Answer { Restored, Gone, Kept }; // Gone: removed, or taken by another program
    Answer offer(const LeftCopy &left);
    // Removes a copy that was offered; says so when its folder keeps it.
    void removeOffered(const QString &path);
    void restore(const RecoveryCopy &copy);
    RecoveryKeeper::Taken document() const;

    Form1 &m_form;
    StateFolder m_state;
    RecoveryKeeper m_keeper;
    QString m_stuckCopy; // a restored copy that its folder kept from being taken
};

// Makes the recovery commands, which keep the copy as the document changes, and connects the
// offer to start-up.
void connectRecoveryCommands(Form1 &form, const StateFolder &state, RecoveryKeeper::Timing timing);
