#pragma once

#include "BubbleParamsBundle.h"
#include "HelperLaunch.h"
#include "TextParamsBundle.h"
#include "TextSizeCache.h"
#include "typewriter.h"

#include <OfxSupport.h>

#include <memory>
#include <mutex>
#include <string>

// One instance of the effect in a host project: its clips, its parameters, its humanized-typing
// state and the state of a run of the helper program.
class ParvelinOFXPlugin : public OFX::ImageEffect {
public:
    explicit ParvelinOFXPlugin(OfxImageEffectHandle handle);
    ~ParvelinOFXPlugin() override;

    void render(const OFX::RenderArguments& args) override;
    bool getRegionOfDefinition(const OFX::RegionOfDefinitionArguments& args,
                               OfxRectD& rod) override;
    void getClipPreferences(OFX::ClipPreferencesSetter& clipPreferences) override;
    bool getTimeDomain(OfxRangeD& range) override;
    void changedParam(const OFX::InstanceChangedArgs& args, const std::string& paramName) override;

    BubbleParamsBundle getBubbleParamsBundle(double time);
    TextParamsBundle getTextParamsBundle(double time);
    void setParamsFromBubbleBundle(const BubbleParamsBundle& bubble);
    void setParamsFromTextBundle(const TextParamsBundle& text);

    // The typing state as last published. Readers keep the snapshot they got; it never changes.
    std::shared_ptr<const TypeWriter> typeWriterSnapshot() const;
    // Publishes a new typing state; readers holding the previous snapshot keep it.
    void publishTypeWriter(std::shared_ptr<const TypeWriter> typeWriter);
    // Builds a new typing state from a copy of the current one and publishes it. Concurrent
    // updates are serialised, so none is lost.
    template <class Update> void updateTypeWriter(Update&& update) {
        std::lock_guard<std::mutex> updating(typeWriterUpdateMutex);
        auto next = std::make_shared<TypeWriter>(*typeWriterSnapshot());
        update(*next);
        publishTypeWriter(std::move(next));
    }

protected:
    OFX::Clip* outputClip = nullptr;
    OFX::Clip* sourceClip = nullptr;

