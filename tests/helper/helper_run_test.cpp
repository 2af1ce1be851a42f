// Whole runs of the helper program's start-up: in-process runs in a child process (a gtest death
// test) that a driver thread steers through the event loop, and the built program over its pipes.
#include "fontselectorwindow.h"
#include "helper-startup.h"
#include "helper_test_support.h"
#include "smswindow.h"

#include <QApplication>
#include <QMessageBox>
#include <QProcess>
#include <QTextEdit>
#include <QTimer>
#include <gtest/gtest.h>
#include <json/json.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

const char* const kBubbleJson = R"({"bubbleBGColorA":1.0,"bubbleExpansion":8,"cornerRadius":6})";
const char* const kTextJson =
    R"({"textMessage":"hi","fontSize":24.0,"weight":5,"stretch":4,)"
    R"("textColorA":1.0,"fontFace":"Bold","emojiFont":"Noto Color Emoji"})";

std::string helperProgram() {
    return std::string(PARVELIN_BUNDLE) + "/Contents/Linux-x86-64/parvelin_qt_helper";
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream stream(text);
    std::string line;
    while (std::getline(stream, line))
        if (!line.empty())
            result.push_back(line);
    return result;
}

// Runs the step on the GUI thread once the application exists, again every 20 ms until it
// reports that it is done.
void driveOnGuiThread(std::function<bool()> step) {
    std::thread([step]() {
        while (!QCoreApplication::instance())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [step]() {
                QTimer* timer = new QTimer();
                timer->setInterval(20);
                QObject::connect(timer, &QTimer::timeout, [timer, step]() {
                    if (step()) {
                        timer->stop();
                        timer->deleteLater();
                    }
                });
                timer->start();
            },
            Qt::QueuedConnection);
    }).detach();
}

template <typename Window> Window* findWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (Window* window = dynamic_cast<Window*>(widget))
            if (window->isVisible())
                return window;
    return nullptr;
}

// The child's side of a run: input from a file, output into a file, a watchdog, then the program.
[[noreturn]] void runInChild(std::vector<std::string> arguments, const fs::path& input,
                             const fs::path& output, std::function<bool()> step) {
    alarm(60); // a run that hangs ends with SIGALRM instead of blocking the tests
    if (!std::freopen(input.c_str(), "r", stdin) || !std::freopen(output.c_str(), "w", stdout))
        std::_Exit(99);
    setenv("QT_SCALE_FACTOR", "3", 1); // an inherited value is always replaced
    driveOnGuiThread(step);
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    const int code = runParvelinHelper(static_cast<int>(arguments.size()), argv.data());
    std::fflush(stdout);
    std::fprintf(stderr, "scale=%s\n", std::getenv("QT_SCALE_FACTOR"));
    std::_Exit(code & 0xFF);
}

class HelperRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder = fs::path(::testing::TempDir()) / (std::string("helper_run_") + info->name());
        fs::create_directories(folder);
        input = folder / "input.txt";
        output = folder / "output.txt";
    }
    void TearDown() override { fs::remove_all(folder); }

    fs::path folder, input, output;
};

TEST_F(HelperRunTest, UnknownModeShowsTheCriticalBoxAndEndsWithMinusOne) {
    writeFile(input, "");
    for (const char* mode : {"advancedtextEdit", "somethingElse"}) {
        EXPECT_EXIT(runInChild({"helper", mode, PARVELIN_BUNDLE, "host"}, input, output,
                               []() {
                                   auto* box = dynamic_cast<QMessageBox*>(
                                       QApplication::activeModalWidget());
                                   if (!box)
                                       return false;
                                   if (box->icon() == QMessageBox::Critical &&
                                       box->text().startsWith("Invalid argument passed to "
                                                              "parvalin_qt_helper"))
                                       std::fprintf(stderr, "critical box shown\n");
                                   box->reject();
                                   return true;
                               }),
                    ::testing::ExitedWithCode(255), "critical box shown")
            << mode;
        EXPECT_EQ(readFile(output), "");
    }
}

TEST_F(HelperRunTest, MissingArgumentsAreTreatedAsAnUnknownMode) {
    writeFile(input, "");
    EXPECT_EXIT(runInChild({"helper", "fontSelectorButton"}, input, output,
                           []() {
                               QWidget* box = QApplication::activeModalWidget();
                               if (box)
                                   box->close();
                               return box != nullptr;
                           }),
                ::testing::ExitedWithCode(255), "");
}

