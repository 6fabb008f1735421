#pragma once

#include "CompareBar.h"
#include "GearButton.h"
#include "KnobPanel.h"
#include "ListeningSwitches.h"
#include "PresetBar.h"
#include "processor/PluginProcessor.h"
#include "QuorinAudio/SoftwareLookAndFeel.h"
#include "SettingsOverlay.h"
#include "StageMeters.h"
#include "WindowZoom.h"
#include "ZoomCorner.h"

#include <functional>
#include <memory>

// The plug-in window: the knob panel, GAIN MATCH, RESET, undo and redo, A/B compare, BYPASS and
// DELTA, the presets, the meters and the settings overlay, drawn at the user's zoom. The keyboard belongs
// to the host: no control keeps the focus after a click, and the editor takes only its own
// shortcuts, undo and redo. Tests and tools find its controls in its component tree
// (EditorParts).
class NorvaneEditor : public juce::AudioProcessorEditor,
                      private juce::Timer
{
public:
    explicit NorvaneEditor (NorvaneProcessor&);
    ~NorvaneEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;

    // The host's display scale. The editor is drawn at this scale times the user's zoom.
    void setScaleFactor (float newScale) override;

    // Undo and redo, from the keys and the preset bar alike.
    void undo();
    void redo();

    // The user's zoom of the whole editor; choosing one remembers it for the user's new
    // editors and for this session.
    void chooseZoom (float zoom) { windowZoom.choose (zoom); }
    float getZoom() const noexcept { return windowZoom.current(); }

    // Shows what the editor follows of the engine beyond the parameters (the latency, the A/B
    // slot in use) as it is now, as its timer does five times a second.
    void followProcessor();

private:
    void timerCallback() override;
    void keepKeyboardForTheHost (juce::Component&);
    void setUpGainMatchButton();
    void setUpResetButton();
    void setUpSettingsOverlay();
    void bindOversamplingChoice();
    void onChoice (juce::ComboBox& box, std::function<void (int)> choose);
    void setUpZoom();
    void drawAtScale (float scale);
    void resetAllParameters();
    PresetBar::Links presetBarLinks();

    NorvaneProcessor& norvaneProcessor;
    QuorinAudio::SoftwareLookAndFeel lookAndFeel;

    KnobPanel knobPanel { norvaneProcessor.apvts, norvaneProcessor.session, *this };
    juce::TextButton gainMatchButton;
    StageMeters stageMeters { norvaneProcessor.meters() };
    GearButton gearButton;
    PresetBar presetBar { presetBarLinks() };
    CompareBar compareBar { norvaneProcessor.session };
    ListeningSwitches listeningSwitches { norvaneProcessor.bypass(), norvaneProcessor.shared };
    juce::TextButton resetButton { "RESET" };
    ZoomCorner zoomCorner;
    SettingsOverlay settingsOverlay;
    std::unique_ptr<juce::ParameterAttachment> oversamplingAttachment;
    WindowZoom windowZoom { norvaneProcessor.sessionState };
    juce::TooltipWindow tooltipWindow { this, 2000 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NorvaneEditor)
};
