#include "PluginEditor.h"

#include "EditorZoom.h"
#include "plugin/ParameterLayout.h"
#include "QuorinAudio/Colors.h"
#include "QuorinAudio/Fonts.h"

#include <cmath>

namespace
{
using namespace QuorinAudio;

constexpr int editorWidth = EditorZoom::designWidth;
constexpr int editorHeight = EditorZoom::designHeight;

using Group = NorvaneEditor::KnobGroup;
using Size = NorvaneEditor::KnobSize;

size_t sectionIndex (Group group)
{
    jassert (group != Group::topRow);
    return (size_t) group - (size_t) Group::character;
}

int pixels (Size size)
{
    return (int) size;
}

juce::Rectangle<float> centredBox (const juce::Rectangle<int>& knob, int halfWidth, int y, int height)
{
    const auto cx = knob.getX() + knob.getWidth() / 2;
    return juce::Rectangle<int> (cx - halfWidth, y, 2 * halfWidth, height).toFloat();
}

void drawText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, juce::Colour colour,
               const juce::Font& font, juce::Justification justification)
{
    g.setColour (colour);
    g.setFont (font);
    g.drawText (text, area, justification, true);
}

void drawBackground (juce::Graphics& g, float w, float h)
{
    juce::ColourGradient background (Colors::bgShellTop, 0.0f, 0.0f, Colors::bgShellBottom, 0.0f, h, false);
    background.addColour (0.6, Colors::bgShellMid);
    g.setGradientFill (background);
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 12.0f);

    g.setColour (Colors::borderShell);
    g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f), 12.0f, 1.0f);

    g.setColour (Colors::borderHeader);
    g.drawLine (0.0f, 40.0f, w, 40.0f, 1.0f);
}

// Ten bars of a level meter, centred on the header's middle line.
void drawLogo (juce::Graphics& g)
{
    constexpr float barHeights[] = { 0.20f, 0.35f, 0.55f, 0.75f, 0.65f, 0.45f, 0.60f, 0.40f, 0.25f, 0.15f };
    g.setColour (Colors::logoFill);

    for (size_t i = 0; i < std::size (barHeights); ++i)
    {
        const auto height = 23.75f * barHeights[i];
        g.fillRoundedRectangle (20.465f + 3.1f * (float) i, 20.0f - height / 2.0f, 1.705f, height, 0.558f);
    }
}

// The version follows the title 10 px after its last visible glyph, however wide it is.
float versionX (const juce::String& title, const juce::Font& titleFont)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (titleFont, title, 0.0f, 0.0f);
    return (float) (int) glyphs.getBoundingBox (0, -1, false).getWidth() + 30.0f;
}

void drawHeader (juce::Graphics& g)
{
    drawLogo (g);
    drawText (g, "QUORIN AUDIO", { 60.0f, 0.0f, 160.0f, 40.0f }, Colors::textBrand, Fonts::brand(), juce::Justification::centredLeft);

    const juce::String title = "Norvane";
    const auto titleFont = Fonts::title();
    drawText (g, title, { 20.0f, 56.0f, 300.0f, 24.0f }, Colors::textTitle, titleFont, juce::Justification::centredLeft);
    drawText (g, "v1.1", { versionX (title, titleFont), 62.0f, 60.0f, 14.0f }, Colors::textBrand, Fonts::version(),
              juce::Justification::centredLeft);
}

// A rule between the top row and the sections that fades in from both ends.
void drawSectionDivider (juce::Graphics& g, float w)
{
    juce::ColourGradient fade (juce::Colours::transparentBlack, 20.0f, 209.5f, juce::Colours::transparentBlack, w - 20.0f, 209.5f, false);
    fade.addColour (0.35, Colors::borderDivider);
    fade.addColour (0.65, Colors::borderDivider);
    g.setGradientFill (fade);
    g.fillRect (juce::Rectangle<float> (20.0f, 209.5f, w - 40.0f, 1.0f));
}

