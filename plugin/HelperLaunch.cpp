#include "HelperLaunch.h"

#include "ModuleValues.h"
#include "ParameterLimits.h"
#include "ParvelinOFXPlugin.h"
#include "misc-bundle.h"
#include "ofxMessage.h"
#include "qtipc-parse.h"
#include "qtipc-pipe.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QThread>
#include <QTimer>

#include <cctype>
#include <string>

namespace {

constexpr int helperStartWaitMs = 30000;
constexpr int resendIntervalMs = 100;
constexpr int helperKillWaitMs = 30000;

const std::string textEditButton = "advancedTextEdit";
const std::string fontSelectorButton = "fontSelectorButton";

// The application object of the helper runs: the process's own when there is one (the host's
// or one made by an earlier run), otherwise one made here. The one made here is never destroyed:
// the module stays loaded until the process ends, and Qt cannot take an application object
// down from the exit handlers.
QCoreApplication* helperApplication() {
    if (QCoreApplication* existing = QCoreApplication::instance())
        return existing;
    static int argumentCount = 0;
    static QCoreApplication* const made = new QCoreApplication(argumentCount, nullptr);
    return made;
}

// UTF-8 bytes read from the helper, with invalid sequences replaced by U+FFFD.
std::string validUtf8(const std::string& bytes) {
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size())).toUtf8().toStdString();
}

QString fromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

} // namespace

