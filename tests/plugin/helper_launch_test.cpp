#include "TestHost.h"
#include "standin_bundle.h"

#include "ofxImageEffect.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>
#include <json/json.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

using namespace ofxtest;

namespace {

const char* const kContext = kOfxImageEffectContextGeneral;

// Handles the Qt events of the test's thread (where the plug-in's helper runs live when it does
// not wait for them itself) until `done` holds; false after 30 s.
template <typename Done> bool pumpUntil(Done done) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > 30000)
            return false;
        if (QCoreApplication::instance()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        QThread::msleep(5);
    }
    return true;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        result.push_back(line);
    return result;
}

Json::Value parse(const std::string& text) {
    Json::Value root;
    EXPECT_TRUE(Json::Reader().parse(text, root)) << text;
    return root;
}

int count(const std::vector<std::string>& all, const std::string& line) {
    return int(std::count(all.begin(), all.end(), line));
}

HostOptions hostNamed(const std::string& name) {
    HostOptions options;
    options.hostName = name;
    return options;
}

// A bundle with the stand-in helper, a host that loaded it and one instance.
struct LaunchSetup {
    explicit LaunchSetup(bool execMode, HostOptions options = {}, bool withHelper = true)
        : bundle(StandinBundle::config(execMode), withHelper), host(bundle.path(), options),
          instance(host.createInstance(kContext)) {}

    // Presses `button` until the helper has been started `count` times in all: presses during a
    // live run are ignored, so this also waits for the previous run to end. False after 30 s.
    bool pressUntilStarts(const std::string& button, size_t count) {
        return pumpUntil([&] {
            if (bundle.starts().size() < count)
                instance.pressButton(button);
            return bundle.starts().size() >= count;
        });
    }

    StandinBundle bundle;
    TestHost host;
    Instance instance;
};

} // namespace

TEST(HelperLaunch, TextEditorGetsOnePairAndExecModeReturnsAfterTheHelperExits) {
    LaunchSetup run(true);
    run.bundle.setScript({"sleep 200", "touch " + run.bundle.marker("exited"), "exit 0"});
    run.instance.setParam("textMessage", "Hello there");
    run.instance.setParam("fontSize", 61.0);
    run.instance.pressButton("advancedTextEdit");

    EXPECT_TRUE(run.bundle.hasMarker("exited"));
    ASSERT_EQ(run.bundle.starts().size(), 1u);
    EXPECT_EQ(
        run.bundle.starts()[0],
        (std::vector<std::string>{"advancedTextEdit", run.bundle.path(), "org.parvelin.TestHost"}));
    const std::vector<std::string> received = lines(run.bundle.received());
    ASSERT_EQ(received.size(), 6u);
    EXPECT_EQ(received[1], "");
    EXPECT_EQ(received[2], "__END__BUBBLE_JSON__");
    EXPECT_EQ(received[4], "");
    EXPECT_EQ(received[5], "__END__TEXT_JSON__");
    const Json::Value bubble = parse(received[0]);
    EXPECT_EQ(bubble.size(), 69u);
    const Json::Value text = parse(received[3]);
    EXPECT_EQ(text.size(), 73u);
    EXPECT_EQ(text["textMessage"].asString(), "Hello there");
    EXPECT_EQ(text["fontSize"].asDouble(), 61.0);
    EXPECT_EQ(run.bundle.received().back(), '\n');

    // The run is over: the next press starts a new one.
    run.bundle.setScript({"exit 0"});
    run.instance.pressButton("fontSelectorButton");
    EXPECT_EQ(run.bundle.starts().size(), 2u);
}

