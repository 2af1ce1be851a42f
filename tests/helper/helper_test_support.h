#pragma once

#include "TextParamsBundle.h"
#include "qtipc.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <iostream>
#include <sstream>
#include <string>

// The test program's application object, made on first use and kept for the whole run.
inline QApplication* testApplication() {
    static int argc = 1;
    static char name[] = "helper_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* application = new QApplication(argc, argv);
    return application;
}

// A text record read in full from JSON, so that it carries the bundle's sorted family list.
inline TextParamsBundle textRecordFromJson(const std::string& json) {
    TextParamsBundle text;
    deserializeTextParamsBundle(text, json, PARVELIN_BUNDLE, false);
    return text;
}

// Index of the family in the record's list, -1 when it is not there.
inline int familyIndex(const TextParamsBundle& text, const char* name) {
    for (int i = 0; i < text.fontFamilyCount; ++i)
        if (std::string(pango_font_family_get_name(text.fontFamilies[i])) == name)
            return i;
    return -1;
}

// Shows the window, makes it the active one and types Ctrl+S into it, as the user saves. The
// shortcut clicks its button a moment later; true once the window has closed.
inline bool typeCtrlSAndWaitForClose(QWidget& window) {
    window.show();
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window))
        return false;
    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
    return QTest::qWaitFor([&window] { return !window.isVisible(); }, 10000);
}

// Collects what is written to std::cout while it lives.
class CoutCapture {
public:
    CoutCapture() : previous(std::cout.rdbuf(captured.rdbuf())) {}
    ~CoutCapture() { std::cout.rdbuf(previous); }
    std::string text() const { return captured.str(); }

private:
    std::ostringstream captured;
    std::streambuf* previous;
};
