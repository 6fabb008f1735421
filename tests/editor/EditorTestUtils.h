#pragma once

#include "editor/EditorZoom.h"
#include "settings/ParameterLayout.h"
#include "EditorDriver.h"
#include "processor/PluginProcessor.h"
#include "presets/PresetFolder.h"
#include "PixelTestUtils.h"

#include <gtest/gtest.h>

#include <memory>

// A processor with its editor open at the editor's own size, for a user who has not chosen a
// size yet.
class EditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EditorZoom::userSettingsFile().deleteFile();
        editor = std::make_unique<NorvaneEditor> (processor);
        editor->setVisible (true);
    }

    void TearDown() override
    {
        processor.editorBeingDeleted (editor.get());
        editor.reset();
    }

    // The editor's controls, found in its component tree.
    EditorDriver ui() const { return EditorDriver { *editor }; }

    juce::RangedAudioParameter& parameter (const juce::String& id) { return *processor.apvts.getParameter (id); }

    float plainValue (const juce::String& id) { return processor.apvts.getRawParameterValue (id)->load(); }

    // A change as a host makes it: through the parameter, on the message thread.
    void setFromHost (const juce::String& id, float plain)
    {
        auto& p = parameter (id);
        p.setValueNotifyingHost (p.convertTo0to1 (plain));
    }

    // The preset of this name in the list the preset bar offers: a factory preset, or a user's
    // file in the preset folder.
    static PresetEntry presetNamed (const juce::String& name)
    {
        for (const auto& entry : listPresets (presetFolder()))
            if (entry.name == name)
                return entry;
        ADD_FAILURE() << "no preset " << name;
        return {};
    }

    NorvaneProcessor processor;
    std::unique_ptr<NorvaneEditor> editor;
};

// Each check of such a test runs twice: on the editor as designed, drawn at twice its size so
// that thin strokes cover whole pixels, and on the editor zoomed to 200 %, drawn through its
// own scale as its window draws it. Both must give the same pixels at doubled coordinates.
class EditorDrawnAtTwiceItsSize : public EditorTest, public ::testing::WithParamInterface<bool>
{
public:
    static std::string paramName (const ::testing::TestParamInfo<bool>& info) { return info.param ? "Zoomed200" : "Designed"; }

protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        if (GetParam())
            editor->chooseZoom (2.0f);
    }

    PixelTest::Render drawEditor (juce::Colour background)
    {
        return GetParam() ? PixelTest::renderThroughItsTransform (*editor, background)
                          : PixelTest::renderComponent (*editor, 2.0f, background);
    }
};

namespace EditorTestInput
{
inline juce::MouseEvent mouseEvent (juce::Component& target, juce::Point<float> position, juce::ModifierKeys modifiers)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, modifiers,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &target, &target, now, position, now, 1, false);
}

// A press on whatever component of the editor lies at a point, as the mouse routing would
// deliver it; returns that component.
inline juce::Component* pressAt (juce::Component& root, juce::Point<int> point)
{
    auto* target = root.getComponentAt (point);
    if (target != nullptr)
        target->mouseDown (mouseEvent (*target, target->getLocalPoint (&root, point).toFloat(),
                                       juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier)));
    return target;
}

// A complete click on a button: press and release over it.
inline void click (juce::Button& button)
{
    const auto centre = button.getLocalBounds().getCentre().toFloat();
    auto& component = static_cast<juce::Component&> (button);
    component.mouseDown (mouseEvent (button, centre, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier)));
    component.mouseUp (mouseEvent (button, centre, juce::ModifierKeys()));
}
} // namespace EditorTestInput