void drawFooter (juce::Graphics& g, int width, int height)
{
    const auto w = (float) width;
    const auto h = (float) height;
    g.setColour (Colors::bgShellMid);
    g.drawLine (0.0f, h - 15.0f, w, h - 15.0f, 1.0f);

    const auto m = (float) (width / 2);
    g.setColour (juce::Colour (0xff121c26));
    for (const auto offset : { -18.0f, -5.0f, 8.0f })
        g.fillRoundedRectangle (m + offset, h - 8.75f, 10.0f, 1.5f, 1.0f);
}
} // namespace

const std::array<NorvaneEditor::KnobDescription, 11>& NorvaneEditor::knobTable()
{
    namespace IDs = ParameterLayout::IDs;
    static const std::array<KnobDescription, 11> table { {
        { &NorvaneEditor::inputGainSlider, IDs::inputGain, Group::topRow, Size::topRow, "In", Colors::teal, true,
          "Input gain - adjust the level going into the processing chain" },
        { &NorvaneEditor::outputGainSlider, IDs::outputGain, Group::topRow, Size::topRow, "Out", Colors::teal, true,
          "Output gain - adjust the final output level" },
        { &NorvaneEditor::mixSlider, IDs::mix, Group::topRow, Size::topRow, "Dry / Wet", Colors::teal, false,
          "Dry/Wet mix - blend between unprocessed and processed signal" },
        { &NorvaneEditor::warmthSlider, IDs::warmth, Group::character, Size::large, "Warmth", Colors::warm, false,
          "Warmth - adds harmonic saturation and analog character" },
        { &NorvaneEditor::characterSlider, IDs::character, Group::character, Size::small, "Type", Colors::warm, true,
          "Character type - shapes the tonal character from subtle to aggressive" },
        { &NorvaneEditor::transientSoftnessSlider, IDs::transientSoftness, Group::transient, Size::large, "Softness", Colors::rose, false,
          "Softness - smooths transient peaks for a rounder sound" },
        { &NorvaneEditor::attackSmoothSlider, IDs::attackSmooth, Group::transient, Size::small, "Attack", Colors::rose, false,
          "Attack - controls how the transient envelope is shaped" },
        { &NorvaneEditor::spectralTiltSlider, IDs::spectralTilt, Group::spectral, Size::large, "Tilt", Colors::teal, true,
          "Spectral tilt - tilts the frequency balance darker or brighter" },
        { &NorvaneEditor::presenceSlider, IDs::presence, Group::spectral, Size::small, "Presence", Colors::teal, true,
          "Presence - boosts or cuts mid-high frequencies for clarity" },
        { &NorvaneEditor::cohesionSlider, IDs::cohesion, Group::cohesion, Size::large, "Cohesion", Colors::mint, false,
          "Cohesion - gentle glue compression that binds the mix together" },
        { &NorvaneEditor::stereoFocusSlider, IDs::stereoFocus, Group::cohesion, Size::small, "Stereo", Colors::mint, true,
          "Stereo focus - narrows or widens the stereo image" },
    } };
    return table;
}

NorvaneEditor::NorvaneEditor (NorvaneProcessor& p)
    : AudioProcessorEditor (p),
      norvaneProcessor (p),
      sectionPanels { QuorinAudio::SectionPanel { "Character", Colors::warm },
                      QuorinAudio::SectionPanel { "Transient", Colors::rose },
                      QuorinAudio::SectionPanel { "Spectral", Colors::teal },
                      QuorinAudio::SectionPanel { "Cohesion", Colors::mint } }
{
    setLookAndFeel (&lookAndFeel);
    setUpKnobs();
    setUpGainMatchButton();
    addAndMakeVisible (stageMeters);

    for (auto& panel : sectionPanels)
        addAndMakeVisible (panel);

    gearButton.onClick = [this] { settingsOverlay.setVisible (true); };
    addAndMakeVisible (gearButton);

    // A host's restore can change the gain-match switch and the A/B slot under an open editor.
    presetBar.onProcessorChange = [this]
    {
        gainMatchButton.setToggleState (norvaneProcessor.shared.autoGainEnabled.load (std::memory_order_relaxed), juce::dontSendNotification);
        compareBar.refresh();
    };
    addAndMakeVisible (presetBar);
    addAndMakeVisible (compareBar);

    setUpResetButton();
    setUpValueEntry();
    setUpSettingsOverlay();

    setSize (editorWidth, editorHeight);
    setUpZoom();

    keepKeyboardForTheHost (*this);
    setWantsKeyboardFocus (true);
    followProcessor();
    startTimerHz (5);
}

