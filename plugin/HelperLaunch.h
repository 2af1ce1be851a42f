#pragma once

#include "ChildOutputLineBuffer.h"

#include <QString>
#include <QStringList>

#include <string>

class ParvelinOFXPlugin;
class QCoreApplication;
class QEventLoop;
class QProcess;
class QThread;
class QTimer;

// True when the host name, lower-cased byte by byte, contains "vegas".
bool isVegasHost(const std::string& hostName);

// The helper-program run of one effect instance: starts parvelin_qt_helper for one of the two
// editor buttons, writes the parameter records to it, applies every result line it prints and,
// while the text editor is open, re-sends the records every 100 ms after a parameter changed.
// At most one run is live at a time. All Qt objects of a run live on the thread that launched it.
class HelperLaunch {
public:
    explicit HelperLaunch(ParvelinOFXPlugin& plugin);
    // Ends a live run first (the helper program is killed), so no handler outlives the instance.
    ~HelperLaunch();
    HelperLaunch(const HelperLaunch&) = delete;
    HelperLaunch& operator=(const HelperLaunch&) = delete;

    // Starts a run for the button parameter `buttonName` with records read at `time`. Returns
    // false, doing nothing, when a run is live. In exec mode it returns once the helper has ended.
    bool launch(const std::string& buttonName, double time);

    bool isRunLive() const { return helperApp || helperProcess; }
    // The parameter name of the button that started the last run.
    const std::string& lastButtonName() const { return lastButton; }
    // A text-editor run with its re-send timer exists.
    bool isTextEditorRunLive() const;
    void markEditorDirty() { editorDirty = true; }
    // Reports again that a result line was dropped during the last launch call: for the change
    // handler, which clears the persistent message after the launch (and after each change the
    // results make during it).
    void repostDroppedResultNotice();
    bool isEditorDirty() const { return editorDirty; }

private:
    bool startHelperProcess(const QString& program, const QStringList& arguments);
    void startResending(double time);
    void stopResending();
    void onTextEditChildFinished(bool execMode);
    void onFontSelectorChildFinished(bool execMode);
    void onTextEditChildOutput(bool keyAtTimeOne);
    void onFontSelectorChildOutput();
    void resendBundlesIfDirty(double time);
    void reportDroppedResultLine();
    template <typename ApplyLine> void takeChildOutput(ApplyLine apply);
    void endRun(bool execMode);
    void endLiveRun();

    ParvelinOFXPlugin& plugin;
    QCoreApplication* helperApp = nullptr;
    QProcess* helperProcess = nullptr;
    std::string lastButton;
    QThread* resendThread = nullptr;
    QTimer* resendTimer = nullptr;
    bool editorDirty = false;
    // The launch's own event loop in exec mode; the end of the run quits only this loop.
    QEventLoop* runLoop = nullptr;
    ChildOutputLineBuffer childOutput;
    bool launching = false;           // inside launch()
    bool droppedDuringLaunch = false; // a result line was dropped while launching
};