TEST(HelperLaunch, FontChooserGetsTheTextRecordAloneAndItsFaceSurvivesTheChoices) {
    LaunchSetup run(true);
    run.instance.setParam("fontFace", "Regular");
    run.bundle.setScript({"print {\"fontFace\":\"Bold Italic\",\"fontFamily\":2,\"italics\":1,"
                          "\"stretch\":3,\"weight\":5}<NL>",
                          "exit 0"});
    run.instance.pressButton("fontSelectorButton");

    const std::vector<std::string> received = lines(run.bundle.received());
    ASSERT_EQ(received.size(), 3u);
    EXPECT_EQ(parse(received[0]).size(), 73u);
    EXPECT_EQ(received[1], "");
    EXPECT_EQ(received[2], "__END__TEXT_JSON__");
    EXPECT_EQ(run.instance.getInt("fontFamily"), 2);
    EXPECT_EQ(run.instance.getInt("italics"), 1);
    EXPECT_EQ(run.instance.getInt("fontStretch"), 3);
    EXPECT_EQ(run.instance.getInt("weight"), 5);
    EXPECT_EQ(run.instance.getString("fontFace"), "Bold Italic");
}

TEST(HelperLaunch, FontChooserIndicesOutsideTheOptionsAreSetWithinThem) {
    LaunchSetup run(true);
    const int families = int(
        run.instance.paramProperties("fontFamily").getStrings(kOfxParamPropChoiceOption).size());
    ASSERT_GT(families, 1);
    const struct {
        const char* line;
        int family, weight, italics, stretch;
    } cases[] = {
        {R"({"fontFamily":100000,"weight":2147483647,"italics":3,"stretch":9,"fontFace":"X"})",
         families - 1, 11, 2, 8},
        {R"({"fontFamily":-1,"weight":-1,"italics":-2147483648,"stretch":-1,"fontFace":"X"})", 0, 0,
         0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        run.bundle.setScript({std::string("print ") + c.line + "<NL>", "exit 0"});
        run.instance.pressButton("fontSelectorButton");
        EXPECT_EQ(run.instance.getInt("fontFamily"), c.family);
        EXPECT_EQ(run.instance.getInt("weight"), c.weight);
        EXPECT_EQ(run.instance.getInt("italics"), c.italics);
        EXPECT_EQ(run.instance.getInt("fontStretch"), c.stretch);
        EXPECT_EQ(run.instance.getString("fontFace"), "X");
        EXPECT_EQ(run.instance.faults(), std::vector<std::string>{});
    }
    EXPECT_EQ(run.bundle.starts().size(), 2u);
}

TEST(HelperLaunch, EveryEditorResultLineReachesTheParametersWhateverTheReadsHold) {
    struct Case {
        std::string hostName;
        bool keyedAtTimeOne;
    };
    for (const Case& c : {Case{"org.parvelin.TestHost", false}, Case{"Vegas Pro", true},
                          Case{"com.SONY.VEGAS", true}}) {
        SCOPED_TRACE(c.hostName);
        LaunchSetup run(true, hostNamed(c.hostName));
        run.bundle.setScript({// Lines that are not editor results change nothing.
                              "print not json", "print [1,2]", "print {\"msg\":{\"a\":1}}",
                              // Two lines in one write, then one line in two writes.
                              "write {\"attrList\":\"0 2 weight bold\",\"emojiFont\":\"E1\"}<NL>"
                              "{\"msg\":\"two\"}<NL>",
                              "sleep 300", "write {\"msg\":\"thr", "sleep 300", "write ee\"}<NL>",
                              "exit 0"});
        run.instance.clearChanges();
        run.instance.pressButton("advancedTextEdit");

        EXPECT_EQ(run.instance.getString("textMessage"), "three");
        EXPECT_EQ(run.instance.getString("attrList"), "0 2 weight bold");
        EXPECT_EQ(run.instance.getString("emojiFont"), "E1");
        int messageChanges = 0;
        for (const ChangeRecord& change : run.instance.changes())
            messageChanges += change.name == "textMessage";
        EXPECT_EQ(messageChanges, c.keyedAtTimeOne ? 4 : 2);
        const std::vector<double> keys = run.instance.keyTimes("textMessage");
        EXPECT_EQ(std::count(keys.begin(), keys.end(), 1.0), c.keyedAtTimeOne ? 1 : 0);
        if (c.keyedAtTimeOne) {
            EXPECT_EQ(run.instance.getString("textMessage", 1.0), "three");
        }
    }
}

TEST(HelperLaunch, KeyingHostGetsTheFirstMessageKeyedAtTimeOneAndAtTheCurrentTime) {
    // Keyed at time 1 first, the message has a key, so setting it keys the current time too.
    LaunchSetup run(true, hostNamed("Vegas Pro"));
    run.bundle.setScript({"print {\"msg\":\"one\"}", "exit 0"});
    run.instance.setTime(7.0);
    run.instance.pressButton("advancedTextEdit");
    EXPECT_EQ(run.instance.keyTimes("textMessage"), (std::vector<double>{1.0, 7.0}));
    EXPECT_EQ(run.instance.getString("textMessage", 1.0), "one");
    EXPECT_EQ(run.instance.getString("textMessage", 7.0), "one");
}

TEST(HelperLaunch, AResultLineNestedTooDeeplyIsIgnoredAndTheButtonsStayUsable) {
    for (bool execMode : {true, false}) {
        SCOPED_TRACE(execMode);
        LaunchSetup run(execMode);
        run.bundle.setScript({"print " + std::string(1100, '[') + std::string(1100, ']'),
                              "print {\"msg\":\"after\"}", "exit 0"});
        run.instance.pressButton("advancedTextEdit");
        EXPECT_TRUE(pumpUntil([&] { return run.instance.getString("textMessage") == "after"; }));

        run.bundle.setScript({"exit 0"});
        EXPECT_TRUE(run.pressUntilStarts("fontSelectorButton", 2));
    }
}

TEST(HelperLaunch, AResultLineOverSixteenMegabytesIsDroppedWithAPersistentMessage) {
    LaunchSetup run(true);
    run.instance.setParam("textMessage", "before");
    // The line after the dropped one changes a parameter, which clears the persistent message.
    run.bundle.setScript({"write {\"msg\":\"", "fill " + std::to_string(16 << 20), "print \"}",
                          "sleep 200", "print {\"attrList\":\"0 1 weight bold\"}", "exit 0"});
    run.instance.pressButton("advancedTextEdit");

    EXPECT_EQ(run.instance.getString("attrList"), "0 1 weight bold");
    EXPECT_EQ(run.instance.getString("textMessage"), "before");
    const auto message = run.instance.persistentMessage();
    ASSERT_TRUE(message.has_value());
    EXPECT_NE(message->text.find("16 MB"), std::string::npos) << message->text;
}

TEST(HelperLaunch, PressesDuringALiveRunStartNothing) {
    LaunchSetup run(false);
    run.bundle.setScript({"wait-file " + run.bundle.marker("release"), "exit 0"});
    run.instance.pressButton("advancedTextEdit");
    ASSERT_TRUE(pumpUntil([&] { return run.bundle.starts().size() == 1; }));

    run.instance.pressButton("fontSelectorButton");
    run.instance.pressButton("advancedTextEdit");
    pumpUntil([&] { return lines(run.bundle.received()).size() >= 6; });
    run.bundle.createMarker("release");
    ASSERT_TRUE(run.pressUntilStarts("fontSelectorButton", 2));

    const auto starts = run.bundle.starts();
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[0][0], "advancedTextEdit");
    EXPECT_EQ(starts[1][0], "fontSelectorButton");
}