bool isVegasHost(const std::string& hostName) {
    std::string lower = hostName;
    for (char& c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return lower.find("vegas") != std::string::npos;
}

HelperLaunch::HelperLaunch(ParvelinOFXPlugin& plugin) : plugin(plugin) {}

HelperLaunch::~HelperLaunch() {
    endLiveRun();
}

bool HelperLaunch::isTextEditorRunLive() const {
    return lastButton == textEditButton && resendThread != nullptr;
}

bool HelperLaunch::launch(const std::string& buttonName, double time) {
    if (isRunLive())
        return false;
    launching = true;
    struct LaunchEnd {
        bool& launching;
        ~LaunchEnd() { launching = false; }
    } launchEnd{launching};
    // Started by its absolute path with an argument list; no shell is involved.
    const QString program = QFileInfo(fromUtf8(getQtHelperBinPath(bundleRoot))).absoluteFilePath();
    helperApp = helperApplication();
    const std::string hostName = OFX::getImageEffectHostDescription()->hostName;
    const bool execMode = getExecQtAppConfig(pluginConfig, hostName);
    const QStringList arguments{fromUtf8(buttonName), fromUtf8(bundleRoot), fromUtf8(hostName)};

    helperProcess = new QProcess();
    helperProcess->setProcessChannelMode(QProcess::SeparateChannels);
    helperProcess->setReadChannel(QProcess::StandardOutput);
    lastButton = buttonName;
    childOutput = ChildOutputLineBuffer();
    // Handlers may run inside the writes below (the helper can print or end while Qt waits for
    // it to read); a finished handler clears helperApp, and in the other mode also
    // helperProcess, whose object this guard keeps track of.
    const QPointer<QProcess> process = helperProcess;

    if (buttonName == textEditButton) {
        const BubbleParamsBundle bubble = plugin.getBubbleParamsBundle(time);
        const TextParamsBundle text = plugin.getTextParamsBundle(time);
        const bool keyAtTimeOne = isVegasHost(hostName);
        QObject::connect(helperProcess, &QProcess::finished, helperProcess,
                         [this, execMode] { onTextEditChildFinished(execMode); });
        QObject::connect(helperProcess, &QProcess::readyReadStandardOutput, helperProcess,
                         [this, keyAtTimeOne] { onTextEditChildOutput(keyAtTimeOne); });
        if (!startHelperProcess(program, arguments))
            return true;
        writeBundlesToChild(helperProcess, bubble, text);
        if (helperApp) // not ended by a finished handler during the writes
            startResending(time);
    } else {
        const TextParamsBundle text = plugin.getTextParamsBundle(time);
        QObject::connect(helperProcess, &QProcess::finished, helperProcess,
                         [this, execMode] { onFontSelectorChildFinished(execMode); });
        QObject::connect(helperProcess, &QProcess::readyReadStandardOutput, helperProcess,
                         [this] { onFontSelectorChildOutput(); });
        if (!startHelperProcess(program, arguments))
            return true;
        writeTextBundleToChild(helperProcess, text);
    }

    if (execMode && helperApp) {
        QEventLoop loop;
        runLoop = &loop;
        loop.exec();
        runLoop = nullptr;
    }
    // In exec mode, and whenever the helper ended while the records were written, the run is
    // over here: release its objects now, outside every handler of the run.
    if (execMode || !helperApp) {
        delete process.data();
        delete resendThread;
        helperApp = nullptr;
        helperProcess = nullptr;
        resendThread = nullptr;
        resendTimer = nullptr;
    }
    return true;
}

bool HelperLaunch::startHelperProcess(const QString& program, const QStringList& arguments) {
    helperProcess->start(program, arguments, QIODevice::ReadWrite);
    if (helperProcess->waitForStarted(helperStartWaitMs))
        return true;
    // The program is missing or cannot run: nothing was written and no handler ran; the run ends
    // here so that both buttons work again.
    QObject::disconnect(helperProcess, nullptr, nullptr, nullptr);
    delete helperProcess;
    helperProcess = nullptr;
    helperApp = nullptr;
    return false;
}

void HelperLaunch::startResending(double time) {
    resendThread = new QThread();
    resendTimer = new QTimer(resendThread);
    resendTimer->setInterval(resendIntervalMs);
    QObject::connect(resendTimer, &QTimer::timeout, resendTimer,
                     [this, time] { resendBundlesIfDirty(time); });
    resendThread->start(QThread::InheritPriority);
    resendTimer->start();
}

void HelperLaunch::stopResending() {
    if (resendTimer) {
        QObject::disconnect(resendTimer, nullptr, nullptr, nullptr);
        if (resendTimer->isActive())
            resendTimer->stop();
    }
    if (resendThread && resendThread->isRunning()) {
        resendThread->quit();
        resendThread->wait();
    }
}

void HelperLaunch::resendBundlesIfDirty(double time) {
    if (!editorDirty || !helperProcess)
        return;
    // Cleared before the records are read, so that a change reported while they are written
    // (the editor's own output included) is sent at the next tick.
    editorDirty = false;
    writeBundlesToChild(helperProcess, plugin.getBubbleParamsBundle(time),
                        plugin.getTextParamsBundle(time));
}

template <typename ApplyLine> void HelperLaunch::takeChildOutput(ApplyLine apply) {
    const QByteArray bytes = helperProcess->readAllStandardOutput();
    const std::size_t droppedBefore = childOutput.droppedLineCount();
    const std::vector<std::string> lines =
        childOutput.appendAndTakeLines(std::string(bytes.constData(), size_t(bytes.size())));
    for (const std::string& line : lines) {
        if (!line.empty())
            apply(validUtf8(line));
    }
    if (childOutput.droppedLineCount() != droppedBefore) {
        // After the lines, as applying them clears the persistent message; the change handler
        // that runs the launch clears it once more when the launch returns.
        reportDroppedResultLine();
        if (launching)
            droppedDuringLaunch = true;
    }
}

void HelperLaunch::reportDroppedResultLine() {
    plugin.setPersistentMessage(
        kOfxMessageWarning, "",
        "A result of the helper program was longer than " +
            std::to_string(ChildOutputLineBuffer::kDefaultMaxLineBytes / (1024 * 1024)) +
            " MB and was ignored.",
        false);
}

void HelperLaunch::repostDroppedResultNotice() {
    if (!droppedDuringLaunch)
        return;
    reportDroppedResultLine();
    // Changes the results make during the launch come here too; the one after it is the last.
    if (!launching)
        droppedDuringLaunch = false;
}

void HelperLaunch::onTextEditChildOutput(bool keyAtTimeOne) {
    takeChildOutput([&](const std::string& line) {
        qtParseTextEditChildOutput(plugin.textMessageParam, plugin.attrListParam,
                                   plugin.emojiFontParam, line, keyAtTimeOne);
    });
}

void HelperLaunch::onFontSelectorChildOutput() {
    takeChildOutput([&](const std::string& line) {
        qtParseFontSelectorChildOutput(plugin.fontFamilyParam, plugin.fontFaceParam,
                                       plugin.weightParam, plugin.italicsParam,
                                       plugin.fontStretchParam, line, limitedChoice);
    });
}

void HelperLaunch::onTextEditChildFinished(bool execMode) {
    stopResending();
    endRun(execMode);
}

void HelperLaunch::onFontSelectorChildFinished(bool execMode) {
    endRun(execMode);
}

void HelperLaunch::endRun(bool execMode) {
    QObject::disconnect(helperProcess, nullptr, nullptr, nullptr);
    helperProcess->terminate();
    if (helperApp) {
        if (runLoop)
            runLoop->quit();
        helperApp = nullptr;
    }
    if (execMode)
        return; // the launch releases the run once its event loop has returned
    // Released once the signal that got here has been delivered.
    helperProcess->deleteLater();
    if (resendThread)
        resendThread->deleteLater();
    helperProcess = nullptr;
    resendThread = nullptr;
    resendTimer = nullptr;
}

void HelperLaunch::endLiveRun() {
    stopResending();
    if (helperProcess) {
        QObject::disconnect(helperProcess, nullptr, nullptr, nullptr);
        if (helperProcess->state() != QProcess::NotRunning) {
            helperProcess->kill();
            helperProcess->waitForFinished(helperKillWaitMs);
        }
    }
    if (runLoop)
        runLoop->quit();
    delete helperProcess;
    delete resendThread;
    helperApp = nullptr;
    helperProcess = nullptr;
    resendThread = nullptr;
    resendTimer = nullptr;
}