NorvaneEditor::~NorvaneEditor()
{
    stopTimer();
    wheelBurst.stopTimer();
    setLookAndFeel (nullptr);
}

Knob& NorvaneEditor::knobOf (const KnobDescription& description)
{
    return this->*(description.slider);
}

// A control that kept the focus after a click would take Return, Space and the arrows from the
// host's transport. A click on a control that does not want the focus hands it to the nearest
// parent that does: the editor, which answers undo and redo only.
void NorvaneEditor::keepKeyboardForTheHost (juce::Component& component)
{
    for (auto* child : component.getChildren())
    {
        if (child == &valueEntry)
            continue;

        child->setWantsKeyboardFocus (false);
        keepKeyboardForTheHost (*child);
    }
}

bool NorvaneEditor::keyPressed (const juce::KeyPress& key)
{
    const auto command = juce::ModifierKeys::commandModifier;
    const auto isUndo = key == juce::KeyPress ('z', command, 0);
    const auto isRedo = key == juce::KeyPress ('z', command | juce::ModifierKeys::shiftModifier, 0)
                        || key == juce::KeyPress ('y', command, 0);

    if (isUndo)
        norvaneProcessor.session.undo();
    else if (isRedo)
        norvaneProcessor.session.redo();

    return isUndo || isRedo;
}

void NorvaneEditor::timerCallback()
{
    followProcessor();
}

// What the editor shows of the engine beyond the parameters.
void NorvaneEditor::followProcessor()
{
    settingsOverlay.showLatency (norvaneProcessor.shared.latencySamples.load (std::memory_order_relaxed), norvaneProcessor.getSampleRate());
    compareBar.refresh();
}

void NorvaneEditor::WheelBurst::timerCallback()
{
    stopTimer();

    if (onEnd != nullptr)
        onEnd();
}

// A whole drag, a double-click, and a burst of wheel steps each make one undo step.
void NorvaneEditor::recordEdits (Knob& knob)
{
    auto& session = norvaneProcessor.session;
    knob.onDragStart = [&session] { session.beginEdit(); };
    knob.onDragEnd = [&session] { session.endEdit(); };
    knob.onWheel = [this, &session]
    {
        if (! wheelBurst.isTimerRunning())
            session.beginEdit();

        wheelBurst.startTimer (wheelRestMilliseconds);
    };
    wheelBurst.onEnd = [&session] { session.endEdit(); };
}

// The list follows the parameter without a word; a choice of the user's is one undo step.
// Choosing closes a menu that had the keyboard, so the editor takes it back for undo and redo.
void NorvaneEditor::bindOversamplingChoice()
{
    auto& box = settingsOverlay.oversamplingBox;
    auto& parameter = *norvaneProcessor.apvts.getParameter (ParameterLayout::IDs::oversampling);
    oversamplingAttachment = std::make_unique<juce::ParameterAttachment> (
        parameter, [&box] (float mode) { box.setSelectedItemIndex ((int) mode, juce::dontSendNotification); });
    box.onChange = [this, &box]
    {
        const auto mode = (float) box.getSelectedItemIndex();
        norvaneProcessor.session.perform ([&] { oversamplingAttachment->setValueAsCompleteGesture (mode); });

        if (isShowing())
            grabKeyboardFocus();
    };
    oversamplingAttachment->sendInitialUpdate();
}

