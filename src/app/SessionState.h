#pragma once

#include <string>

#include "NetFailureTexts.h"

namespace updatedeck {

// What the windows hand to each other: the program folder, the serial number being served, the
// signed-in account, the card and the connected scanner.
//
// The session belongs to the GUI thread (the command line's only thread). A window's blocking
// step may lend it to the one worker that runs the step (RunWithoutInput): the window takes no
// input meanwhile, and the GUI thread touches the session only inside the calls that worker
// makes to it and waits for, so every access is ordered by those calls and the final join.
// Threads that run beside a window (history prefetch, download run, initialising window) never
// see the session: they work on copies taken on the GUI thread (CatalogueSession,
// DownloadRunSetup, the run's own SessionState). A check that runs on a worker without needing
// the session returns what it found and the GUI thread applies it (LoginPresence::Apply).
struct SessionState {
    // Set at start-up before any thread starts, read-only afterwards.
    std::string appDir;
    // GUI thread: Check's preparation; the login worker while Check runs (a serial without
    // an account).
    std::string serialNo;
    // GUI thread only: Check's preparation; the main window's device checks empty it.
    std::string serialText;
    std::string languageName;
    // GUI thread: the login window, Check's preparation, the password prompt, the account
    // window; the login worker while Check runs (the scanner's password, a new account).
    std::string loginPassword;
    // GUI thread only: Check's preparation, the card chooser, the account window.
    std::string cardDrive;
    // The login worker while Check runs (the owner's answer, the account requests) and the
    // account window's worker; the GUI thread reads them after the login.
    std::string userName;
    std::string userId;
    std::string token;
    // GUI thread: the login window's presence checks (applied after the check has returned),
    // its serial box, the main window's device checks. The login worker reads them.
    bool deviceConnected = false;
    std::string deviceSerialNo;
    std::string devicePassword;
    // Read once at start-up (or by the command line's sign-in before its worker), read-only
    // afterwards.
    NetFailureTexts netFailureTexts;
};

}  // namespace updatedeck
