#include "PluginEditor.h"

#include "EditorParts.h"
#include "EditorWindow.h"
#include "EditorZoom.h"
#include "settings/ParameterLayout.h"
#include "QuorinAudio/Colors.h"

namespace Colors = QuorinAudio::Colors;

NorvaneEditor::NorvaneEditor (NorvaneProcessor& p) : AudioProcessorEditor (p), norvaneProcessor (p)
{
    setLookAndFeel (&lookAndFeel);
    addAndMakeVisible (knobPanel);
    setUpGainMatchButton();
    addAndMakeVisible (stageMeters);

    gearButton.onClick = [this] { settingsOverlay.setVisible (true); };
    addAndMakeVisible (gearButton);

    // A host's restore can change the gain-match switch and the A/B slot under an open editor.
    presetBar.onProcessorChange = [this]
    {
        gainMatchButton.setToggleState (norvaneProcessor.sessionState.switches().gainMatch, juce::dontSendNotification);
        compareBar.refresh();
    };
    addAndMakeVisible (presetBar);
    addAndMakeVisible (compareBar);
    addAndMakeVisible (listeningSwitches);

    setUpResetButton();
    setUpSettingsOverlay();

    setSize (EditorZoom::designWidth, EditorZoom::designHeight);
    setUpZoom();

    keepKeyboardForTheHost (*this);
    setWantsKeyboardFocus (true);
    followProcessor();
    startTimerHz (5);
}

NorvaneEditor::~NorvaneEditor()
{
    stopTimer();
    setLookAndFeel (nullptr);
}