void NorvaneEditor::setUpKnobs()
{
    for (const auto& description : knobTable())
    {
        auto& knob = knobOf (description);
        knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        knob.setColour (juce::Slider::textBoxTextColourId, Colors::textValue);
        knob.setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
        knob.setColour (juce::Slider::textBoxBackgroundColourId, juce::Colours::transparentBlack);
        knob.setTooltip (description.tooltip);
        // The value with its unit while the pointer rests on a knob or drags it. Shift or ctrl
        // drags in fine steps (mouseDown), so neither may swap the knob into velocity mode.
        knob.setPopupDisplayEnabled (true, true, this, 2000);
        knob.getProperties().set ("readoutBelow", description.group == Group::topRow); // beside them lie the meters
        knob.setVelocityModeParameters (1.0, 1, 0.0, false);
        knob.addMouseListener (this, false);
        recordEdits (knob);
        addAndMakeVisible (knob);

        // Colour and "bipolar" are applied in every layout pass, not here.
        knobConfigs.push_back ({ &knob, description.colour, description.bipolar });
        knob.onValueChange = [this, &knob]
        {
            knob.repaint();
            repaint();
        };
    }

    // After the set-up, so that the first value each attachment sets repaints the editor. The
    // attachment gives the knob the parameter's own text; the unit follows it.
    for (size_t i = 0; i < knobTable().size(); ++i)
    {
        auto& knob = knobOf (knobTable()[i]);
        sliderAttachments[i] = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
            norvaneProcessor.apvts, knobTable()[i].parameterId, knob);
        const auto unit = parameterOf (knob).getLabel();
        knob.setTextValueSuffix (unit.isEmpty() ? juce::String() : " " + unit);
    }
}

juce::RangedAudioParameter& NorvaneEditor::parameterOf (const juce::Slider& knob)
{
    for (const auto& description : knobTable())
        if (&knobOf (description) == &knob)
            return *norvaneProcessor.apvts.getParameter (description.parameterId);

    jassertfalse;
    return *norvaneProcessor.apvts.getParameter (knobTable()[0].parameterId);
}

void NorvaneEditor::setUpValueEntry()
{
    valueEntry.setJustification (juce::Justification::centred);
    valueEntry.setFont (Fonts::value()); // its colours come from the editor's look
    valueEntry.setSelectAllWhenFocused (true);
    addChildComponent (valueEntry);

    const auto finish = [this] (bool apply)
    {
        if (apply && editedKnob != nullptr)
            norvaneProcessor.session.perform ([&] { setFromTypedText (parameterOf (*editedKnob), valueEntry.getText()); });

        editedKnob = nullptr;
        valueEntry.setVisible (false);
    };
    valueEntry.onReturnKey = [finish] { finish (true); };
    valueEntry.onEscapeKey = [finish] { finish (false); };
    valueEntry.onFocusLost = [finish] { finish (false); };
}

bool NorvaneEditor::setFromTypedText (juce::RangedAudioParameter& parameter, const juce::String& text)
{
    const auto normalised = parameter.getValueForText (text);

    if (std::isnan (normalised))
        return false;

    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (normalised);
    parameter.endChangeGesture();
    return true;
}

// Pixels of drag for a knob's whole range; a fine drag takes ten times as many.
constexpr int normalDragPixels = 250;
constexpr int fineDragPixels = 2500;

void NorvaneEditor::mouseDown (const juce::MouseEvent& event)
{
    auto* knob = dynamic_cast<juce::Slider*> (event.eventComponent);

    if (knob == nullptr)
        return;

    if (event.mods.isPopupMenu())
        showKnobMenu (*knob);
    else
        knob->setMouseDragSensitivity (event.mods.isShiftDown() || event.mods.isCtrlDown() ? fineDragPixels : normalDragPixels);
}

void NorvaneEditor::showKnobMenu (juce::Slider& knob)
{
    juce::PopupMenu menu;
    menu.addItem (typeValueItem, "Type a value...");
    menu.addItem (resetToDefaultItem, "Reset to default");
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&knob).withParentComponent (this),
                        [safe = juce::Component::SafePointer<NorvaneEditor> (this), &knob] (int item)
                        {
                            if (safe != nullptr)
                                safe->knobMenuChosen (knob, item);
                        });
}