TEST_F(HelperRunTest, ScaleFactorFromTheConfiguration) {
    writeFile(input, "");
    const fs::path bundle = folder / "bundle";
    writeFile(bundle / "Contents/Resources/json/config.json", R"({"qtScaleFactor":1.5})");
    auto closeBox = []() {
        QWidget* box = QApplication::activeModalWidget();
        if (box)
            box->close();
        return box != nullptr;
    };
    EXPECT_EXIT(runInChild({"helper", "x", bundle.string(), "host"}, input, output, closeBox),
                ::testing::ExitedWithCode(255), "scale=1\\.500000");
    // Not a number, or a factor outside 0.25 to 8 (0.000000 when printed, negative, huge).
    for (const char* value : {"\"large\"", "0", "1e-300", "-2", "0.2", "8.5", "20"}) {
        writeFile(bundle / "Contents/Resources/json/config.json",
                  std::string("{\"qtScaleFactor\":") + value + "}");
        EXPECT_EXIT(runInChild({"helper", "x", bundle.string(), "host"}, input, output, closeBox),
                    ::testing::ExitedWithCode(255), "scale=1\\.000000")
            << value;
    }
    writeFile(bundle / "Contents/Resources/json/config.json", R"({"qtScaleFactor":8})");
    EXPECT_EXIT(runInChild({"helper", "x", bundle.string(), "host"}, input, output, closeBox),
                ::testing::ExitedWithCode(255), "scale=8\\.000000");
    // No config.json at all: the built-in configuration has no scale factor.
    EXPECT_EXIT(
        runInChild({"helper", "x", (folder / "none").string(), "host"}, input, output, closeBox),
        ::testing::ExitedWithCode(255), "scale=1\\.000000");
}

TEST_F(HelperRunTest, FontChooserReadsTheTextRecordAndWritesOneLine) {
    // The text JSON broken over several lines still parses as one text.
    writeFile(input, "{\"textMessage\":\"hi\",\n\"fontFace\":\"Bold\"}\n\n__END__TEXT_JSON__\n"
                     "ignored after the marker\n");
    EXPECT_EXIT(runInChild({"helper", "fontSelectorButton", PARVELIN_BUNDLE, "host"}, input, output,
                           []() {
                               FontSelectorWindow* window = findWindow<FontSelectorWindow>();
                               if (!window)
                                   return false;
                               window->saveAndExitPressed();
                               return true;
                           }),
                ::testing::ExitedWithCode(0), "");
    const std::vector<std::string> written = lines(readFile(output));
    ASSERT_EQ(written.size(), 1u);
    Json::Value result;
    ASSERT_TRUE(Json::Reader().parse(written[0], result));
    EXPECT_EQ(result["fontFamily"].asInt(), 0);
    for (const char* key : {"fontFace", "weight", "italics", "stretch"})
        EXPECT_TRUE(result.isMember(key)) << key;
}

TEST_F(HelperRunTest, EditorAppliesLiveBundlesAndWritesLinesPerTextChange) {
    std::string stream = std::string(kBubbleJson) + "\n\n__END__BUBBLE_JSON__\n" + kTextJson +
                         "\n\n__END__TEXT_JSON__\n";
    // A live update: a new bubble colour, a new size and a message that must not replace the box.
    stream += R"({"bubbleBGColorA":0.5,"bubbleExpansion":8})"
              "\n__END__BUBBLE_JSON__\n"
              R"({"textMessage":"from the plug-in","fontSize":40.0,"emojiFont":"DejaVu Sans"})"
              "\n__END__TEXT_JSON__"; // the input ends with the marker, without its line feed
    writeFile(input, stream);
    EXPECT_EXIT(runInChild({"helper", "advancedTextEdit", PARVELIN_BUNDLE, "host"}, input, output,
                           []() {
                               SmsWindow* window = findWindow<SmsWindow>();
                               if (!window || window->currentTextBundle().fontSize != 40.0)
                                   return false; // wait for the live update
                               if (window->currentBubbleBundle().bubbleBGColorA == 0.5 &&
                                   window->messageBox()->toPlainText() == "hi")
                                   std::fprintf(stderr, "live update applied\n");
                               window->messageBox()->insertPlainText("!");
                               window->close();
                               return true;
                           }),
                ::testing::ExitedWithCode(0), "live update applied");
    const std::vector<std::string> written = lines(readFile(output));
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[0], written[1]);
    Json::Value result;
    ASSERT_TRUE(Json::Reader().parse(written[0], result));
    EXPECT_EQ(result["msg"].asString(), "!hi"); // the cursor starts at the front
    EXPECT_EQ(result["emojiFont"].asString(), "DejaVu Sans");
}

TEST_F(HelperRunTest, RecordsNestedTooDeeplyAreIgnored) {
    const std::string nested = std::string(1100, '[') + std::string(1100, ']');
    // Both first records, then a live bubble, then a live text that does parse.
    writeFile(input, nested + "\n__END__BUBBLE_JSON__\n" + nested + "\n__END__TEXT_JSON__\n" +
                         nested + "\n__END__BUBBLE_JSON__\n" + R"({"fontSize":40.0})" +
                         "\n__END__TEXT_JSON__\n");
    EXPECT_EXIT(runInChild({"helper", "advancedTextEdit", PARVELIN_BUNDLE, "host"}, input, output,
                           []() {
                               SmsWindow* window = findWindow<SmsWindow>();
                               if (!window || window->currentTextBundle().fontSize != 40.0)
                                   return false;
                               std::fprintf(stderr, "live update applied\n");
                               window->close();
                               return true;
                           }),
                ::testing::ExitedWithCode(0), "live update applied");
}

