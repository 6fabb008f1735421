#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The settings gear in the header. It acts on the press, not on release, and lightens
// while the pointer is over it.
class GearButton : public juce::Component
{
public:
    GearButton();
    ~GearButton() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    std::function<void()> onClick;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GearButton)
};
