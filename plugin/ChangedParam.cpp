#include "ParvelinOFXPlugin.h"

#include "HelperLaunch.h"
#include "ModuleValues.h"
#include "ParameterLimits.h"
#include "colorspace.h"
#include "draw-text-engine.h"
#include "json-text.h"
#include "misc-bundle.h"
#include "misc-presets.h"
#include "qtipc.h"
#include "saturating-int.h"

#include "ofxMessage.h"

#include <json/json.h>

#include <initializer_list>
#include <mutex>
#include <string>

namespace {

bool isOneOf(const std::string& name, std::initializer_list<const char*> names) {
    for (const char* candidate : names) {
        if (name == candidate)
            return true;
    }
    return false;
}

// Parameters whose change rebuilds (or, with humanized typing off, clears) the typing table.
bool isHumanizeParam(const std::string& name) {
    return isOneOf(name, {"enableHumanize", "randomSeed", "textMessage", "humanizeDuration",
                          "humanizeTypingSpeed", "humanizeAccuracy", "mistakeCharset"});
}

// True when the text is a JSON object, the only form a preset can take.
bool isJsonObjectText(const std::string& text) {
    Json::Value root;
    return parseJsonText(text, root) && root.isObject();
}

} // namespace

void ParvelinOFXPlugin::changedParam(const OFX::InstanceChangedArgs& args,
                                     const std::string& paramName) {
    const double t = args.time;

    // Any change while the text editor is open is sent to it at the next tick.
    if (helperLaunch.isTextEditorRunLive())
        helperLaunch.markEditorDirty();

    if (paramName == "bubbleSizing" && bubbleSizingParam->getValueAtTime(t) != 0) {
        int width = 0, height = 0;
        bubbleSizeParam->getValueAtTime(t, width, height);
        if (width == 0 && height == 0) {
            const TextSizeCache::Size cached = cachedTextSize.load();
            bubbleSizeParam->setValue(limitedInt("bubbleSize", cached.width, 0),
                                      limitedInt("bubbleSize", cached.height, 1));
        }
    }

    // With an empty face the font is built from family, weight, slant and stretch.
    if (isOneOf(paramName, {"fontFamily", "italics", "fontStretch", "weight"}))
        fontFaceParam->setValue("");

    if (isOneOf(paramName, {"advancedTextEdit", "fontSelectorButton"})) {
        if (!helperLaunch.launch(paramName, t))
            return;
    }

    if (paramName == "bubbleExpansion") {
        const bool individual = individualExpansionParam->getValueAtTime(t);
        const int expansion =
            limitedInt("bubbleExpansion", bubbleExpansionParam->getValueAtTime(t));
        if (!individual) {
            for (OFX::IntParam* side :
                 {topExpansionParam, bottomExpansionParam, leftExpansionParam, rightExpansionParam})
                side->setValue(expansion);
        }
    }

    if (paramName == "cornerRadius") {
        const bool individual = individualRoundingParam->getValueAtTime(t);
        const int radius = limitedInt("cornerRadius", cornerRadiusParam->getValueAtTime(t));
        if (!individual) {
            for (OFX::IntParam* corner : {topLeftRadiusParam, topRightRadiusParam,
                                          bottomLeftRadiusParam, bottomRightRadiusParam})
                corner->setValue(radius);
        }
    }

    if (paramName == "copyBubbleColors") {
        double fill[4], start[4], end[4];
        bubbleBGColorParam->getValue(fill[0], fill[1], fill[2], fill[3]);
        gradStartColorParam->getValue(start[0], start[1], start[2], start[3]);
        grandEndColorParam->getValue(end[0], end[1], end[2], end[3]);
        borderColorParam->setValue(fill[0], fill[1], fill[2], fill[3]);
        borderStartColorParam->setValue(start[0], start[1], start[2], start[3]);
        borderEndColorParam->setValue(end[0], end[1], end[2], end[3]);
    }

    if (paramName == "emojiFont") {
        std::lock_guard<std::recursive_mutex> lock(textEngineMutex());
        configureFonts();
    }

    if (isHumanizeParam(paramName)) {
        if (!enableHumanizeParam->getValueAtTime(t))
            updateTypeWriter([](TypeWriter& next) { next.clearTypewriterTable(); });
        else
            rebuildTypingTable(t, paramName == "enableHumanize");
    }

    std::string presetNotice;
    if (paramName == "presets")
        presetNotice = applyPreset(t);

    clearPersistentMessage(false);
    if (!presetNotice.empty())
        setPersistentMessage(kOfxMessageWarning, "", presetNotice, false);
    helperLaunch.repostDroppedResultNotice();
}

