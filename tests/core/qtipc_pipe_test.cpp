#include "qtipc-pipe.h"
#include "qtipc.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

QCoreApplication& qtApp() {
    static int argc = 0;
    static std::unique_ptr<QCoreApplication> app(
        QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, nullptr));
    return *QCoreApplication::instance();
}

std::string readFile(const QString& path) {
    std::ifstream in(path.toStdString(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

BubbleParamsBundle sampleBubble() {
    BubbleParamsBundle bubble{};
    createTailDeltaCells(bubble);
    bubble.positionX = 120;
    bubble.bubbleBGColorR = 0.25;
    bubble.cornerRadius = 14;
    return bubble;
}

TextParamsBundle sampleText() {
    TextParamsBundle text;
    text.textMessage = "Hello\nthere \xF0\x9F\x98\x80";
    text.attrList = "0 5 weight bold";
    text.fontSize = 48;
    text.emojiFont = "Noto Color Emoji";
    return text;
}

// Runs the stand-in helper in `mode`, lets `write` feed it, closes its input and returns what it
// received.
template <typename Write> std::string bytesReceivedByStandin(const char* mode, Write write) {
    qtApp();
    QTemporaryDir dir;
    EXPECT_TRUE(dir.isValid());
    QProcess process;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert("PARVELIN_STANDIN_DIR", dir.path());
    environment.insert("PARVELIN_STANDIN_SCRIPT", dir.path() + "/script.txt");
    std::ofstream((dir.path() + "/script.txt").toStdString()) << "read-eof\n";
    process.setProcessEnvironment(environment);
    process.start(PARVELIN_HELPER_STANDIN, {mode, "/bundle", "TestHost"});
    EXPECT_TRUE(process.waitForStarted(30000));
    write(&process);
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(30000));
    return readFile(dir.path() + "/input.txt");
}

} // namespace

TEST(HelperPipeWriters, PairReachesHelperAsJsonEmptyLineAndMarkerEach) {
    const BubbleParamsBundle bubble = sampleBubble();
    const TextParamsBundle text = sampleText();
    const std::string received = bytesReceivedByStandin(
        "advancedTextEdit", [&](QProcess* p) { writeBundlesToChild(p, bubble, text); });

    const std::string bubbleLine = getBubbleParamsJSONStr(bubble);
    const std::string textLine = getTextParamsJSONStr(text);
    EXPECT_EQ(received,
              bubbleLine + "\n__END__BUBBLE_JSON__\n" + textLine + "\n__END__TEXT_JSON__\n");

    const std::vector<std::string> expected = {
        bubbleLine.substr(0, bubbleLine.size() - 1), "", "__END__BUBBLE_JSON__",
        textLine.substr(0, textLine.size() - 1),     "", "__END__TEXT_JSON__"};
    EXPECT_EQ(splitLines(received), expected);
}

TEST(HelperPipeWriters, FontChooserGetsTheTextRecordAlone) {
    const TextParamsBundle text = sampleText();
    const std::string received = bytesReceivedByStandin(
        "fontSelectorButton", [&](QProcess* p) { writeTextBundleToChild(p, text); });
    EXPECT_EQ(received, getTextParamsJSONStr(text) + "\n__END__TEXT_JSON__\n");
}

TEST(HelperPipeWriters, ProcessThatIsNotRunningIsIgnored) {
    qtApp();
    QProcess neverStarted;
    writeBundlesToChild(&neverStarted, sampleBubble(), sampleText());
    writeTextBundleToChild(nullptr, sampleText());
    EXPECT_EQ(neverStarted.state(), QProcess::NotRunning);
}