void NorvaneEditor::knobMenuChosen (juce::Slider& knob, int item)
{
    auto& parameter = parameterOf (knob);

    if (item == resetToDefaultItem)
    {
        norvaneProcessor.session.perform ([&]
        {
            parameter.beginChangeGesture();
            parameter.setValueNotifyingHost (parameter.getDefaultValue());
            parameter.endChangeGesture();
        });
    }
    else if (item == typeValueItem)
    {
        editedKnob = &knob;
        valueEntry.setText (parameter.getCurrentValueAsText(), false);
        valueEntry.setBounds (knob.getBounds().withSizeKeepingCentre (juce::jmax (64, knob.getWidth()), 22));
        valueEntry.setVisible (true);
        valueEntry.grabKeyboardFocus();
        valueEntry.selectAll();
    }
}

void NorvaneEditor::setUpGainMatchButton()
{
    gainMatchButton.setButtonText ("GAIN MATCH");
    gainMatchButton.setClickingTogglesState (true);
    gainMatchButton.setToggleState (norvaneProcessor.shared.autoGainEnabled.load (std::memory_order_relaxed), juce::dontSendNotification);
    gainMatchButton.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    gainMatchButton.setColour (juce::TextButton::buttonOnColourId, Colors::mint);
    gainMatchButton.setColour (juce::TextButton::textColourOffId, Colors::textLabel);
    gainMatchButton.setColour (juce::TextButton::textColourOnId, Colors::litButtonText);
    gainMatchButton.onClick = [this]
    {
        const auto on = gainMatchButton.getToggleState();
        norvaneProcessor.session.perform ([&] { norvaneProcessor.shared.autoGainEnabled.store (on, std::memory_order_relaxed); });
    };
    addAndMakeVisible (gainMatchButton);
}

void NorvaneEditor::setUpResetButton()
{
    resetButton.setColour (juce::TextButton::buttonColourId, Colors::bgShellMid);
    resetButton.setColour (juce::TextButton::textColourOffId, Colors::textLabel);
    resetButton.setTooltip ("Reset all parameters to default");
    resetButton.onClick = [this] { norvaneProcessor.session.perform ([this] { resetAllParameters(); }); };
    addAndMakeVisible (resetButton);
}

void NorvaneEditor::setUpSettingsOverlay()
{
    settingsOverlay.productName = "Norvane";
    settingsOverlay.resetAllButton.onClick = [this] { norvaneProcessor.session.perform ([this] { resetAllParameters(); }); };
    addChildComponent (settingsOverlay);

    const auto& oversampling = *norvaneProcessor.apvts.getParameter (ParameterLayout::IDs::oversampling);
    settingsOverlay.setOversamplingChoices (dynamic_cast<const juce::AudioParameterChoice&> (oversampling).choices);
    bindOversamplingChoice();
}

// A session's own zoom wins over the user's; the corner sits behind the overlay, which covers it.
void NorvaneEditor::setUpZoom()
{
    zoomCorner.onDragStart = [this] { zoomAtDragStart = zoom; };
    zoomCorner.onDrag = [this] (juce::Point<float> moved)
    {
        const auto windowAtStart = juce::Point<float> ((float) editorWidth, (float) editorHeight) * (zoomAtDragStart * hostScale);
        showZoom (EditorZoom::forWindowSize (windowAtStart + moved, hostScale));
    };
    zoomCorner.onDragEnd = [this] { chooseZoom (zoom); };
    addAndMakeVisible (zoomCorner);
    zoomCorner.toBehind (&settingsOverlay);

    settingsOverlay.sizeBox.onChange = [this]
    {
        if (const auto chosen = settingsOverlay.chosenZoom())
            chooseZoom (*chosen);
    };

    // The layout keeps its designed size whatever size a host's window asks for: only the
    // zoom sizes the window.
    setResizeLimits (editorWidth, editorHeight, editorWidth, editorHeight);

    const auto sessionZoom = norvaneProcessor.shared.editorZoom.load (std::memory_order_relaxed);
    showZoom (sessionZoom > 0.0f ? sessionZoom : EditorZoom::remembered());
}