void ParvelinOFXPlugin::rebuildTypingTable(double t, bool reloadNeighborKeys) {
    // Each update builds a copy and swaps it in, so renders never see a table being built.
    if (reloadNeighborKeys) {
        updateTypeWriter([](TypeWriter& next) {
            next.parseNeighborJSONFile(bundleRoot + kNeighborKeysJsonSuffix);
        });
    }
    if (humanizeDurationParam->getValueAtTime(t) == 0) {
        const OfxRangeD range = outputClip->getFrameRange();
        humanizeDurationParam->setValue(
            limitedInt("humanizeDuration", saturatingInt(range.max - range.min)));
    }
    std::string message, mistakeCharset;
    textMessageParam->getValueAtTime(t, message);
    mistakeCharsetParam->getValueAtTime(t, mistakeCharset);
    const int seed = limitedInt("randomSeed", randomSeedParam->getValueAtTime(t));
    const double accuracy =
        limitedDouble("humanizeAccuracy", humanizeAccuracyParam->getValueAtTime(t));
    const double typingSpeed =
        limitedDouble("humanizeTypingSpeed", humanizeTypingSpeedParam->getValueAtTime(t));
    const int duration = limitedInt("humanizeDuration", humanizeDurationParam->getValueAtTime(t));
    updateTypeWriter([&](TypeWriter& next) {
        next.setupTypewriterTable(duration, message, seed, typingSpeed, accuracy, mistakeCharset);
    });
}

std::string ParvelinOFXPlugin::applyPreset(double t) {
    const int index = presetsParam->getValueAtTime(t);
    std::string label;
    presetsParam->getOption(index, label);
    if (index <= 0)
        return {}; // "Select a preset"
    std::string tooLarge;
    const std::string text = getPresetJSON(bundleRoot, label, &tooLarge);
    if (!tooLarge.empty())
        return "The preset file \"" + tooLarge + "\" is larger than " +
               std::to_string(kLargestPresetFileBytes / (1024 * 1024)) + " MiB and was not read.";
    // A preset that cannot be read or does not parse writes nothing back: writing the records
    // unchanged would only encode every colour once more.
    if (!isJsonObjectText(text))
        return {};
    BubbleParamsBundle bubble = getBubbleParamsBundle(t);
    deserializeBubbleParamsBundle(bubble, text, true);
    TextParamsBundle record = getTextParamsBundle(t);
    deserializeTextParamsBundle(record, text, bundleRoot, true);
    if (!getDefaultOutputAsLinear(pluginConfig, OFX::getImageEffectHostDescription()->hostName)) {
        // The cursor colour is not part of a preset: keep the user's own instead of encoding it
        // once more on every preset applied.
        const double cursor[4] = {record.cursorColorR, record.cursorColorG, record.cursorColorB,
                                  record.cursorColorA};
        linearizeParamBundles(bubble, record);
        record.cursorColorR = cursor[0];
        record.cursorColorG = cursor[1];
        record.cursorColorB = cursor[2];
        record.cursorColorA = cursor[3];
    }
    setParamsFromBubbleBundle(bubble);
    setParamsFromTextBundle(record);
    return {};
}