TEST(HelperLaunch, ChangesWhileTheEditorIsOpenAreSentAtTheNextTick) {
    LaunchSetup run(false);
    const StandinBundle& b = run.bundle;
    run.bundle.setScript({"print {\"msg\":\"typed in the editor\"}", "read-records 1",
                          "touch " + b.marker("first"), "read-records 1",
                          "touch " + b.marker("second"), "wait-file " + b.marker("release"),
                          "exit 0"});
    run.instance.pressButton("advancedTextEdit");
    // The editor's own result marks the records dirty, so they are sent back once.
    ASSERT_TRUE(pumpUntil([&] { return b.hasMarker("first"); }));
    EXPECT_EQ(run.instance.getString("textMessage"), "typed in the editor");

    run.instance.setParam("fontSize", 77.0);
    ASSERT_TRUE(pumpUntil([&] { return b.hasMarker("second"); }));
    run.bundle.createMarker("release");

    const std::vector<std::string> received = lines(b.received());
    ASSERT_EQ(received.size(), 18u);
    EXPECT_EQ(count(received, "__END__BUBBLE_JSON__"), 3);
    EXPECT_EQ(count(received, "__END__TEXT_JSON__"), 3);
    EXPECT_EQ(parse(received[9])["textMessage"].asString(), "typed in the editor");
    EXPECT_EQ(parse(received[15])["fontSize"].asDouble(), 77.0);
    ASSERT_TRUE(run.pressUntilStarts("fontSelectorButton", 2));
}

