#pragma once

#include "BubbleParamsBundle.h"
#include "TextParamsBundle.h"

class QProcess;

// End markers that close each record on the helper program's standard input.
extern const char* const bubbleRecordEndMarker; // "__END__BUBBLE_JSON__"
extern const char* const textRecordEndMarker;   // "__END__TEXT_JSON__"

// Plug-in side: write parameter records to the helper program's standard input. Each write
// waits up to 30 s for the helper to take the bytes; a helper that is not running or not
// reading makes them fail or time out silently.
void writeBubbleBundleToChild(QProcess* process, BubbleParamsBundle bubble);
void writeTextBundleToChild(QProcess* process, TextParamsBundle text);
void writeBundlesToChild(QProcess* process, BubbleParamsBundle bubble, TextParamsBundle text);

// Helper side: write one result line to standard output and flush it.
void qtTextEditOutputForParent(TextParamsBundle text);
void qtFontSelectorOutputForParent(TextParamsBundle text);