void NorvaneEditor::setScaleFactor (float newScale)
{
    hostScale = newScale;
    showZoom (zoom);
}

void NorvaneEditor::chooseZoom (float newZoom)
{
    showZoom (newZoom);
    norvaneProcessor.shared.editorZoom.store (zoom, std::memory_order_relaxed);
    EditorZoom::remember (zoom);
}

void NorvaneEditor::showZoom (float newZoom)
{
    zoom = EditorZoom::limited (newZoom);
    settingsOverlay.showZoom (zoom);

    const auto previousTransform = getTransform();
    AudioProcessorEditor::setScaleFactor (hostScale * zoom);

    if (getTransform() != previousTransform)
    {
        announceNewWindowSize();
        keepStandaloneWindowOnScreen();
    }
}

// The Standalone's window grows from its top-left corner with the zoom, once the wrapper has
// fitted it to the editor; it is then moved back onto the screen it is on.
void NorvaneEditor::keepStandaloneWindowOnScreen()
{
    if (norvaneProcessor.wrapperType != juce::AudioProcessor::wrapperType_Standalone)
        return;

    juce::MessageManager::callAsync ([editor = juce::Component::SafePointer<NorvaneEditor> (this)]
    {
        auto* window = editor != nullptr ? editor->getTopLevelComponent() : nullptr;

        if (window == nullptr || window == editor.getComponent() || ! window->isOnDesktop())
            return;

        if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (window->getScreenBounds()))
            window->setTopLeftPosition (EditorZoom::topLeftKeepingOnScreen (window->getScreenBounds(), display->userArea));
    });
}

// A new transform reaches the wrappers that follow the editor's bounds in their parent, but
// the LV2 wrapper asks its host for a new window size only when the editor reports a resize.
// A resize to one pixel wider and back gives it one. That wrapper fits the editor to its own
// window in between, so the limits let the wider size stand until the editor goes back.
void NorvaneEditor::announceNewWindowSize()
{
    setResizeLimits (editorWidth, editorHeight, editorWidth + 1, editorHeight);
    setSize (editorWidth + 1, editorHeight);
    setSize (editorWidth, editorHeight);
    setResizeLimits (editorWidth, editorHeight, editorWidth, editorHeight);
}