    OFX::ChoiceParam* presetsParam = nullptr;
    OFX::Int2DParam* positionParam = nullptr;
    OFX::ChoiceParam* horizontalJustifyParam = nullptr;
    OFX::ChoiceParam* verticalJustifyParam = nullptr;
    OFX::Int2DParam* textCenterOffsetParam = nullptr;
    OFX::ChoiceParam* alignmentParam = nullptr;
    OFX::StringParam* textMessageParam = nullptr;
    OFX::PushButtonParam* advancedTextEditParam = nullptr;
    OFX::PushButtonParam* fontSelectorButtonParam = nullptr;
    OFX::StringParam* attrListParam = nullptr;
    OFX::ChoiceParam* fontFamilyParam = nullptr;
    OFX::StringParam* fontFaceParam = nullptr;
    OFX::DoubleParam* fontSizeParam = nullptr;
    OFX::ChoiceParam* weightParam = nullptr;
    OFX::ChoiceParam* fontStretchParam = nullptr;
    OFX::ChoiceParam* underlineParam = nullptr;
    OFX::ChoiceParam* italicsParam = nullptr;
    OFX::DoubleParam* letterSpaceParam = nullptr;
    OFX::DoubleParam* lineSpacingParam = nullptr;
    OFX::RGBAParam* colorParam = nullptr;
    OFX::RGBAParam* bubbleBGColorParam = nullptr;
    OFX::BooleanParam* disableBubbleParam = nullptr;
    OFX::BooleanParam* disableTextParam = nullptr;
    OFX::ChoiceParam* bubbleShapeParam = nullptr;
    OFX::ChoiceParam* bubbleSizingParam = nullptr;
    OFX::Int2DParam* bubbleSizeParam = nullptr;
    OFX::IntParam* bubbleExpansionParam = nullptr;
    OFX::BooleanParam* individualExpansionParam = nullptr;
    OFX::IntParam* topExpansionParam = nullptr;
    OFX::IntParam* bottomExpansionParam = nullptr;
    OFX::IntParam* leftExpansionParam = nullptr;
    OFX::IntParam* rightExpansionParam = nullptr;
    OFX::IntParam* cornerRadiusParam = nullptr;
    OFX::BooleanParam* individualRoundingParam = nullptr;
    OFX::IntParam* topLeftRadiusParam = nullptr;
    OFX::IntParam* topRightRadiusParam = nullptr;
    OFX::IntParam* bottomLeftRadiusParam = nullptr;
    OFX::IntParam* bottomRightRadiusParam = nullptr;
    OFX::IntParam* borderWidthParam = nullptr;
    OFX::RGBAParam* borderColorParam = nullptr;
    OFX::BooleanParam* enableBorderGradientParam = nullptr;
    OFX::ChoiceParam* borderGradientTypeParam = nullptr;
    OFX::RGBAParam* borderStartColorParam = nullptr;
    OFX::DoubleParam* borderStartXPositionParam = nullptr;
    OFX::DoubleParam* borderStartYPositionParam = nullptr;
    OFX::RGBAParam* borderEndColorParam = nullptr;
    OFX::DoubleParam* borderEndXPositionParam = nullptr;
    OFX::DoubleParam* borderEndYPositionParam = nullptr;
    OFX::DoubleParam* borderGradColorMidpointParam = nullptr;
    OFX::BooleanParam* isolateBorderParam = nullptr;
    OFX::PushButtonParam* copyBubbleColorsParam = nullptr;
    OFX::BooleanParam* enableGradientParam = nullptr;
    OFX::ChoiceParam* gradientTypeParam = nullptr;
    OFX::RGBAParam* gradStartColorParam = nullptr;
    OFX::DoubleParam* startXPositionParam = nullptr;
    OFX::DoubleParam* startYPositionParam = nullptr;
    OFX::RGBAParam* grandEndColorParam = nullptr;
    OFX::DoubleParam* endXPositionParam = nullptr;
    OFX::DoubleParam* endYPositionParam = nullptr;
    OFX::DoubleParam* gradColorMidpointParam = nullptr;
    OFX::BooleanParam* enableTailParam = nullptr;
    OFX::ChoiceParam* tailStyleParam = nullptr;
    OFX::ChoiceParam* tailSideParam = nullptr;
    OFX::DoubleParam* tailYScaleParam = nullptr;
    OFX::DoubleParam* tailXScaleParam = nullptr;
    OFX::BooleanParam* enableDropShadowParam = nullptr;
    OFX::DoubleParam* dropShadowDirectionParam = nullptr;
    OFX::DoubleParam* dropShadowDistanceParam = nullptr;
    OFX::DoubleParam* dropShadowSoftnessParam = nullptr;
    OFX::RGBAParam* dropShadowColorParam = nullptr;
    OFX::BooleanParam* enableTextGradientParam = nullptr;
    OFX::ChoiceParam* textGradientTypeParam = nullptr;
    OFX::RGBAParam* textGradStartColorParam = nullptr;
    OFX::DoubleParam* textStartXPositionParam = nullptr;
    OFX::DoubleParam* textStartYPositionParam = nullptr;
    OFX::RGBAParam* textGradEndColorParam = nullptr;
    OFX::DoubleParam* textEndXPositionParam = nullptr;
    OFX::DoubleParam* textEndYPositionParam = nullptr;
    OFX::DoubleParam* textGradColorMidpointParam = nullptr;
    OFX::BooleanParam* enableTextStrokeParam = nullptr;
    OFX::DoubleParam* textStrokeWidthParam = nullptr;
    OFX::RGBAParam* textStrokeColorParam = nullptr;
    OFX::DoubleParam* textRevealParam = nullptr;
    OFX::ChoiceParam* revealTypeParam = nullptr;
    OFX::BooleanParam* revealTextOnlyParam = nullptr;
    OFX::BooleanParam* enableHumanizeParam = nullptr;
    OFX::IntParam* humanizeDurationParam = nullptr;
    OFX::DoubleParam* humanizeTypingSpeedParam = nullptr;
    OFX::DoubleParam* humanizeAccuracyParam = nullptr;
    OFX::IntParam* randomSeedParam = nullptr;
    OFX::StringParam* mistakeCharsetParam = nullptr;
    OFX::BooleanParam* enableTextCursorParam = nullptr;
    OFX::IntParam* cursorOffsetParam = nullptr;
    OFX::Int2DParam* cursorPositionOffsetParam = nullptr;
    OFX::IntParam* cursorBlinkRateParam = nullptr;
    OFX::RGBAParam* cursorColorParam = nullptr;
    OFX::IntParam* cursorWidthParam = nullptr;
    OFX::StringParam* emojiFontParam = nullptr;
    OFX::BooleanParam* outputAsLinearParam = nullptr;
    OFX::Double3DParam* brightnessRGBParam = nullptr;

    // Helper-program run (its application, process, thread and timer, the last button and the
    // editor's dirty mark); it reads the parameters above.
    friend class HelperLaunch;
    HelperLaunch helperLaunch{*this};

    // Size of the last unpadded text-message rectangle of getRegionOfDefinition.
    TextSizeCache cachedTextSize;

private:
    using TextEngineLock = std::unique_lock<std::recursive_mutex>;

    void fetchParameters();
    // Makes the bundle's fontconfig set-up with the current "emojiFont" the current one. The
    // caller holds the text-engine lock.
    void configureFonts();
    // The text-engine lock, taken with this instance's font configuration made current. Font
    // configuration and Pango work of other threads cannot come in between until it is released.
    TextEngineLock lockTextEngine();
    // Builds the typing table from the current parameter values.
    void buildTypingTableFromCurrentValues();
    // Parameter-change rows that do more than one call.
    void rebuildTypingTable(double time, bool reloadNeighborKeys);
    // Returns the message for a preset file that is not applied for its size, else empty.
    std::string applyPreset(double time);

    mutable std::mutex typeWriterMutex;
    std::mutex typeWriterUpdateMutex;
    std::shared_ptr<const TypeWriter> typeWriter;
};