TEST_F(HelperRunTest, EditorFirstReadingStopsAtTheSecondMarker) {
    // The text marker comes first: later lines stay with the bubble until its marker arrives.
    writeFile(input,
              std::string("__END__TEXT_JSON__\n") + kBubbleJson + "\n__END__BUBBLE_JSON__\n");
    EXPECT_EXIT(runInChild({"helper", "advancedTextEdit", PARVELIN_BUNDLE, "host"}, input, output,
                           []() {
                               SmsWindow* window = findWindow<SmsWindow>();
                               if (!window)
                                   return false;
                               if (window->currentBubbleBundle().cornerRadius == 6)
                                   std::fprintf(stderr, "bubble read\n");
                               window->close();
                               return true;
                           }),
                ::testing::ExitedWithCode(0), "bubble read");
    EXPECT_EQ(readFile(output), "");
}

TEST(HelperInput, MarkerEndingTheInputWithoutLineFeedIsComplete) {
    const struct {
        std::string input;
        bool complete;
    } pairs[] = {
        {"b\n__END__BUBBLE_JSON__\nt\n__END__TEXT_JSON__", true},
        {"__END__TEXT_JSON__\nb\n__END__BUBBLE_JSON__", true},
        {"b\n__END__BUBBLE_JSON__\nt\n__END__TEXT_JSON", false},
        {"b\n__END__BUBBLE_JSON__\nt\n", false},
    };
    for (const auto& c : pairs) {
        std::istringstream input(c.input);
        std::string bubbleText, textText;
        EXPECT_EQ(readFirstBundlePair(input, bubbleText, textText), c.complete) << c.input;
        EXPECT_EQ(bubbleText, "b") << c.input;
    }
    std::istringstream text("{\n}\n__END__TEXT_JSON__");
    std::string textText;
    EXPECT_TRUE(readTextBundle(text, textText));
    EXPECT_EQ(textText, "{}");
    std::istringstream cut("{}\n__END__TEXT_");
    EXPECT_FALSE(readTextBundle(cut, textText));
}

TEST(HelperPalette, TooltipTextIsBlackOnTheWhiteBase) {
    const QPalette palette = getQTColorPalette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        EXPECT_EQ(palette.color(group, QPalette::ToolTipBase), QColor(Qt::white)) << group;
        EXPECT_EQ(palette.color(group, QPalette::ToolTipText), QColor(Qt::black)) << group;
    }
}

// The built program over its pipes.
class HelperProcessTest : public ::testing::Test {
protected:
    void SetUp() override { testApplication(); }

    // Starts the program, writes the input, closes its standard input and waits for the end.
    // Returns false (after killing it) when it does not end within 30 s.
    bool run(const QStringList& arguments, const std::string& inputText) {
        process.setProgram(QString::fromStdString(helperProgram()));
        process.setArguments(arguments);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        process.setProcessEnvironment(environment);
        process.start();
        if (!process.waitForStarted(30000))
            return false;
        process.write(inputText.data(), static_cast<qint64>(inputText.size()));
        process.closeWriteChannel();
        if (process.waitForFinished(30000))
            return true;
        process.kill();
        process.waitForFinished(5000);
        return false;
    }

    QProcess process;
};

TEST_F(HelperProcessTest, InputEndingBeforeTheRecordsAreCompleteEndsTheProgramAndSaysWhy) {
    const std::string ended = "parvelin_qt_helper: standard input ended before ";
    const std::string both = "\"__END__BUBBLE_JSON__\" and \"__END__TEXT_JSON__\" arrived\n";
    const std::string bubble = "\"__END__BUBBLE_JSON__\" arrived\n";
    const std::string text = "\"__END__TEXT_JSON__\" arrived\n";
    const struct {
        const char* mode;
        std::string input;
        std::string error; // after `ended`
    } cases[] = {
        {"advancedTextEdit", "", both},
        {"advancedTextEdit", std::string("\x01\xff\xfe\0garbage\n\x80", 13), both},
        {"advancedTextEdit", R"({"bubbleBGColorA":1.0,)", both},
        {"advancedTextEdit", std::string(kBubbleJson) + "\n__END__BUBBLE_JSON__\n" + kTextJson,
         text},
        {"advancedTextEdit", "{\"cut\":\n__END__BUBBLE_JSON__\n{}\n",
         "\"__END__TEXT_JSON__\" arrived; the bubble record before \"__END__BUBBLE_JSON__\" did "
         "not parse\n"},
        {"advancedTextEdit", "__END__TEXT_JSON__\n{}\n", bubble},
        {"fontSelectorButton", std::string(kTextJson) + "\n__END__BUBBLE_JSON__\n", text},
        {"fontSelectorButton", std::string(kTextJson) + "\n__END__TEXT_JSO", text}, // cut marker
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.input);
        ASSERT_TRUE(run({c.mode, PARVELIN_BUNDLE, "host"}, c.input));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 1);
        EXPECT_TRUE(process.readAllStandardOutput().isEmpty());
        EXPECT_EQ(process.readAllStandardError().toStdString(), ended + c.error);
    }
}

} // namespace