// A control that kept the focus after a click would take Return, Space and the arrows from the
// host's transport. A click on a control that does not want the focus hands it to the nearest
// parent that does: the editor, which answers undo and redo only. Text fields keep it, to be
// typed into.
void NorvaneEditor::keepKeyboardForTheHost (juce::Component& component)
{
    for (auto* child : component.getChildren())
    {
        if (dynamic_cast<juce::TextEditor*> (child) != nullptr)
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
        undo();
    else if (isRedo)
        redo();

    return isUndo || isRedo;
}

// The keys and the preset bar's buttons both come here. A wheel turn that has not rested yet is
// finished first, so that undo takes it back; the session finishes a drag that is still open.
void NorvaneEditor::undo()
{
    knobPanel.finishWheelBurst();
    norvaneProcessor.session.undo();
    presetBar.refresh();
}

void NorvaneEditor::redo()
{
    knobPanel.finishWheelBurst();
    norvaneProcessor.session.redo();
    presetBar.refresh();
}

void NorvaneEditor::timerCallback()
{
    followProcessor();
}

void NorvaneEditor::followProcessor()
{
    const auto& shared = norvaneProcessor.shared;
    settingsOverlay.showLatency (shared.latencySamples.load (std::memory_order_relaxed),
                                 shared.playbackLatencySamples.load (std::memory_order_relaxed), norvaneProcessor.getSampleRate());
    const auto switches = norvaneProcessor.sessionState.switches();
    settingsOverlay.renderBox.setSelectedItemIndex (switches.renderOversampling, juce::dontSendNotification);
    settingsOverlay.saturationBox.setSelectedItemIndex (switches.cleanSaturation ? 0 : 1, juce::dontSendNotification);
    compareBar.refresh();
    listeningSwitches.refresh();
}

void NorvaneEditor::setUpGainMatchButton()
{
    gainMatchButton.setComponentID (EditorParts::gainMatch);
    gainMatchButton.setButtonText ("GAIN MATCH");
    gainMatchButton.setClickingTogglesState (true);
    gainMatchButton.setToggleState (norvaneProcessor.sessionState.switches().gainMatch, juce::dontSendNotification);
    gainMatchButton.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    gainMatchButton.setColour (juce::TextButton::buttonOnColourId, Colors::mint);
    gainMatchButton.setColour (juce::TextButton::textColourOffId, Colors::textLabel);
    gainMatchButton.setColour (juce::TextButton::textColourOnId, Colors::litButtonText);
    gainMatchButton.onClick = [this]
    {
        norvaneProcessor.session.setSwitch (&SessionSwitches::gainMatch, gainMatchButton.getToggleState());
    };
    addAndMakeVisible (gainMatchButton);
}

void NorvaneEditor::setUpResetButton()
{
    resetButton.setComponentID (EditorParts::reset);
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

    // The render quality is the instance's, like GAIN MATCH: a choice is one undo step.
    auto& session = norvaneProcessor.session;
    settingsOverlay.setRenderChoices ({ "Same as playback", "2x", "4x" });
    onChoice (settingsOverlay.renderBox, [&session] (int choice) { session.setSwitch (&SessionSwitches::renderOversampling, juce::jlimit (0, 2, choice)); });
    if (norvaneProcessor.wrapperType == juce::AudioProcessor::wrapperType_Standalone)
        settingsOverlay.showRendersAreNotMadeHere();

    // So is the saturation.
    settingsOverlay.setSaturationChoices ({ "Clean", "Classic" });
    settingsOverlay.saturationBox.setSelectedItemIndex (norvaneProcessor.sessionState.switches().cleanSaturation ? 0 : 1,
                                                        juce::dontSendNotification);
    onChoice (settingsOverlay.saturationBox, [&session] (int choice) { session.setSwitch (&SessionSwitches::cleanSaturation, choice == 0); });
}

// The list follows the parameter without a word; a choice of the user's is one undo step.
// Choosing closes a menu that had the keyboard, so the editor takes it back for undo and redo.
void NorvaneEditor::bindOversamplingChoice()
{
    auto& box = settingsOverlay.oversamplingBox;
    auto& parameter = *norvaneProcessor.apvts.getParameter (ParameterLayout::IDs::oversampling);
    oversamplingAttachment = std::make_unique<juce::ParameterAttachment> (
        parameter, [&box] (float mode) { box.setSelectedItemIndex ((int) mode, juce::dontSendNotification); });
    onChoice (box, [this] (int mode)
              { norvaneProcessor.session.perform ([&] { oversamplingAttachment->setValueAsCompleteGesture ((float) mode); }); });
    oversamplingAttachment->sendInitialUpdate();
}

// Choosing closes a menu that had the keyboard, so the editor takes it back for undo and redo.
void NorvaneEditor::onChoice (juce::ComboBox& box, std::function<void (int)> choose)
{
    box.onChange = [this, &box, choose = std::move (choose)]
    {
        choose (box.getSelectedItemIndex());

        if (isShowing())
            grabKeyboardFocus();
    };
}

// The corner sits behind the overlay, which covers it.
void NorvaneEditor::setUpZoom()
{
    addAndMakeVisible (zoomCorner);
    zoomCorner.toBehind (&settingsOverlay);

    settingsOverlay.sizeBox.onChange = [this]
    {
        if (const auto chosen = settingsOverlay.chosenZoom())
            windowZoom.choose (*chosen);
    };

    windowZoom.onShown = [this] (float zoom, float scale)
    {
        settingsOverlay.showZoom (zoom);
        drawAtScale (scale);
    };
    EditorWindow::keepDesignedSize (*this);
    windowZoom.start (zoomCorner);
}

// The host's scale and the zoom together; the host's window follows the new size.
void NorvaneEditor::drawAtScale (float scale)
{
    const auto previousTransform = getTransform();
    AudioProcessorEditor::setScaleFactor (scale);

    if (getTransform() != previousTransform)
    {
        EditorWindow::announceNewSize (*this);
        EditorWindow::keepStandaloneOnScreen (*this);
    }
}

void NorvaneEditor::setScaleFactor (float newScale)
{
    windowZoom.setHostScale (newScale);
}

// Every setting at its default is what a fresh instance has: no preset is current any more.
void NorvaneEditor::resetAllParameters()
{
    for (auto* parameter : norvaneProcessor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            ranged->setValueNotifyingHost (ranged->getDefaultValue());

    norvaneProcessor.sessionState.setPreset ({});
}

// The bar works on the parameters, the session and its history, and tells the host when a
// preset loads; in the Standalone it also says when audio stops.
PresetBar::Links NorvaneEditor::presetBarLinks()
{
    auto& owner = norvaneProcessor;
    return { owner.apvts,
             owner.sessionState,
             owner.session,
             owner.shared,
             owner.wrapperType == juce::AudioProcessor::wrapperType_Standalone,
             [&owner] { owner.updateHostDisplay (juce::AudioProcessor::ChangeDetails().withProgramChanged (true)); },
             [this] { undo(); },
             [this] { redo(); } };
}

void NorvaneEditor::resized()
{
    const auto w = getWidth();
    const auto& mix = knobPanel.knobFor (ParameterLayout::IDs::mix);

    knobPanel.setBounds (getLocalBounds());
    gainMatchButton.setBounds (mix.getX() + mix.getWidth() / 2 - 36, 188, 72, 16);
    resetButton.setBounds (w - 104, 8, 48, 24);
    stageMeters.setBounds (110, 90, 450, 110);
    gearButton.setBounds (w - 42, 9, 22, 22);
    zoomCorner.setBounds (w - 16, getHeight() - 16, 16, 16);
    presetBar.setBounds (232, 8, w - 351, 24);
    compareBar.setBounds (w - 170, 58, 150, 20);
    listeningSwitches.setBounds (w - 282, 60, 104, 16);
    settingsOverlay.setBounds (getLocalBounds());
}

void NorvaneEditor::paint (juce::Graphics& g)
{
    EditorWindow::drawFrame (g, getWidth(), getHeight());
}
