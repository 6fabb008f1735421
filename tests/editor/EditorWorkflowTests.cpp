#include "EditorTestUtils.h"
#include "Processing.h"
#include "presets/PresetFolder.h"

namespace
{
namespace IDs = ParameterLayout::IDs;
using EditorWorkflow = EditorTest;

// Every control of the editor, but the value entry, which takes typing while it is open.
void collectControls (juce::Component& parent, const juce::Component& valueEntry, std::vector<juce::Component*>& all)
{
    for (auto* child : parent.getChildren())
    {
        if (child == &valueEntry)
            continue;

        all.push_back (child);
        collectControls (*child, valueEntry, all);
    }
}

// Where a text's glyphs lie: its width, centred in its box as the editor draws it.
juce::Rectangle<float> textArea (const KnobPanel::TextBox& box)
{
    return box.area.withSizeKeepingCentre (box.font.getStringWidthFloat (box.text), box.area.getHeight());
}
} // namespace

// Return, Space and the arrows belong to the host's transport: no control keeps the focus a
// click gives, and the editor, which takes it instead, answers only undo and redo.
TEST_F (EditorWorkflow, KeysOtherThanUndoAndRedoPassToTheHostAndChangeNothing)
{
    std::vector<juce::Component*> all;
    collectControls (*editor, ui().valueEntry(), all);

    for (auto* component : all)
    {
        EXPECT_FALSE (component->getWantsKeyboardFocus()) << component->getName() << " " << typeid (*component).name();
    }

    EXPECT_TRUE (editor->getWantsKeyboardFocus()) << "a click leaves the focus with the editor";

    ui().presetBar().step (1);
    const auto settings = captureSettings (processor.apvts);
    const auto preset = processor.sessionState.preset().name;

    for (const auto& key : { juce::KeyPress (juce::KeyPress::returnKey), juce::KeyPress (juce::KeyPress::spaceKey),
                             juce::KeyPress (juce::KeyPress::leftKey), juce::KeyPress (juce::KeyPress::rightKey),
                             juce::KeyPress (juce::KeyPress::upKey), juce::KeyPress (juce::KeyPress::downKey),
                             juce::KeyPress ('1'), juce::KeyPress ('a', juce::ModifierKeys::commandModifier, 0) })
    {
        EXPECT_FALSE (editor->keyPressed (key)) << key.getTextDescription() << " is left to the host";
        EXPECT_EQ (captureSettings (processor.apvts), settings) << key.getTextDescription();
        EXPECT_EQ (processor.sessionState.preset().name, preset) << key.getTextDescription();
    }

    EXPECT_TRUE (editor->keyPressed (juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 0)));
    EXPECT_NE (processor.sessionState.preset().name, preset) << "undo took the preset step back";
}

// No text the editor draws overlaps another text, a control or the meters, and each fits its
// box at its widest value, at the smallest, the designed and the largest common zoom.
TEST_F (EditorWorkflow, NoTextOverlapsAnotherOrAControlAtAnyZoom)
{
    for (const auto& [id, value] : { std::pair { IDs::inputGain, -12.0f }, { IDs::outputGain, -12.0f }, { IDs::mix, 100.0f },
                                     { IDs::warmth, 100.0f }, { IDs::character, -100.0f }, { IDs::transientSoftness, -100.0f },
                                     { IDs::attackSmooth, 100.0f }, { IDs::spectralTilt, -100.0f }, { IDs::presence, -9.6f },
                                     { IDs::cohesion, 100.0f }, { IDs::stereoFocus, -100.0f } })
        setFromHost (id, value);

    const std::vector<juce::Component*> controls { &ui().meters(), &ui().presetBar(), &ui().compareBar(), &ui().gainMatch(),
                                                   &ui().reset(), &ui().gear(), &ui().part<ListeningSwitches>() };

    for (const auto zoom : { 0.75f, 1.0f, 2.0f })
    {
        editor->chooseZoom (zoom);
        const auto transform = editor->getTransform();
        const auto boxes = ui().knobs().drawnTexts();

        for (size_t i = 0; i < boxes.size(); ++i)
        {
            const auto area = textArea (boxes[i]).transformedBy (transform);
            EXPECT_LE (area.getWidth(), boxes[i].area.transformedBy (transform).getWidth()) << boxes[i].text << " fits its box at " << zoom;

            for (size_t j = i + 1; j < boxes.size(); ++j)
                EXPECT_FALSE (area.intersects (textArea (boxes[j]).transformedBy (transform)))
                    << boxes[i].text << " and " << boxes[j].text << " at " << zoom;

            for (auto* control : controls)
                EXPECT_FALSE (area.intersects (control->getBounds().toFloat().transformedBy (transform)))
                    << boxes[i].text << " and " << typeid (*control).name() << " at " << zoom;

            for (const auto& description : knobTable())
                EXPECT_FALSE (area.intersects ((ui().knob (description.parameterId)).getBounds().toFloat().transformedBy (transform)))
                    << boxes[i].text << " over the knob of " << description.parameterId;
        }
    }
}

// The latency the host compensates, in samples and milliseconds, at the rate and mode in use.
TEST_F (EditorWorkflow, SettingsShowTheLatencyAtTheRateAndOversamplingInUse)
{
    EXPECT_EQ (SettingsOverlay::latencyText (0, 0.0), "Latency 0 samples");
    EXPECT_EQ (SettingsOverlay::latencyText (1, 48000.0), "Latency 1 sample (0.02 ms)");
    EXPECT_EQ (SettingsOverlay::latencyText (96, 48000.0), "Latency 96 samples (2.00 ms)");

    for (const auto mode : { 0, 1, 2 })
    {
        chooseOversampling (processor, mode);
        processor.setRateAndBufferSizeDetails (96000.0, 256); // as hosts do before preparing
        processor.prepareToPlay (96000.0, 256);
        editor->followProcessor();

        const auto samples = processor.getLatencySamples();
        EXPECT_EQ (ui().overlay().getLatencyText(), SettingsOverlay::latencyText (samples, 96000.0)) << "mode " << mode;
        EXPECT_GT (samples, 0);
    }

    processor.releaseResources();
}

// Save As takes a folder: "Folder/Name" makes the folder in the user folder and lists the
// preset in it; nothing may leave the user folder.
TEST_F (EditorWorkflow, SaveAsTakesAFolderAndNothingLeavesTheUserFolder)
{
    const auto folder = presetFolder();
    folder.getChildFile ("Sub").deleteRecursively();

    ui().presetBar().saveAs ("Sub/My Vox");
    EXPECT_TRUE (folder.getChildFile ("Sub").getChildFile ("My Vox.xml").existsAsFile());
    EXPECT_EQ (processor.sessionState.preset().name, "Sub/My Vox");
    EXPECT_TRUE (ui().presetBar().getMessage().isEmpty()) << ui().presetBar().getMessage();

    const auto entries = listPresets (folder);
    EXPECT_TRUE (std::any_of (entries.begin(), entries.end(), [] (const PresetEntry& e) { return e.name == "Sub/My Vox"; }));

    for (const auto* refused : { "../Outside", "Sub/../../Outside", "/tmp/Outside" })
    {
        ui().presetBar().saveAs (refused);
        EXPECT_TRUE (ui().presetBar().getMessage().isNotEmpty()) << refused;
    }

    EXPECT_FALSE (folder.getParentDirectory().getChildFile ("Outside.xml").exists());
    EXPECT_FALSE (folder.getSiblingFile ("Outside.xml").exists());
    folder.getChildFile ("Sub").deleteRecursively();
}