// Every setting at its default is what a fresh instance has: no preset is current any more.
void NorvaneEditor::resetAllParameters()
{
    for (auto* parameter : norvaneProcessor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            ranged->setValueNotifyingHost (ranged->getDefaultValue());

    norvaneProcessor.session.currentPreset.set ({});
}

juce::String NorvaneEditor::valueText (juce::Slider& knob)
{
    return knob.getTextFromValue (knob.getValue()).replace ("-", juce::String::fromUTF8 ("\xe2\x88\x92"));
}

// The first knob of the top row stands alone at the left; the others sit 12 px apart at the right.
void NorvaneEditor::layOutTopRow()
{
    constexpr int margin = 20, gap = 12, y = 106;
    std::vector<const KnobDescription*> row;
    for (const auto& description : knobTable())
        if (description.group == Group::topRow)
            row.push_back (&description);

    auto right = getWidth() - margin;
    for (auto knob = row.rbegin(); knob != std::prev (row.rend()); ++knob)
    {
        const auto size = pixels ((*knob)->size);
        knobOf (**knob).setBounds (right - size, y, size, size);
        right -= size + gap;
    }

    const auto size = pixels (row.front()->size);
    knobOf (*row.front()).setBounds (margin, y, size, size);
}

// Four panels side by side; each stacks its knobs on its centre line, the first 32 px below
// its top and each further one 45 px below the one before.
void NorvaneEditor::layOutSections()
{
    const auto panelWidth = (getWidth() - 52) / 4;
    std::array<int, 4> nextKnobTop {};

    for (size_t i = 0; i < sectionPanels.size(); ++i)
    {
        sectionPanels[i].setBounds (14 + (int) i * (panelWidth + 8), 228, panelWidth, 245);
        nextKnobTop[i] = sectionPanels[i].getY() + 32;
    }

    for (const auto& description : knobTable())
    {
        if (description.group == Group::topRow)
            continue;

        const auto section = sectionIndex (description.group);
        const auto& panel = sectionPanels[section];
        const auto size = pixels (description.size);
        const auto cx = panel.getX() + panel.getWidth() / 2;
        knobOf (description).setBounds (cx - size / 2, nextKnobTop[section], size, size);
        nextKnobTop[section] += size + 45;
    }
}

void NorvaneEditor::resized()
{
    const auto w = getWidth();

    layOutTopRow();
    gainMatchButton.setBounds (mixSlider.getX() + mixSlider.getWidth() / 2 - 36, 188, 72, 16);
    resetButton.setBounds (w - 104, 8, 48, 24);
    stageMeters.setBounds (110, 90, 450, 110);
    gearButton.setBounds (w - 42, 9, 22, 22);
    zoomCorner.setBounds (w - 16, getHeight() - 16, 16, 16);
    presetBar.setBounds (232, 8, w - 351, 24);
    compareBar.setBounds (w - 170, 58, 150, 20);
    layOutSections();
    settingsOverlay.setBounds (getLocalBounds());

    for (const auto& config : knobConfigs)
    {
        config.slider->setColour (juce::Slider::rotarySliderFillColourId, config.colour);
        config.slider->getProperties().set ("bipolar", config.bipolar);
    }
}

void NorvaneEditor::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    drawBackground (g, w, h);
    drawHeader (g);
    drawSectionDivider (g, w);

    for (const auto& box : drawnTexts())
        drawText (g, box.text, box.area, box.colour, box.font, juce::Justification::centred);

    drawSectionDividers (g);
    drawFooter (g, getWidth(), getHeight());
}

// The top row's labels above the knobs and values below them; each section knob's value and
// label below it.
std::vector<NorvaneEditor::TextBox> NorvaneEditor::drawnTexts()
{
    std::vector<TextBox> boxes;

    for (const auto& description : knobTable())
    {
        auto& knob = knobOf (description);
        const auto bounds = knob.getBounds();
        const auto label = juce::String (description.label).toUpperCase();

        if (description.group == Group::topRow)
        {
            boxes.push_back ({ label, centredBox (bounds, 40, bounds.getY() - 16, 12), Fonts::label(), Colors::textLabel });
            boxes.push_back ({ valueText (knob), centredBox (bounds, 36, bounds.getBottom() + 2, 13), Fonts::value(), Colors::textValue });
            continue;
        }

        const auto isLarge = description.size == Size::large;
        const auto valueTop = bounds.getBottom() + (isLarge ? 4 : 2);
        boxes.push_back ({ valueText (knob), centredBox (bounds, 36, valueTop, isLarge ? 15 : 13),
                           isLarge ? Fonts::valueLarge() : Fonts::value(), Colors::textValue });
        boxes.push_back ({ label, centredBox (bounds, 40, valueTop + (isLarge ? 17 : 15), 11),
                           isLarge ? Fonts::labelLarge() : Fonts::label(), Colors::textLabel });
    }

    return boxes;
}

// A short rule under each section's large knob and its label.
void NorvaneEditor::drawSectionDividers (juce::Graphics& g)
{
    g.setColour (Colors::dividerInner);

    for (const auto& description : knobTable())
        if (description.size == Size::large)
        {
            const auto& panel = sectionPanels[sectionIndex (description.group)];
            g.fillRoundedRectangle ((float) (panel.getX() + panel.getWidth() / 2 - 20), (float) (knobOf (description).getBottom() + 32),
                                    40.0f, 1.0f, 0.5f);
        }
}