TEST(HelperLaunch, AQtApplicationOfTheHostIsReusedAndItsEventLoopKeepsRunning) {
    if (QCoreApplication::instance())
        GTEST_SKIP() << "needs a process without a Qt application object (run it on its own)";
    int argc = 0;
    QCoreApplication hostApp(argc, nullptr);
    LaunchSetup run(false);
    run.bundle.setScript({"print {\"msg\":\"hello\"}", "exit 0"});
    run.instance.pressButton("advancedTextEdit");

    // The host runs its own loop; the run ends inside it, and the loop goes on until the test
    // has seen a second run start.
    QEventLoop hostLoop;
    bool endedByTest = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (run.bundle.starts().size() < 2)
            run.instance.pressButton("fontSelectorButton");
        if (run.bundle.starts().size() >= 2) {
            endedByTest = true;
            hostLoop.quit();
        }
    });
    poll.start(20);
    QTimer::singleShot(30000, &hostLoop, &QEventLoop::quit);
    hostLoop.exec();

    EXPECT_TRUE(endedByTest);
    EXPECT_EQ(QCoreApplication::instance(), &hostApp);
    EXPECT_EQ(run.instance.getString("textMessage"), "hello");
}

TEST(HelperLaunch, DestroyingAnInstanceEndsItsLiveRun) {
    StandinBundle bundle(StandinBundle::config(false));
    bundle.setScript({"read-eof", "touch " + bundle.marker("input-closed"), "exit 0"});
    TestHost host(bundle.path());
    {
        Instance instance = host.createInstance(kContext);
        instance.pressButton("advancedTextEdit");
        ASSERT_TRUE(pumpUntil([&] { return lines(bundle.received()).size() >= 6; }));
    }
    // Nothing of the run is left to handle events for the destroyed instance.
    for (int i = 0; i < 10; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_EQ(bundle.starts().size(), 1u);
}

TEST(HelperLaunch, AHelperThatEndsBeforeReadingEndsTheRun) {
    for (bool execMode : {true, false}) {
        SCOPED_TRACE(execMode);
        LaunchSetup run(execMode);
        setenv("PARVELIN_STANDIN_EXIT_AT_ONCE", "1", 1);
        run.instance.pressButton("advancedTextEdit");
        ASSERT_TRUE(run.pressUntilStarts("fontSelectorButton", 2));
        unsetenv("PARVELIN_STANDIN_EXIT_AT_ONCE");
        run.bundle.setScript({"exit 0"});
        ASSERT_TRUE(run.pressUntilStarts("advancedTextEdit", 3));
        EXPECT_EQ(run.bundle.starts().size(), 3u);
    }
}

TEST(HelperLaunch, AMissingHelperChangesNothingAndLeavesTheButtonsUsable) {
    for (bool execMode : {true, false}) {
        SCOPED_TRACE(execMode);
        LaunchSetup run(execMode, {}, false);
        run.instance.setParam("textMessage", "unchanged");
        run.instance.setParam("fontFace", "Bold");
        run.instance.clearChanges();
        run.instance.pressButton("advancedTextEdit");
        run.instance.pressButton("fontSelectorButton");
        EXPECT_EQ(run.instance.getString("textMessage"), "unchanged");
        EXPECT_EQ(run.instance.getString("fontFace"), "Bold");
        EXPECT_EQ(run.instance.changes().size(), 2u); // the two presses only
        EXPECT_TRUE(run.bundle.starts().empty());

        run.bundle.installHelper();
        run.bundle.setScript({"exit 0"});
        ASSERT_TRUE(run.pressUntilStarts("fontSelectorButton", 1));
        pumpUntil([&] { return lines(run.bundle.received()).size() >= 3; });
    }
}
